#include "planning/ProductLookup.h"

TProductIndex::TProductIndex(const TDataSet& products) {
    const int product = products.FieldByName("Product").Index();
    const int description = products.FieldByName("ProductDescription").Index();
    const int base = products.FieldByName("ProductBaseQuantity").Index();
    const int units = products.FieldByName("ProductUnits").Index();
    const int rows = products.VisibleRecordCount();
    first_.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const TVariant code = products.ReadVisibleField(row, product);
        if (code.IsNull()) continue;
        // emplace keeps the first record of a code, as a look-up finds it.
        first_.emplace(code.ToString(),
                       TProductData{products.ReadVisibleField(row, description).ToString(),
                                    products.ReadVisibleField(row, base),
                                    products.ReadVisibleField(row, units).ToString()});
    }
}

std::optional<TProductData> TProductIndex::Find(const std::string& product) const {
    const auto found = first_.find(product);
    if (found == first_.end()) return std::nullopt;
    return found->second;
}
