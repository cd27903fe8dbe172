// Locate and Lookup: options, filters, the position rules, and the indexed
// search agreeing with a plain scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestDatasets.h"
#include "platform/Error.h"

namespace {

class LocateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineProductFields(dataSet);
        dataSet.SetMaxIndexesCount(4);
        dataSet.CreateDataset();
        AppendProduct(dataSet, "Bolt", 1, 10);
        AppendProduct(dataSet, "bolt", 2, 20);
        AppendProduct(dataSet, "Nut", 3, 30);
        AppendProduct(dataSet, "Nutmeg", 4, 40);
        AppendProduct(dataSet, "Bolt", 5, 50);
        dataSet.First();
    }
    TNimbBufDataset dataSet;
};

TEST_F(LocateTest, OptionsChooseCaseAndPartialMatching) {
    struct TCase {
        const char* Key;
        TLocateOptions Options;
        int ExpectedStock;  // 0: not found
    };
    const TCase cases[] = {
        {"bolt", 0, 20},
        {"BOLT", 0, 0},
        {"BOLT", loCaseInsensitive, 10},
        {"Nut", 0, 30},
        {"Nutm", 0, 0},
        {"Nutm", loPartialKey, 40},
        {"nu", loPartialKey, 0},
        {"nu", loPartialKey | loCaseInsensitive, 30},
        {"Washer", loPartialKey | loCaseInsensitive, 0},
    };
    for (bool indexed : {false, true}) {
        dataSet.SetIndexFieldNames(indexed ? "Product" : "");
        for (const TCase& testCase : cases) {
            SCOPED_TRACE(std::string(testCase.Key) + (indexed ? " indexed" : " plain"));
            dataSet.Last();
            const bool found = dataSet.Locate("Product", TVariant(testCase.Key), testCase.Options);
            EXPECT_EQ(found, testCase.ExpectedStock != 0);
            // Not found keeps the position (the last record).
            const int stock = dataSet.FieldByName("Stock").AsInteger();
            if (found)
                EXPECT_EQ(stock, testCase.ExpectedStock);
            else
                EXPECT_EQ(dataSet.RecNo(), 5);
        }
    }
}

TEST_F(LocateTest, FirstMatchInIndexOrderThatPassesTheFilter) {
    dataSet.AddIndex("ByStockDesc", "Product;Stock", 0, "Stock");
    dataSet.SetIndexName("ByStockDesc");
    ASSERT_TRUE(dataSet.Locate("Product", TVariant("Bolt")));
    EXPECT_EQ(dataSet.FieldByName("Stock").AsInteger(), 50);
    dataSet.SetFilter("Qty < 5");
    dataSet.SetFiltered(true);
    ASSERT_TRUE(dataSet.Locate("Product", TVariant("Bolt")));
    EXPECT_EQ(dataSet.FieldByName("Stock").AsInteger(), 10);
    EXPECT_FALSE(dataSet.Locate("Stock", TVariant(50)));
    // Several key fields, given in any order, with converted values.
    ASSERT_TRUE(dataSet.Locate("Stock;Product", {TVariant("30"), TVariant("Nut")}));
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "Nut");
    EXPECT_FALSE(dataSet.Locate("Stock", TVariant("not a number")));
    EXPECT_FALSE(dataSet.Locate("Active", TVariant(true)));
    EXPECT_TRUE(dataSet.Locate("Active", TVariant()));  // null finds a null
}

TEST_F(LocateTest, LookupKeepsThePositionAndReturnsNullWhenMissing) {
    dataSet.SetRecNo(3);
    int scrolls = 0;
    dataSet.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };
    EXPECT_EQ(dataSet.Lookup("Product", TVariant("Nutmeg"), "Stock"), TVariant(40));
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(scrolls, 2);  // there and back, through GotoBookmark
    const TVariant both = dataSet.Lookup("Product", TVariant("bolt"), "Stock;Qty");
    ASSERT_EQ(both.Kind(), TVariant::TKind::Array);
    EXPECT_EQ(both.Items(), (std::vector<TVariant>{TVariant(20), TVariant(2.0)}));
    scrolls = 0;
    EXPECT_TRUE(dataSet.Lookup("Product", TVariant("Washer"), "Stock").IsNull());
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(scrolls, 0);
    EXPECT_THROW(dataSet.Lookup("Nope", TVariant("Nut"), "Stock"), EMervaneError);
    EXPECT_THROW(dataSet.Lookup("Product", TVariant("Nut"), "Nope"), EMervaneError);
    EXPECT_EQ(dataSet.RecNo(), 3);
}

std::string ProductCode(unsigned number) {
    std::string code(1, 'P');
    code.append(std::to_string(number));
    return code;
}

