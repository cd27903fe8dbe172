/*
 * Builds the product index in one pass over the visible records and answers look-ups by code
 * number.
 */
#include "planning/ProductLookup.h"

TProductIndex::TProductIndex(const TDataSet& products) {
    const int product = products.FieldByName("Product").Index();
    const int description = products.FieldByName("ProductDescription").Index();
    const int base = products.FieldByName("ProductBaseQuantity").Index();
    const int units = products.FieldByName("ProductUnits").Index();
    const int rows = products.VisibleRecordCount();
    // The row count is only an upper bound, since null codes and repeated codes add no entry.
    data_.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const TVariant code = products.ReadVisibleField(row, product);
        if (code.IsNull()) continue;
        // The first record of a code counts, as a look-up finds it.
        bool added = false;
        // A new code gets the next number, so the entry pushed below lands at that number in
        // data_. A repeated code is skipped, which keeps the first record's data.
        codes_.Number(code.ToString(), added);
        if (!added) continue;
        data_.push_back(TProductData{products.ReadVisibleField(row, description).ToString(),
                                     products.ReadVisibleField(row, base),
                                     products.ReadVisibleField(row, units).ToString()});
    }
}

std::optional<TProductData> TProductIndex::Find(const std::string& product) const {
    const size_t number = codes_.Find(product);
    if (number == TTextNumbering::kNone) return std::nullopt;
    // Returns a copy of the stored entry.
    return data_[number];
}
