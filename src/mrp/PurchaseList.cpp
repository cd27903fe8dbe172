#include "mrp/PurchaseList.h"

#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/MainWindowSwitches.h"

using namespace mrp_internal;

void CalculatePurchaseList() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& productList = module.NimbQueryDataSetListOfProducts;
    TNimbQueryDataSet& purchases = module.PurchaseList;
    TCloseGuard closeProducts(productList);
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
            TFilterGuard own = CodeFilter(purchases, "Component", product.AsString());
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