TEST(LocateAgreement, IndexedSearchFindsWhatAScanFinds) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetMaxIndexesCount(4);
    dataSet.CreateDataset();
    std::mt19937 random(11);
    for (int row = 0; row < 2000; ++row) {
        dataSet.Append();
        dataSet.FieldByName("Product").SetAsString(ProductCode(random() % 300));
        dataSet.FieldByName("Stock").SetAsInteger(static_cast<int>(random() % 7));
        if (random() % 10 != 0) dataSet.FieldByName("Qty").SetAsFloat(random() % 4);
        dataSet.Post();
    }
    dataSet.SetFilter("Stock <> 3");
    dataSet.SetFiltered(true);
    dataSet.AddIndex("Key", "Product;Qty", 0, "Qty");
    for (int probe = 0; probe < 200; ++probe) {
        const std::string product = ProductCode(random() % 320);
        const TVariant qty =
            probe % 5 == 0 ? TVariant() : TVariant(static_cast<double>(random() % 4));
        dataSet.SetIndexName("");
        const bool scanned = dataSet.Locate("Product;Qty", {TVariant(product), qty});
        // In the key index the first match in its order can differ from the
        // scan's (same key, other record); the key decides which ones match.
        dataSet.SetIndexName("Key");
        const bool indexed = dataSet.Locate("Product;Qty", {TVariant(product), qty});
        ASSERT_EQ(indexed, scanned) << product;
        if (indexed) {
            EXPECT_EQ(dataSet.FieldByName("Product").AsString(), product);
            EXPECT_EQ(dataSet.FieldByName("Qty").Value(), qty);
            EXPECT_NE(dataSet.FieldByName("Stock").AsInteger(), 3);
            // No earlier record of the key index matches.
            const int found = dataSet.RecNo();
            dataSet.First();
            while (!dataSet.Eof() && dataSet.RecNo() < found) {
                EXPECT_FALSE(dataSet.FieldByName("Product").AsString() == product &&
                             dataSet.FieldByName("Qty").Value() == qty);
                dataSet.Next();
            }
        }
    }
}

// Searches by a text key in any order: keys after the previous one, before
// it, between two stored keys, beyond either end, and after the records
// changed under them; indexed (a search from where the previous one ended)
// and not (the records by key, first walked for, then mapped). Equal keys are
// not adjacent in the store, and the first stored record is not the smallest
// key.
TEST(LocateAgreement, SearchesInAnyOrderFindTheFirstMatch) {
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "in appending order");
        TNimbBufDataset dataSet;
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
        int stock = 0;
        for (const char* product : {"D", "B", "F", "B", "A", "D", "F", "C"})
            AppendProduct(dataSet, product, 0, stock++);
        // Index order (stable): A4 B1 B3 C7 D0 D5 F2 F6.
        if (indexed) dataSet.SetIndexFieldNames("Product");
        const auto stockOf = [&dataSet](const char* product) {
            return dataSet.Locate("Product", TVariant(product))
                       ? dataSet.FieldByName("Stock").AsInteger()
                       : -1;
        };
        const std::pair<const char*, int> searches[] = {
            {"D", 0},  {"F", 2}, {"A", 4}, {"E", -1}, {"C", 7}, {"B", 1},
            {"G", -1}, {"", -1}, {"F", 2}, {"B", 1},  {"A", 4}, {"F", 2},
        };
        for (const auto& [product, expected] : searches)
            EXPECT_EQ(stockOf(product), expected) << product;
        // The first F becomes an A: indexed it moves after the A already
        // there, in appending order it stays before it.
        ASSERT_TRUE(dataSet.Locate("Stock", TVariant(2)));
        dataSet.Edit();
        dataSet.FieldByName("Product").SetAsString("A");
        dataSet.Post();
        EXPECT_EQ(stockOf("F"), 6);
        EXPECT_EQ(stockOf("A"), indexed ? 4 : 2);
        EXPECT_EQ(stockOf("B"), 1);
        if (indexed) {  // the moved record lies between A4 and B1
            ASSERT_TRUE(dataSet.Locate("Stock", TVariant(2)));
            dataSet.Next();
            EXPECT_EQ(dataSet.FieldByName("Stock").AsInteger(), 1);
        }
        // The last three records go: F6, D5 and D0 indexed (A4 A2 B1 B3 C7
        // stay), C7, F6 and D5 in appending order (D0 B1 A2 B3 A4 stay).
        const char* const lastProducts[] = {indexed ? "F" : "C", indexed ? "D" : "F", "D"};
        for (const char* product : lastProducts) {
            dataSet.Last();
            ASSERT_EQ(dataSet.FieldByName("Product").AsString(), product);
            dataSet.Delete();
        }
        const std::pair<const char*, int> after[] = {
            {"F", -1}, {"D", indexed ? -1 : 0}, {"C", indexed ? 7 : -1}, {"A", indexed ? 4 : 2},
            {"B", 1},
        };
        for (const auto& [product, expected] : after)
            EXPECT_EQ(stockOf(product), expected) << product;
    }
}

}  // namespace

