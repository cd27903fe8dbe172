#pragma once
// Why a component is short, and why it is bought in the quantity the
// purchase list shows: the derivation chain of its shortage, worked out from
// the results of the last calculation (MRPResults.h) and the lot-size rules.
//
// The rules the chain follows are the calculation's own:
// - the stock of a component is handed to the orders in priority order
//   (ascending MultipleMRPProductsId); an order's shortage is what it lacks
//   after the orders before it took theirs, so the orders' shortages add up
//   to the shortage total (required total - stock) whenever no requirement
//   is negative;
// - an order of a product that is itself short as a component of other
//   orders (a sub-assembly) is there to cover that shortage: the
//   dependent-order explosion appends or raises orders of the product until
//   they plan at least its shortage total. Such an order is explained by the
//   product's own requirements (the orders whose shortage of it the orders of
//   the product cover), and so on upwards, until orders of products that no
//   order requires (the orders the planner entered);
// - the lot-size rule of the component splits and raises its shortage total
//   into lots, and consolidation fuses the lots into one purchase item.
//
// The chain is stated in the terms of the final results, which are the ones
// that decide: the explosion compares the whole shortage of a product with
// the whole planned quantity of its orders, so the requirements that caused
// an appended or raised order are all rows short of that product in the last
// pass. By how much each earlier pass raised an order is not needed for the
// numbers to add up and is not recorded; where an order came from (entered,
// appended, raised, split off) is read from the notes the calculation writes
// into its comment.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/MRPResults.h"

class TDataModuleMervaneDatabase;

// Where an order came from, by the notes in its comment.
enum class TOrderOrigin {
    Entered,              // no note of the calculation's own
    AppendedByExplosion,  // "Mervane: Automatically appended production order by Mervane."
    RaisedByExplosion,    // "Mervane: Production quantity automatically increased by Mervane."
    SplitByLotRule,       // " Mervane: Automatically appended production order by Mervane."
};

struct TOrderHistory {
    TOrderOrigin Origin = TOrderOrigin::Entered;
    bool ChangedByLotRule = false;  // "Mervane: Order automatically changed by Mervane."
    bool Consolidated = false;  // "Mervane: Production quantity automatically changed by Mervane."
};

TOrderHistory ReadOrderHistory(const std::string& comment);
// "entered", "appended by the explosion", "raised by the explosion" or
// "split off by a lot-size rule", followed by ", lot-size rule applied" and
// ", consolidated" when those notes are there.
std::string OrderHistoryText(const TOrderHistory& history);

// One component row of an order: how much of the component the order
// requires, how much of the stock it was given, what it lacks.
struct TChainRequirement {
    int32_t OrderId = 0;
    std::string Order;    // empty when the order is missing from the results
    std::string Product;  // the order's product
    TOrderHistory History;
    double Required = 0;
    double Allocated = 0;  // Required - Shortage: the stock it was given
    double Shortage = 0;
    std::string Units;
    // Index in TShortageChain::Productions: why the order's product is made
    // (its shortage as a component of other orders); -1 when the product is
    // not short as a component.
    int Production = -1;
};

// The requirements of one material in priority order and what they add up to.
struct TChainShortage {
    std::string Material;
    std::string Units;
    double RequiredTotal = 0;
    double Stock = 0;
    double ShortageTotal = 0;                     // as the calculation stored it
    std::vector<TChainRequirement> Requirements;  // in priority order
    double ShortageSum = 0;                       // sum of the requirements' shortages
    // True when ShortageSum equals ShortageTotal (to 1e-9 relative).
    bool AddsUp = true;
};

struct TChainPlannedOrder {
    int32_t Id = 0;
    std::string Order;
    TOrderHistory History;
    double Target = 0;
    std::string Units;
};

// Why orders of a product are planned: they cover its shortage as a
// component of other orders.
struct TChainProduction {
    std::string Product;
    std::vector<TChainPlannedOrder> Orders;  // in priority order
    double PlannedTotal = 0;
    std::string Units;  // of the orders
    TChainShortage Shortage;
    // When the orders plan another quantity than the shortage and the
    // product has a lot-size rule: the rule, and what it makes of the
    // shortage when that is what the orders plan.
    std::string LotRuleNote;
};

enum class TPurchaseStepKind {
    ShortageTotal,     // the shortage total the list starts from
    Rule,              // the lot-size rule of the component (or that there is none)
    Lot,               // one lot the rule made
    Consolidation,     // the lots fused into one purchase item
    PurchaseQuantity,  // what the list holds
    Note,              // a difference the rules do not explain
};

struct TPurchaseStep {
    TPurchaseStepKind Kind = TPurchaseStepKind::Note;
    double Quantity = 0;
    std::string Text;  // the step in words, with its quantities and units
};

struct TShortageChain {
    std::string Component;
    std::string Description;
    TChainShortage Shortage;
    // Every product reached upwards, each once; requirements point here.
    std::vector<TChainProduction> Productions;
    // The component is itself produced: why its orders are planned (index
    // in Productions), or -1.
    int OwnProduction = -1;
    // The component is a product (made, not bought): it is never on the
    // purchase list.
    bool IsProduct = false;
    bool OnPurchaseList = false;
    double PurchaseQuantity = 0;  // the sum of its purchase items
    std::vector<TPurchaseStep> PurchaseSteps;
};

// Works out the chain of one component (exact code) from the results.
// products holds the codes of the table Products (a component that is a
// product is made, not bought); constraints the lot-size rules. Raises
// EMervaneError when the component is neither in the component rows nor
// on the purchase list.
TShortageChain ExplainShortage(const TMRPResults& results,
                               const std::unordered_set<std::string>& products,
                               const TQuantityConstraintTable& constraints,
                               const std::string& component);

// The same on the data module: the results of the last calculation from the
// table files, Products and QuantityConstraints as they stand.
TShortageChain ExplainShortage(TDataModuleMervaneDatabase& module, const std::string& component);

// ---- the chain as a tree of lines -------------------------------------------

enum class TChainNodeKind {
    Component,      // the root: the component explained
    Shortage,       // a material's requirements and shortage total
    Requirement,    // one order's requirement of the material
    Production,     // why the order's product is made
    PlannedOrders,  // the orders of a product
    PlannedOrder,   // one of them
    Sum,            // what the requirements' shortages add up to
    Made,           // the component is a product: made, not bought
    Purchase,       // the purchase quantity
    PurchaseStep,   // one step towards it
    Note,           // a remark the numbers call for
};

// The lowercase name of a kind, as the table form prints it ("requirement").
const char* ChainNodeKindName(TChainNodeKind kind);

// One line of the tree. Level 0 is the root; a node's children follow it
// with Level + 1. The quantities are set where the line has them.
struct TChainNode {
    int Level = 0;
    TChainNodeKind Kind = TChainNodeKind::Note;
    std::string Material;  // the material the line is about
    int32_t OrderId = 0;   // requirement and planned-order lines; 0 otherwise
    std::string Order;
    std::string Product;  // the order's product
    std::string Origin;   // OrderHistoryText of the order
    bool HasRequired = false;
    double Required = 0;
    double Allocated = 0;
    double Shortage = 0;
    bool HasQuantity = false;
    double Quantity = 0;
    std::string Units;
    std::string Text;  // the line in words, numbers in the program's format
};

// The chain in pre-order: the component; its shortage with each order's
// requirement in priority order (an order of a sub-assembly followed by why
// the sub-assembly is made, the first time a product is reached; later
// times say "see above") and the sum; then the purchase quantity with its
// steps, or why the component is not bought.
std::vector<TChainNode> ShortageChainNodes(const TShortageChain& chain);
