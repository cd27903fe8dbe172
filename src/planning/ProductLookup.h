#pragma once
// The look-up of a product's master data: one for the record rules of the
// planning datasets and for the calculations (the preparation and the
// validation of the active orders).

#include <optional>
#include <string>
#include <vector>

#include "platform/TextNumbering.h"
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

// The answers of LookupProductData for every code at once: the first visible
// record per Product of the dataset, read when the index is built, without
// moving the dataset's cursor (no scroll events, no detail refreshes). Valid
// for as long as the dataset's records do not change; procedures that look
// up one product per order use it so that the look-ups stay linear in the
// number of orders.
//
// The codes are numbered in flat tables and the data kept by number, so a
// look-up among tens of thousands of products reads a slot and one entry
// instead of a bucket list and a node per code spread over the heap.
class TProductIndex {
  public:
    explicit TProductIndex(const TDataSet& products);
    std::optional<TProductData> Find(const std::string& product) const;

  private:
    TOwnedTextNumbering codes_;
    std::vector<TProductData> data_;  // by code number
};
