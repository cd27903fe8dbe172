#include "mrp/PurchaseList.h"

#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/MultipleMRPInternal.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/MainWindowSwitches.h"

using namespace mrp_internal;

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
    TCloseAtEnd closeStocks(stocks);
    components.ExecuteQuery();
    RequireOpenResult(components);
    components.First();
    stocks.Close();
    stocks.ExecuteQuery();
    RequireOpenResult(stocks);
    TField& component = components.FieldByName("Component");
    TField& stock = components.FieldByName("Stock");
    while (!components.Eof()) {
        components.Edit();
        double total = 0;
        if (stocks.Locate("Material", TVariant(component.AsString()))) {
            total = stocks.FieldByName("Stock").AsFloat();
        }
        stock.SetAsFloat(total);
        components.Post();
        components.Next();
    }
    components.First();
}

void CalculateUniqueComponentsProducts() {
    TNimbQueryDataSet& products = DataModuleMervaneDatabase().UniqueComponentsProducts;
    products.ExecuteQuery();
    RequireOpenResult(products);
    products.First();
}

void CalculatePurchaseList() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& productList = module.NimbQueryDataSetListOfProducts;
    TNimbQueryDataSet& purchases = module.PurchaseList;
    TCloseAtEnd closeProducts(productList);
    productList.ExecuteQuery();
    RequireOpenResult(productList);
    purchases.ExecuteQuery();
    RequireOpenResult(purchases);
    {
        // Components that are products are made, not bought. The rows of
        // every product are found through its filter first and deleted
        // afterwards: the same rows go, but no deletion invalidates the
        // dataset's key map between two filters (which made this loop
        // products x purchase rows).
        TField& product = productList.FieldByName("Product");
        std::vector<TBookmark> madeNotBought;
        productList.First();
        while (!productList.Eof()) {
            TCodeFilter own(purchases, "Component", product.AsString());
            purchases.First();
            while (!purchases.Eof()) {
                madeNotBought.push_back(purchases.GetBookmark());
                purchases.Next();
            }
            productList.Next();
        }
        for (const TBookmark& row : madeNotBought) {
            if (!purchases.BookmarkValid(row)) continue;
            purchases.GotoBookmark(row);
            purchases.Delete();
        }
    }
    if (MainWindowSwitches().CheckBoxApplyQuantityConstraints) {
        ApplyQuantityConstraintsToPurchaseList();
    }
    if (MainWindowSwitches().CheckBoxConsolidateOrdersAfter) ConsolidatePurchaseList();
    purchases.First();
}
