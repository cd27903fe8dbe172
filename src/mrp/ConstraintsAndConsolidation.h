#pragma once
// Quantity constraints (lot-size rules) and consolidation of the active
// production orders and of the purchase list.
//
// The rules come from QuantityConstraints: per material, Discrete (whole
// multiples of MultipleQuantity), MinQuantity, MaxQuantity and
// MultipleQuantity, 0 meaning "not set"; only the first row of a material
// counts. Each procedure works on a copy (MultipleMRPProducts1 or
// PurchaseList1) in its physical order and copies it back at the end, which
// renumbers the identifiers from 1 (the orders' priority follows the copy).
// Errors propagate; the copy is closed and the live dataset keeps its rows
// from before the procedure.

#include <string>
#include <unordered_map>
#include <vector>

class TDataSet;

struct TQuantityConstraint {
    bool Discrete = false;
    double MinQuantity = 0;
    double MaxQuantity = 0;
    double MultipleQuantity = 0;
};

// The most lots one quantity may be split into; a rule that would give more
// (a tiny maximum against a huge quantity) raises EMervaneError instead of
// exhausting the memory.
inline constexpr int kMaxConstraintLots = 100000;

// The rule applied to one quantity: the list of lot quantities that replace
// it (possibly empty, for example Q 0 with Min = Max = Multiple).
std::vector<double> ConstrainQuantityByRule(const TQuantityConstraint& rule, double quantity);

// The first QuantityConstraints row of every material (exact code), read
// once from the visible rows of the dataset without moving it; empty when
// the dataset is closed. It answers as a look-up per row would for as long
// as the table does not change.
class TQuantityConstraintTable {
  public:
    explicit TQuantityConstraintTable(const TDataSet& constraints);
    explicit TQuantityConstraintTable(std::unordered_map<std::string, TQuantityConstraint> rules)
        : rules_(std::move(rules)) {}
    // The rule of the material, or nullptr when it has none.
    const TQuantityConstraint* Find(const std::string& material) const;
    // The rule applied to the quantity; [quantity] when there is none.
    std::vector<double> Constrain(const std::string& material, double quantity) const;

  private:
    std::unordered_map<std::string, TQuantityConstraint> rules_;
};

// Looks the material up in QuantityConstraints (first row, exact code) and
// applies its rule; [quantity] when the material has no row.
std::vector<double> ConstrainQuantity(const std::string& material, double quantity);

void ApplyQuantityConstraintsToOrders();
void ApplyQuantityConstraintsToPurchaseList();

// Fuses the orders of one product (the purchase items of one component) into
// the first of them, with the summed quantity and a note in its comment.
void ConsolidateOrders();
void ConsolidatePurchaseList();
