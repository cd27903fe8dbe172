#include "mrp/PurchaseList.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/MainWindowSwitches.h"

using namespace mrp_internal;

namespace {

// The rows of every component in the purchase list's order, read in one walk
// over all its rows. The filter it had is dropped first, as a filter on a
// product's code would have replaced it.
std::unordered_map<std::string, std::vector<TBookmark>> RowsByComponent(
    TNimbQueryDataSet& purchases) {
    purchases.SetFilter(std::string());
    purchases.SetFiltered(false);
    std::unordered_map<std::string, std::vector<TBookmark>> rowsOf;
    TField& component = purchases.FieldByName("Component");
    purchases.First();
    while (!purchases.Eof()) {
        rowsOf[component.AsString()].push_back(purchases.GetBookmark());
        purchases.Next();
    }
    return rowsOf;
}

}  // namespace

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
        // Components that are products are made, not bought. Each product's
        // rows (its code as a whole text, a null component reading as the
        // empty text) are listed first, products in the order of the list
        // and rows in the purchase list's order, and deleted afterwards, so
        // that no deletion changes the rows still to be found.
        TField& product = productList.FieldByName("Product");
        std::vector<TBookmark> madeNotBought;
        productList.First();
        if (!productList.Eof()) {
            const std::unordered_map<std::string, std::vector<TBookmark>> rowsOf =
                RowsByComponent(purchases);
            while (!productList.Eof()) {
                const auto rows = rowsOf.find(product.AsString());
                if (rows != rowsOf.end())
                    madeNotBought.insert(madeNotBought.end(), rows->second.begin(),
                                         rows->second.end());
                productList.Next();
            }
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
