// The derivation chain of a shortage: the component's requirements in
// priority order, the productions they lead up to, and the purchase steps.

#include "mrp/ShortageChain.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "mrp/internal/CalculationNotes.h"
#include "mrp/internal/ShortageChainInternal.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

using namespace mrp_internal;

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The results arranged for the walk: rows by component in priority order,
// orders by identifier and by product.
class TResultIndex {
  public:
    // Holds pointers into results, so results must outlive the index and its vectors must not
    // change meanwhile. With duplicate order ids, the first order met is kept, because emplace
    // does not overwrite.
    explicit TResultIndex(const TMRPResults& results) {
        for (const TResultOrder& order : results.Orders) {
            ordersById_.emplace(order.Id, &order);
            ordersByProduct_[order.Product].push_back(&order);
        }
        // Each product's orders are sorted by ascending Id, the priority order. The sort is
        // stable, so equal Ids keep their order in results.
        for (auto& [product, orders] : ordersByProduct_) {
            std::stable_sort(orders.begin(), orders.end(),
                             [](const TResultOrder* left, const TResultOrder* right) {
                                 return left->Id < right->Id;
                             });
        }
        // Each component gets one row per order that requires it.
        for (const TResultComponent& row : results.Components) {
            rowsByComponent_[row.Component].push_back(&row);
        }
        // Priority order; within one order the allocation went on with less
        // stock left, so the row given more came first.
        for (auto& [component, rows] : rowsByComponent_) {
            std::stable_sort(rows.begin(), rows.end(),
                             [](const TResultComponent* left, const TResultComponent* right) {
                                 if (left->OrderId != right->OrderId) {
                                     return left->OrderId < right->OrderId;
                                 }
                                 return left->Available > right->Available;
                             });
        }
    }

    // An unknown component gets a shared empty list instead of a new map entry, so lookups never
    // change the index.
    const std::vector<const TResultComponent*>& Rows(const std::string& component) const {
        const auto found = rowsByComponent_.find(component);
        return found == rowsByComponent_.end() ? none_ : found->second;
    }
    const std::vector<const TResultOrder*>& OrdersOf(const std::string& product) const {
        const auto found = ordersByProduct_.find(product);
        return found == ordersByProduct_.end() ? noOrders_ : found->second;
    }
    // nullptr when no order has that id.
    const TResultOrder* Order(int32_t id) const {
        const auto found = ordersById_.find(id);
        return found == ordersById_.end() ? nullptr : found->second;
    }
    // The product is short as a component of other orders.
    bool ShortAsComponent(const std::string& product) const {
        // The first row's ShortageTotal is taken as the component's, as Shortage does for the
        // totals.
        const std::vector<const TResultComponent*>& rows = Rows(product);
        return !rows.empty() && rows.front()->ShortageTotal > 0;
    }

  private:
    std::unordered_map<int32_t, const TResultOrder*> ordersById_;
    std::unordered_map<std::string, std::vector<const TResultOrder*>> ordersByProduct_;
    std::unordered_map<std::string, std::vector<const TResultComponent*>> rowsByComponent_;
    // Empty lists are returned by reference for unknown keys; they live as long as the index.
    const std::vector<const TResultComponent*> none_;
    const std::vector<const TResultOrder*> noOrders_;
};

// Builds the chain: each product reached upwards gets one production, made
// the first time a requirement leads to it; the queue keeps the walk flat,
// so deep or shared bills cost one production per product.
class TChainBuilder {
  public:
    // Keeps references only, so index, constraints and chain must outlive the builder. Indexes
    // into chain.Productions stay valid as it grows, but references into it do not survive a
    // Production call.
    TChainBuilder(const TResultIndex& index, const TQuantityConstraintTable& constraints,
                  TShortageChain& chain)
        : index_(index), constraints_(constraints), chain_(chain) {}

    // The totals come from the first row. ShortageSum adds the rows' own shortages in priority
    // order, and AddsUp compares that sum with the stored total. A material without rows gets zero
    // totals, no requirements and AddsUp true. Building a requirement may queue a production for
    // its order's product.
    TChainShortage Shortage(const std::string& material) {
        TChainShortage shortage;
        shortage.Material = material;
        const std::vector<const TResultComponent*>& rows = index_.Rows(material);
        if (!rows.empty()) {
            shortage.Units = rows.front()->Units;
            shortage.RequiredTotal = rows.front()->RequiredTotal;
            shortage.Stock = rows.front()->AvailableTotal;
            shortage.ShortageTotal = rows.front()->ShortageTotal;
        }
        for (const TResultComponent* row : rows) {
            TChainRequirement requirement = Requirement(*row);
            shortage.ShortageSum += requirement.Shortage;
            shortage.Requirements.push_back(std::move(requirement));
        }
        // For example, stock 30 with orders requiring 20 and then 40 gives shortages 0 and 30,
        // which add up to the total of 30.
        shortage.AddsUp = SameQuantity(shortage.ShortageSum, shortage.ShortageTotal);
        return shortage;
    }

