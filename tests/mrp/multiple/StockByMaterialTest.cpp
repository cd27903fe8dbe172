// The stock of each material read from the grouped stock query's rows: the
// same answer a look-up of the code gives, read without moving the cursor.

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "mrp/internal/MultipleMRPInternal.h"
#include "querydataset/NimbQueryDataSet.h"

namespace {

void AppendStock(TNimbQueryDataSet& stocks, const char* material, double stock) {
    stocks.Append();
    if (material != nullptr) stocks.FieldByName("Material").SetAsString(material);
    stocks.FieldByName("Stock").SetAsFloat(stock);
    stocks.Post();
}

}  // namespace

TEST(StockByMaterial, FirstRowOfEachExactCodeAsALookUpFindsIt) {
    TNimbQueryDataSet stocks;
    stocks.SetName("Stocks");
    stocks.FieldDefs().Add("Material", TFieldType::String, 20);
    stocks.FieldDefs().Add("Stock", TFieldType::Float);
    ASSERT_TRUE(stocks.OpenEmpty());
    stocks.SetIndexFieldNames("Material");
    // Not in code order; "A" twice (its first row by the index is the one
    // appended first), codes that differ only in letter case or by a star,
    // and a row without a code.
    AppendStock(stocks, "B", 5);
    AppendStock(stocks, nullptr, 7);
    AppendStock(stocks, "A", 2);
    AppendStock(stocks, "b", 3);
    AppendStock(stocks, "A", 9);
    AppendStock(stocks, "B*", 4);
    stocks.First();
    stocks.Next();
    const std::string cursorBefore = stocks.FieldByName("Material").AsString();

    const std::unordered_map<std::string, double> stockOf = mrp_internal::StockByMaterial(stocks);

    const std::unordered_map<std::string, double> expected = {
        {"A", 2}, {"B", 5}, {"b", 3}, {"B*", 4}};
    EXPECT_EQ(stockOf, expected);
    EXPECT_EQ(stocks.FieldByName("Material").AsString(), cursorBefore);
    for (const char* code : {"A", "B", "b", "B*", "a", "", "C"}) {
        SCOPED_TRACE(code);
        const bool located = stocks.Locate("Material", TVariant(std::string(code)));
        EXPECT_EQ(stockOf.count(code) != 0, located);
        if (located) {
            EXPECT_EQ(stockOf.at(code), stocks.FieldByName("Stock").AsFloat());
        }
    }
}