namespace {

// A derived dataset whose record test accepts one product only, and says so
// through FilterKeyRange: filtered walks then look at that key range alone.
class TOneProductDataset : public TNimbBufDataset {
  public:
    std::string Product;
    int ShowEvery = 0;  // > 0: only records whose Stock it divides can be accepted
    mutable int Tests = 0;

  protected:
    bool AcceptRecordStep() override {
        ++Tests;
        const bool hidden = ShowEvery > 0 && FieldByName("Stock").AsInteger() % ShowEvery != 0;
        return FieldByName("Product").AsString() == Product && !hidden;
    }
    bool FilterKeyRange(std::vector<int>& cells, std::vector<TVariant>& keys) const override {
        cells = {FieldByName("Product").FieldDefIndex()};
        keys = {TVariant(Product)};
        return true;
    }
};

TEST(FilterKeyRange, NarrowsFilteredWalksToTheKeyRangeOfTheCurrentIndex) {
    TOneProductDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.CreateDataset();
    for (int row = 0; row < 300; ++row) {
        AppendProduct(dataSet, std::string(1, static_cast<char>('A' + row % 3)), row, row);
    }
    dataSet.Product = "B";
    dataSet.SetFiltered(true);
    const TTexts unindexed = Walk(dataSet, "Stock");
    ASSERT_EQ(unindexed.size(), 100u);
    dataSet.SetIndexFieldNames("Product;Stock");
    dataSet.Tests = 0;
    EXPECT_EQ(Walk(dataSet, "Stock"), unindexed);
    EXPECT_LE(dataSet.Tests, 110);  // the A and C records are not tested
    EXPECT_EQ(Rows(dataSet, "Stock"), unindexed);
    dataSet.Last();
    EXPECT_EQ(dataSet.FieldByName("Stock").AsString(), "298");
    EXPECT_EQ(dataSet.RecNo(), 200);
    dataSet.Prior();
    EXPECT_EQ(dataSet.FieldByName("Stock").AsString(), "295");
    dataSet.Product = "Z";
    dataSet.Refresh();
    EXPECT_TRUE(dataSet.IsEmpty());
    EXPECT_EQ(dataSet.VisibleRecordCount(), 0);
}

// Walking from a record inside the key range finds the range's bounds from
// that record's neighbours. Groups of every size, at both ends of the order
// and next to each other, walk forwards and backwards exactly as without
// the index, also when records inside a group are rejected (the walk must
// then reach the group's true bounds) and after records join and leave a
// group.
TEST(FilterKeyRange, BoundsFoundFromInsideTheRangeMatchThePlainWalk) {
    TOneProductDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.CreateDataset();
    const std::vector<int> groupSizes = {1, 2, 3, 5, 8, 13, 64, 1, 200, 2, 1};
    std::vector<std::string> products;
    for (size_t group = 0; group < groupSizes.size(); ++group) {
        std::string product = "P";
        product += static_cast<char>('a' + group);
        products.push_back(product);
    }
    int stock = 0;
    for (size_t round = 0; round < 200; ++round) {  // groups interleaved in appending order
        for (size_t group = 0; group < groupSizes.size(); ++group) {
            if (static_cast<int>(round) < groupSizes[group])
                AppendProduct(dataSet, products[group], 0, stock++);
        }
    }
    const auto backwards = [&dataSet]() {
        TTexts values;
        dataSet.Last();
        while (!dataSet.Bof()) {
            values.push_back(dataSet.FieldByName("Stock").AsString());
            dataSet.Prior();
        }
        std::reverse(values.begin(), values.end());
        return values;
    };
    const auto check = [&](const std::string& product) {
        for (const int showEvery : {0, 2, 3, 7}) {
            SCOPED_TRACE(product + " showing every " + std::to_string(showEvery));
            dataSet.Product = product;
            dataSet.ShowEvery = showEvery;
            dataSet.SetIndexFieldNames("");
            dataSet.SetFiltered(true);
            const TTexts plain = Walk(dataSet, "Stock");
            dataSet.SetIndexFieldNames("Product;Stock");
            EXPECT_EQ(Walk(dataSet, "Stock"), plain);
            EXPECT_EQ(backwards(), plain);
            EXPECT_EQ(Rows(dataSet, "Stock"), plain);
            dataSet.SetFiltered(false);
        }
    };
    for (const std::string& product : products) check(product);
    // A record leaves the largest group and one joins the smallest.
    dataSet.SetIndexFieldNames("Product;Stock");
    ASSERT_TRUE(
        dataSet.Locate("Product;Stock", {TVariant("Pi"), TVariant(static_cast<int64_t>(8))}));
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString("Pk");
    dataSet.Post();
    for (const std::string& product : products) check(product);
}

}  // namespace