    // Returns the product's index in chain.Productions. The first call creates an empty entry and
    // queues it; later calls return the same index. Because of this, a shared sub-assembly appears
    // once, and a bill that leads back to a product already reached ends the walk instead of
    // looping.
    int Production(const std::string& product) {
        const auto known = productions_.find(product);
        if (known != productions_.end()) return known->second;
        const int index = static_cast<int>(chain_.Productions.size());
        productions_.emplace(product, index);
        chain_.Productions.emplace_back();
        chain_.Productions.back().Product = product;
        pending_.push_back(index);
        return index;
    }

    // Fills every production made so far and those they lead to.
    void Finish() {
        // Breadth-first: filling one production can queue more through its requirements, and the
        // loop runs until none is left.
        while (!pending_.empty()) {
            const int index = pending_.front();
            pending_.pop_front();
            // The product is copied, and the production is fetched again by index after Shortage,
            // because Shortage can append to chain.Productions and so move its elements.
            const std::string product = chain_.Productions[static_cast<size_t>(index)].Product;
            TChainShortage shortage = Shortage(product);
            TChainProduction& production = chain_.Productions[static_cast<size_t>(index)];
            production.Shortage = std::move(shortage);
            // The orders are taken in Id order. PlannedTotal sums their targets, and Units comes
            // from the first order whose units are not empty.
            for (const TResultOrder* order : index_.OrdersOf(product)) {
                production.Orders.push_back({order->Id, order->Order,
                                             ReadOrderHistory(order->Comment), order->Target,
                                             order->Units});
                production.PlannedTotal += order->Target;
                if (production.Units.empty()) production.Units = order->Units;
            }
            production.LotRuleNote = LotRuleNote(production);
        }
    }

  private:
    // Empty when there is no rule or the orders plan exactly the shortage. Otherwise it names the
    // rule, and it adds what the rule makes only when the rule's lots sum to PlannedTotal. For
    // example, shortage 100 with lots 60 + 60 and 120 planned gives "...; it makes 120 of 100".
    std::string LotRuleNote(const TChainProduction& production) const {
        const double shortage = production.Shortage.ShortageTotal;
        const TQuantityConstraint* rule = constraints_.Find(production.Product);
        if (rule == nullptr || SameQuantity(production.PlannedTotal, shortage)) return {};
        std::string note = LotRuleText(production.Product, *rule);
        const std::vector<double> lots = ConstrainQuantityByRule(*rule, shortage);
        double made = 0;
        for (double lot : lots) made += lot;
        if (!SameQuantity(made, production.PlannedTotal)) return note;
        return note + "; it makes " + QuantityWithUnits(made, production.Units) + " of " +
               QuantityWithUnits(shortage, production.Units);
    }

    // Allocated is derived as Required - Shortage, so required 40 and short 30 means the order was
    // given 10 of the stock. An order missing from the results leaves Order empty and History as
    // Entered. A production is linked only when the order's product is itself short as a
    // component.
    TChainRequirement Requirement(const TResultComponent& row) {
        TChainRequirement requirement;
        requirement.OrderId = row.OrderId;
        requirement.Product = row.Product;
        if (const TResultOrder* order = index_.Order(row.OrderId)) {
            requirement.Order = order->Order;
            requirement.History = ReadOrderHistory(order->Comment);
        }
        requirement.Required = row.Required;
        requirement.Shortage = row.Shortage;
        requirement.Allocated = row.Required - row.Shortage;
        requirement.Units = row.Units;
        if (index_.ShortAsComponent(row.Product)) requirement.Production = Production(row.Product);
        return requirement;
    }

    const TResultIndex& index_;
    const TQuantityConstraintTable& constraints_;
    TShortageChain& chain_;
    std::unordered_map<std::string, int> productions_;
    std::deque<int> pending_;
};

// The component's purchase items, matched by exact code, in Id order. They are pointers into
// results.
std::vector<const TResultPurchase*> PurchaseItems(const TMRPResults& results,
                                                  const std::string& component) {
    std::vector<const TResultPurchase*> items;
    for (const TResultPurchase& item : results.Purchases) {
        if (item.Component == component) items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TResultPurchase* left, const TResultPurchase* right) {
                         return left->Id < right->Id;
                     });
    return items;
}

}  // namespace

