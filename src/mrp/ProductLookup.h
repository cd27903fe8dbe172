#pragma once
// The look-up of a product's master data shared by the preparation and the
// validation of the active orders.

#include <optional>
#include <string>
#include <vector>

#include "recordbuffer/DataSet.h"

// Description, base quantity (null kept: a caller may need to tell null from
// 0) and units of a product.
struct TProductData {
    std::string Description;
    TVariant BaseQuantity;
    std::string Units;

    double Base() const { return BaseQuantity.ToDouble(); }
    bool BaseIsZeroOrNull() const { return BaseQuantity.IsNull() || Base() == 0; }
};

// The first visible record of the dataset whose Product equals the code
// (exact, letter case counts), read without moving the cursor; nothing when
// there is none. Raises on a closed dataset.
inline std::optional<TProductData> LookupProductData(TDataSet& products,
                                                     const std::string& product) {
    const TVariant found = products.Lookup("Product", TVariant(product),
                                           "ProductDescription;ProductBaseQuantity;ProductUnits");
    if (found.Kind() != TVariant::TKind::Array || found.Items().size() != 3) return std::nullopt;
    const std::vector<TVariant>& items = found.Items();
    return TProductData{items[0].ToString(), items[1], items[2].ToString()};
}
