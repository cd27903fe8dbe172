/*
 * Builds the two datasets of the materials usage list. UniqueComponents is filled by its
 * statement, and each row gets a stock looked up from the stocks query. UniqueComponentsProducts
 * is run by its statement, or opened empty when its join has no input.
 */
#include "mrp/MaterialsUsageList.h"

#include <string>
#include <unordered_map>

#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Dialogs.h"

using namespace mrp_internal;

// Each step has its own try, so a failure of the first still lets the second run. Only
// std::exception is caught, and the message gives no detail of the error.
void CalculateUniqueComponents() {
    try {
        FillUniqueComponents();
    } catch (const std::exception&) {
        Dialogs().ShowMessage("Error: I could not calculate UniqueComponents dataset.");
    }
    try {
        CalculateUniqueComponentsProducts();
    } catch (const std::exception&) {
        Dialogs().ShowMessage("Error: I could not calculate UniqueComponentsProducts dataset.");
    }
}

void FillUniqueComponents() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& components = module.UniqueComponents;
    TNimbQueryDataSet& stocks = module.NimbQueryDataSetQryStocks2;
    // Leaves the stocks query closed on return or on a throw.
    TCloseGuard closeStocks(stocks);
    components.ExecuteQuery();
    RequireOpenResult(components);
    components.First();
    // Closed before running, so the query is executed afresh even if it was left open.
    stocks.Close();
    stocks.ExecuteQuery();
    RequireOpenResult(stocks);
    const std::unordered_map<std::string, double> stockOf = StockByMaterial(stocks);
    TField& component = components.FieldByName("Component");
    TFieldWriter stock(components, {&components.FieldByName("Stock")});
    while (!components.Eof()) {
        const auto found = stockOf.find(component.AsString());
        // A component with no entry in the stock map gets 0 as its stock.
        stock[0] = TVariant(found != stockOf.end() ? found->second : 0.0);
        stock.Write();
        components.Next();
    }
    // Returns to the first row after the write loop has left the dataset at its end.
    components.First();
}

void CalculateUniqueComponentsProducts() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& products = module.UniqueComponentsProducts;
    // The statement joins Boms with Products; the engine refuses a join with
    // an empty table, as on a new plant. Its result would be empty.
    if (module.Boms.RecordCount() == 0 || module.Products.RecordCount() == 0) {
        OpenEmptyResult(products);
        return;
    }
    products.ExecuteQuery();
    RequireOpenResult(products);
    products.First();
}
