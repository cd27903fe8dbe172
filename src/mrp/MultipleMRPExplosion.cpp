// The dependent-order explosion: semi-finished components whose total
// shortage is more than their planned production get their own production
// orders (an existing order of the product is raised, otherwise an "Auto"
// order is appended). The passes of the full calculation repeat until no
// order is added, so a bill of materials with a cycle is checked for first.

#include <unordered_map>

#include "mrp/BomCycles.h"
#include "mrp/MultipleMRP.h"
#include "mrp/internal/CalculationNotes.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/Logs.h"
#include "platform/NumberText.h"

using namespace mrp_internal;

namespace {

// Stops the calculation when the bills of materials that the active orders
// use contain a cycle: the explosion would add orders without end. The data
// stays as the calculation had it.
void StopOnBomCycle(TDataModuleMervaneDatabase& module) {
    const std::vector<TBomLine> lines = ReadEveryBomLine(module);
    TNimbQueryDataSet& orders = module.MultipleMRPProducts;
    const int productField = orders.FieldByName("Product").Index();
    std::vector<std::string> roots;
    for (int row = 0; row < orders.VisibleRecordCount(); ++row) {
        roots.push_back(orders.ReadVisibleField(row, productField).ToString());
    }
    const std::vector<std::string> cycle = FindBomCycleFrom(lines, roots);
    if (cycle.empty()) return;
    throw EMervaneError(BomCycleStopMessage(cycle));
}

// Raises the first order of the product by the extra quantity.
void RaiseOrder(TNimbQueryDataSet& orders, const std::string& product, double extra) {
    orders.Edit();
    TField& target = orders.FieldByName("ProductTargetQuantity");
    target.SetAsFloat(target.AsFloat() + extra);
    TField& comment = orders.FieldByName("Comment");
    comment.SetAsString(comment.AsString() + kRaisedOrderNote);
    orders.Post();
    AppendToMRPLog("Increased quantity for the order: " + orders.FieldByName("Order").AsString() +
                   ", product: " + product +
                   ", product description: " + orders.FieldByName("ProductDescription").AsString() +
                   ", by additional quantity: " + FloatToStr(extra) + " " +
                   orders.FieldByName("ProductUnits").AsString() + ".");
}

// Appends an "Auto" order for the product in the extra quantity.
void AppendOrder(TDataModuleMervaneDatabase& module, TNimbQueryDataSet& explodable,
                 const std::string& product, double extra) {
    const TVariant baseQuantity =
        module.Products.Lookup("Product", TVariant(product), "ProductBaseQuantity");
    if (baseQuantity.IsNull()) {
        throw EMervaneError("The product: " + product +
                            ", which has a bill of materials and is short, is not in the table "
                            "\"Products\", so its base quantity is unknown and no production "
                            "order can be appended for it. Please, provide the product in the "
                            "table \"Products\".");
    }
    TNimbQueryDataSet& orders = module.MultipleMRPProducts;
    orders.Append();
    {
        TEditGuard unposted(orders);
        orders.FieldByName("Product").SetAsString(product);
        orders.FieldByName("ProductDescription")
            .SetAsString(explodable.FieldByName("ProductDescription").AsString());
        orders.FieldByName("ProductUnits")
            .SetAsString(explodable.FieldByName("ProductUnits").AsString());
        orders.FieldByName("ProductTargetQuantity").SetAsFloat(extra);
        orders.FieldByName("ProductBaseQuantity").SetValue(baseQuantity);
        orders.FieldByName("Comment").SetAsString(kAppendedOrderNote);
        orders.FieldByName("Order").SetAsString(
            "Auto" + orders.FieldByName("MultipleMRPProductsId").AsString());
        orders.Post();
    }
    AppendToMRPLog(
        "New item appended to the active list of production orders. Product: " + product +
        ", product description: " + orders.FieldByName("ProductDescription").AsString() +
        ", in quantity: " + FloatToStr(orders.FieldByName("ProductTargetQuantity").AsFloat()) +
        " " + orders.FieldByName("ProductUnits").AsString() + ".");
}

// The visible row of the first order of every product, in the orders'
// current order: what a Locate by Product finds. Appended orders go to the
// end and raising an order does not move it, and each explodable product is
// examined once, so the rows stay what Locate would find for the whole pass
// without a walk (or a rebuilt look-up map) after every appended order.
std::unordered_map<std::string, int> FirstOrderRows(TNimbQueryDataSet& orders) {
    std::unordered_map<std::string, int> rows;
    const int productField = orders.FieldByName("Product").Index();
    const int count = orders.VisibleRecordCount();
    for (int row = 0; row < count; ++row) {
        rows.emplace(orders.ReadVisibleField(row, productField).ToString(), row);
    }
    return rows;
}

// Moves to the first order of the product; false when there is none.
bool LocateFirstOrder(TNimbQueryDataSet& orders, const std::unordered_map<std::string, int>& rows,
                      const std::string& product) {
    const auto found = rows.find(product);
    if (found == rows.end()) return false;
    orders.MoveToVisibleRow(found->second);
    if (orders.FieldByName("Product").AsString() == product) return true;
    return orders.Locate("Product", TVariant(product));
}

}  // namespace

bool ExplodeDependentRequirements(bool checkCycles, bool anyComponentRow) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& explodable = module.NimbQueryDataSetFindExplodable;
    TNimbQueryDataSet& exploded = module.NimbQueryDataSetFindExploded;
    TNimbQueryDataSet& orders = module.MultipleMRPProducts;
    if (checkCycles) StopOnBomCycle(module);

    bool found = false;
    // The explodable statement joins the component rows with Products, and
    // the engine refuses a join with an empty table: without component rows
    // nothing is short, so no row is examined.
    int count = 0;
    if (anyComponentRow) {
        explodable.ExecuteQuery();
        RequireOpenResult(explodable);
        explodable.First();
        exploded.ExecuteQuery();
        RequireOpenResult(exploded);
        exploded.First();
        count = explodable.RecordCount();
    }
    AppendToMRPLog("Examining dependent production requirements...");

    const std::unordered_map<std::string, int> firstOrders = FirstOrderRows(orders);
    for (int row = 0; row < count; ++row) {
        const std::string product = explodable.FieldByName("Product").AsString();
        const double needed = explodable.FieldByName("ProductShortageTotalQuantity").AsFloat();
        double planned = 0;
        if (exploded.Locate("Product", TVariant(product))) {
            planned = exploded.FieldByName("ProductTargetTotalQuantity").AsFloat();
        }
        if (needed > planned) {
            found = true;
            const double extra = needed - planned;
            AppendToMRPLog("Unsatisfied dependent production requirement found for the product: " +
                           product + " , in quantity: " + FloatToStr(extra) + ".");
            if (LocateFirstOrder(orders, firstOrders, product)) {
                RaiseOrder(orders, product, extra);
            } else {
                AppendOrder(module, explodable, product, extra);
            }
        }
        explodable.Next();
    }
    if (found) {
        SaveIfNotPersistent(orders);
        return true;
    }
    AppendToMRPLog("No unsatisfied dependent production requirement is found.");
    return false;
}