namespace mrp_internal {

// The tolerance is 1e-9 relative to the larger magnitude, but 1e-9 absolute for magnitudes below
// 1. So 1000 and 1000.0000005 are the same, while 0 and 2e-9 are not.
bool SameQuantity(double left, double right) {
    return std::fabs(left - right) <= 1e-9 * std::max({1.0, std::fabs(left), std::fabs(right)});
}

}  // namespace mrp_internal

// The appended note at the very start means appended by the explosion. The same note after one
// leading space means split off by a lot-size rule. Otherwise the raised note anywhere in the
// comment means raised. The lot-rule and consolidated flags are read independently, from anywhere
// in the comment.
TOrderHistory ReadOrderHistory(const std::string& comment) {
    TOrderHistory history;
    if (comment.rfind(kAppendedOrderNote, 0) == 0) {
        history.Origin = TOrderOrigin::AppendedByExplosion;
    } else if (comment.rfind(std::string(" ") + kAppendedOrderNote, 0) == 0) {
        history.Origin = TOrderOrigin::SplitByLotRule;
    } else if (Contains(comment, kRaisedOrderNote)) {
        history.Origin = TOrderOrigin::RaisedByExplosion;
    }
    history.ChangedByLotRule = Contains(comment, kLotRuleOrderNote);
    history.Consolidated = Contains(comment, kConsolidatedOrderNote);
    return history;
}

std::string OrderHistoryText(const TOrderHistory& history) {
    std::string text;
    switch (history.Origin) {
        case TOrderOrigin::Entered:
            text = "entered";
            break;
        case TOrderOrigin::AppendedByExplosion:
            text = "appended by the explosion";
            break;
        case TOrderOrigin::RaisedByExplosion:
            text = "raised by the explosion";
            break;
        case TOrderOrigin::SplitByLotRule:
            text = "split off by a lot-size rule";
            break;
    }
    if (history.ChangedByLotRule) text += ", lot-size rule applied";
    if (history.Consolidated) text += ", consolidated";
    return text;
}

// Builds a fresh index on every call. A component found only on the purchase list still gets a
// chain, with no requirements.
TShortageChain ExplainShortage(const TMRPResults& results,
                               const std::unordered_set<std::string>& products,
                               const TQuantityConstraintTable& constraints,
                               const std::string& component) {
    const TResultIndex index(results);
    const std::vector<const TResultPurchase*> items = PurchaseItems(results, component);
    const std::vector<const TResultComponent*>& rows = index.Rows(component);
    if (rows.empty() && items.empty()) {
        throw EMervaneError("The component " + component +
                            " is not in the results of the last calculation (it is neither a "
                            "component of an active order nor on the purchase list).");
    }
    TShortageChain chain;
    chain.Component = component;
    // The description comes from the component rows when there are any; otherwise from the first
    // purchase item.
    chain.Description = !rows.empty() ? rows.front()->Description : items.front()->Description;
    chain.IsProduct = products.count(component) != 0;
    TChainBuilder builder(index, constraints, chain);
    chain.Shortage = builder.Shortage(component);
    // Without rows all the totals would be 0, so the units and total are taken from the first
    // purchase item. AddsUp then holds only when that total is 0, since there are no requirements
    // to sum.
    if (rows.empty()) {
        chain.Shortage.Units = items.front()->Units;
        chain.Shortage.ShortageTotal = items.front()->ShortageTotal;
        chain.Shortage.AddsUp = SameQuantity(0, chain.Shortage.ShortageTotal);
    }
    // The component's own production is queued after any productions its requirements already
    // reached, so its index need not be 0. Finish fills them all, including those queued while
    // filling.
    if (!index.OrdersOf(component).empty()) chain.OwnProduction = builder.Production(component);
    builder.Finish();

    chain.OnPurchaseList = !items.empty();
    for (const TResultPurchase* item : items) chain.PurchaseQuantity += item->PurchaseQuantity;
    // Purchase steps are only worked out when there are purchase items, since
    // ExplainPurchaseQuantity reads the first one.
    if (chain.OnPurchaseList) {
        chain.PurchaseSteps = ExplainPurchaseQuantity(items, constraints.Find(component), component,
                                                      chain.Shortage.Units);
    }
    return chain;
}

// Product codes are read from the visible rows of Products only when that table is open. A closed
// table gives an empty set, so IsProduct is then false.
TShortageChain ExplainShortage(TDataModuleMervaneDatabase& module, const std::string& component) {
    const TMRPResults results = ReadMRPResults(module);
    std::unordered_set<std::string> products;
    TNimbQueryDataSet& table = module.Products;
    if (table.Active()) {
        const int productField = table.FieldByName("Product").Index();
        for (int row = 0; row < table.VisibleRecordCount(); ++row) {
            products.insert(table.ReadVisibleField(row, productField).ToString());
        }
    }
    return ExplainShortage(results, products, TQuantityConstraintTable(module.QuantityConstraints),
                           component);
}
