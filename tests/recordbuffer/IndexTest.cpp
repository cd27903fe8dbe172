// Indexes: the field-list index, added indexes, stable ordering, the
// re-ordering of posted records, the column-title sort and nulls.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestDatasets.h"
#include "platform/Error.h"
#include "recordbuffer/DataSource.h"

namespace {

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EMervaneError& error) {
        return error.Message();
    }
    return "(no error)";
}

// Bill lines: Id AutoInc, Product String, Component String, Qty Float.
class IndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        boms.SetName("Boms");
        boms.FieldDefs().Add("BomsId", TFieldType::AutoInc);
        boms.FieldDefs().Add("Product", TFieldType::String, 20);
        boms.FieldDefs().Add("Component", TFieldType::String, 20);
        boms.FieldDefs().Add("Qty", TFieldType::Float);
        boms.SetMaxIndexesCount(6);
        boms.CreateDataset();
    }
    void Add(const std::string& product, const std::string& component, double qty = 1) {
        boms.Append();
        boms.FieldByName("Product").SetAsString(product);
        boms.FieldByName("Component").SetAsString(component);
        boms.FieldByName("Qty").SetAsFloat(qty);
        boms.Post();
    }
    TNimbBufDataset boms;
};

TEST_F(IndexTest, FieldListIndexOrdersByProductThenInsertionOrder) {
    Add("B", "b1");
    Add("A", "a1");
    Add("B", "b2");
    Add("A", "a2");
    Add("C", "c1");
    boms.SetIndexFieldNames("Product;BomsId");
    EXPECT_EQ(Walk(boms, "Component"), (TTexts{"a1", "a2", "b1", "b2", "c1"}));
    boms.SetIndexFieldNames("Product");  // equal keys keep insertion order
    EXPECT_EQ(Walk(boms, "Component"), (TTexts{"a1", "a2", "b1", "b2", "c1"}));
    EXPECT_EQ(boms.IndexFieldNames(), "Product");
    EXPECT_EQ(boms.IndexName(), "");
    // New records land after every equal key, also appended out of order.
    Add("A", "a3");
    Add("B", "b3");
    EXPECT_EQ(Walk(boms, "Component"), (TTexts{"a1", "a2", "a3", "b1", "b2", "b3", "c1"}));
    EXPECT_EQ(Rows(boms, "Component"), Walk(boms, "Component"));
    boms.SetIndexFieldNames("");
    EXPECT_EQ(boms.IndexName(), "DEFAULT_ORDER");
    EXPECT_EQ(boms.IndexFieldNames(), "");
    EXPECT_EQ(Walk(boms, "Component"), (TTexts{"b1", "a1", "b2", "a2", "c1", "a3", "b3"}));
}

TEST_F(IndexTest, ChangingTheIndexKeepsTheCurrentRecord) {
    for (const char* product : {"D", "B", "C", "A"}) Add(product, std::string(product) + "1");
    boms.SetRecNo(2);  // B
    boms.SetIndexFieldNames("Product");
    EXPECT_EQ(boms.FieldByName("Product").AsString(), "B");
    EXPECT_EQ(boms.RecNo(), 2);
    boms.SetRecNo(4);  // D
    boms.SetIndexName("");
    EXPECT_EQ(boms.FieldByName("Product").AsString(), "D");
    EXPECT_EQ(boms.RecNo(), 1);
}

TEST_F(IndexTest, EditedKeyMovesAtOnceAndNeverPassesAnEqualKey) {
    for (const char* product : {"A", "B", "B", "C", "D"}) Add(product, "x");
    boms.SetIndexFieldNames("Product");
    // BomsId 5 (D) becomes B: it moves towards the front and stops after the Bs.
    boms.Last();
    boms.Edit();
    boms.FieldByName("Product").SetAsString("B");
    boms.Post();
    EXPECT_EQ(Walk(boms, "BomsId"), (TTexts{"1", "2", "3", "5", "4"}));
    // BomsId 1 (A) becomes B: it moves towards the end and stops before the Bs.
    boms.First();
    boms.Edit();
    boms.FieldByName("Product").SetAsString("B");
    boms.Post();
    EXPECT_EQ(boms.FieldByName("BomsId").AsString(), "1");
    EXPECT_EQ(boms.RecNo(), 1);
    EXPECT_EQ(Walk(boms, "BomsId"), (TTexts{"1", "2", "3", "5", "4"}));
    // To Z: it moves to the end, and Next from it reaches Eof.
    boms.SetRecNo(2);
    boms.Edit();
    boms.FieldByName("Product").SetAsString("Z");
    boms.Post();
    EXPECT_EQ(boms.RecNo(), 5);
    boms.Next();
    EXPECT_TRUE(boms.Eof());
    EXPECT_EQ(Walk(boms, "BomsId"), (TTexts{"1", "3", "5", "4", "2"}));
    EXPECT_EQ(Rows(boms, "BomsId"), (TTexts{"1", "3", "5", "4", "2"}));
}

TEST_F(IndexTest, ColumnTitleSortTogglesAscendingDescendingAscending) {
    for (const char* product : {"B", "C", "A"}) Add(product, "x");
    EXPECT_TRUE(boms.SortByField("Product"));
    EXPECT_EQ(boms.IndexName(), "Product__IdxA");
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"A", "B", "C"}));
    EXPECT_TRUE(boms.SortByField("Product"));
    EXPECT_EQ(boms.IndexName(), "Product__IdxD");
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"C", "B", "A"}));
    EXPECT_TRUE(boms.SortByField("Product"));
    EXPECT_EQ(boms.IndexName(), "Product__IdxA");
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"A", "B", "C"}));
    EXPECT_FALSE(boms.SortByField("NoSuchField"));
    const TIndexDefs& defs = boms.IndexDefs();
    ASSERT_EQ(defs.Count(), 4);
    EXPECT_EQ(defs[0].Name, "DEFAULT_ORDER");
    EXPECT_EQ(defs[3].Name, "Product__IdxD");
    EXPECT_EQ(defs[3].Options, static_cast<TIndexOptions>(ixDescending));
    EXPECT_EQ(defs[3].DescFields, "Product");

    // Both indexes are kept in order while the other is current, and after
    // the dataset is closed and filled again.
    Add("AA", "x");
    boms.SetIndexName("Product__IdxD");
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"C", "B", "AA", "A"}));
    boms.Close();
    boms.Open();
    for (const char* product : {"Q", "E", "M"}) Add(product, "x");
    EXPECT_EQ(boms.IndexName(), "Product__IdxD");
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"Q", "M", "E"}));
    boms.SetIndexName("product__idxa");  // names compare without letter case
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"E", "M", "Q"}));
    boms.SetIndexName("unknown");  // changes nothing
    EXPECT_EQ(boms.IndexName(), "Product__IdxA");
}

TEST(IndexLimits, SortByFieldNeedsAFreeSlotOnAnOpenDataset) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.CreateDataset();
    AppendProduct(dataSet, "B");
    EXPECT_EQ(ErrorOf([&] { dataSet.SortByField("Product"); }),
              "The maximum amount of indexes is reached");
    EXPECT_EQ(dataSet.IndexDefs().Count(), 2);
    EXPECT_EQ(dataSet.IndexName(), "DEFAULT_ORDER");
    // On a closed dataset AddIndex raises MaxIndexesCount instead.
    dataSet.Close();
    dataSet.AddIndex("ByQty", "Qty");
    EXPECT_EQ(dataSet.MaxIndexesCount(), 3);
    EXPECT_EQ(ErrorOf([&] { dataSet.AddIndex("Empty", " ; "); }),
              "There are no fields selected to base the index on");
    EXPECT_EQ(dataSet.IndexDefs().Count(), 3);
    // Lowering the count below the indexes held cannot take their slots away.
    dataSet.SetMaxIndexesCount(2);
    dataSet.Open();
    EXPECT_EQ(dataSet.MaxIndexesCount(), 3);
    AppendProduct(dataSet, "A", 2);
    AppendProduct(dataSet, "C", 1);
    dataSet.SetIndexName("ByQty");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"C", "A"}));
}

TEST_F(IndexTest, BadIndexRequestsLeaveTheDatasetUnchanged) {
    for (const char* product : {"B", "A"}) Add(product, "x");
    boms.SetIndexFieldNames("Product");
    EXPECT_EQ(ErrorOf([&] { boms.SetIndexFieldNames("Product;Nope"); }),
              "Field not found : \"Nope\"");
    EXPECT_EQ(boms.IndexFieldNames(), "Product");
    EXPECT_EQ(Walk(boms, "Product"), (TTexts{"A", "B"}));
    EXPECT_EQ(ErrorOf([&] { boms.AddIndex("X", "Nope"); }), "Field not found : \"Nope\"");
    EXPECT_EQ(boms.IndexDefs().Count(), 2);
}

TEST(IndexNulls, NullsSortFirstAscendingAndLastDescending) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetMaxIndexesCount(4);
    dataSet.CreateDataset();
    for (int stock : {5, -1, 3}) {
        dataSet.Append();
        dataSet.FieldByName("Product").SetAsString(std::to_string(stock));
        if (stock >= 0) dataSet.FieldByName("Stock").SetAsInteger(stock);
        dataSet.Post();
    }
    dataSet.SortByField("Stock");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"-1", "3", "5"}));
    dataSet.SortByField("Stock");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"5", "3", "-1"}));
}

TEST(IndexCase, CaseInsensitiveFieldsAndMixedDirections) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetMaxIndexesCount(4);
    dataSet.CreateDataset();
    AppendProduct(dataSet, "b", 1);
    AppendProduct(dataSet, "A", 1);
    AppendProduct(dataSet, "a", 2);
    AppendProduct(dataSet, "B", 2);
    dataSet.AddIndex("NoCase", "Product;Qty", 0, "Qty", "Product");
    dataSet.SetIndexName("NoCase");
    // Product without case, then Qty descending; "A" and "a" differ in Qty.
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"a", "A", "B", "b"}));
}

// Appending in random order goes through the unsorted-tail path; the result
// must equal a stable sort of the insertion order, for the current index and
// for an added index that is not current.
TEST(IndexStability, RandomAppendsGiveTheStableSortedOrder) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetMaxIndexesCount(3);
    dataSet.CreateDataset();
    dataSet.AddIndex("ByStockDesc", "Stock", ixDescending);
    dataSet.SetIndexFieldNames("Stock");
    std::mt19937 random(7);
    std::vector<std::pair<int, int>> expected;  // stock, id
    for (int id = 1; id <= 3000; ++id) {
        const int stock = static_cast<int>(random() % 50);
        AppendProduct(dataSet, "p", 0, stock);
        expected.emplace_back(stock, id);
        if (id % 1000 == 0) {  // an edit in between forces the tail to be merged
            dataSet.Edit();
            dataSet.FieldByName("Qty").SetAsFloat(1);
            dataSet.Post();
        }
    }
    auto ascending = expected;
    std::stable_sort(ascending.begin(), ascending.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto descending = expected;
    std::stable_sort(descending.begin(), descending.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto ids = [](const std::vector<std::pair<int, int>>& pairs) {
        TTexts texts;
        for (const auto& pair : pairs) texts.push_back(std::to_string(pair.second));
        return texts;
    };
    EXPECT_EQ(Walk(dataSet, "Id"), ids(ascending));
    EXPECT_EQ(Rows(dataSet, "Id"), ids(ascending));
    dataSet.SetIndexName("ByStockDesc");
    EXPECT_EQ(Walk(dataSet, "Id"), ids(descending));
    // Deleting records keeps both orders intact.
    dataSet.First();
    for (int count = 0; count < 100; ++count) dataSet.Delete();
    descending.erase(descending.begin(), descending.begin() + 100);
    EXPECT_EQ(Walk(dataSet, "Id"), ids(descending));
    dataSet.SetIndexFieldNames("Stock");
    ascending.erase(std::remove_if(ascending.begin(), ascending.end(),
                                   [&](const auto& pair) {
                                       return std::find(descending.begin(), descending.end(),
                                                        pair) == descending.end();
                                   }),
                    ascending.end());
    EXPECT_EQ(Walk(dataSet, "Id"), ids(ascending));
}

// Input that comes in long runs already in key order is only merged run by
// run. The second run starts below the first one's keys; first keys tie
// across the runs (decided by the second key) and whole keys tie across and
// inside them (kept in input order).
TEST(IndexStability, RunsAlreadyInOrderMergeToTheStableSortedOrder) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, int>> Rows;  // product, stock; Id = position + 1
        TTexts ExpectedIds;                             // by Product;Stock
    };
    const std::vector<TCase> cases = {
        {"two runs",
         {{"A", 1},
          {"A", 3},
          {"B", 2},
          {"B", 2},
          {"C", 1},
          {"D", 5},
          {"E", 0},
          {"F", 9},
          {"A", 2},
          {"B", 1},
          {"B", 2},
          {"C", 0},
          {"D", 5},
          {"D", 6},
          {"E", 0},
          {"G", 1},
          {"H", 0}},
         {"1", "9", "2", "10", "3", "4", "11", "12", "5", "6", "13", "14", "7", "15", "8", "16",
          "17"}},
        {"one run",
         {{"A", 1}, {"A", 1}, {"B", 0}, {"B", 2}, {"B", 2}, {"C", 1}, {"C", 1}, {"D", 0}, {"E", 5}},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        TNimbBufDataset dataSet;
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
        for (const auto& [product, stock] : testCase.Rows)
            AppendProduct(dataSet, product, 0, stock);
        dataSet.SetIndexFieldNames("Product;Stock");
        EXPECT_EQ(Walk(dataSet, "Id"), testCase.ExpectedIds);
        EXPECT_EQ(Rows(dataSet, "Id"), testCase.ExpectedIds);
    }
}

// Records appended far below the end of an index wait in an unsorted tail
// that is sorted when the order is next read: the tail's entries are taken
// as the records come, runs and ties included. Two tails in a row, one read
// in between, and a second index whose tail waits until it becomes current.
TEST(IndexStability, AppendedTailsSortToTheStableOrder) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetMaxIndexesCount(4);
    dataSet.CreateDataset();
    dataSet.AddIndex("ByStock", "Stock");
    dataSet.SetIndexFieldNames("Product;Stock");
    TTexts firstRun;  // Ids 1..40: M0 .. M39, in key order
    for (int stock = 0; stock < 40; ++stock) {
        AppendProduct(dataSet, "M", 0, stock);
        firstRun.push_back(std::to_string(stock + 1));
    }
    // 41 A5 lies 40 records back: the tail starts. 42 M7 goes on in order;
    // 43 A5 starts a run (equal to 41); 44 Z0; 45 M7 starts a run (equal to
    // 8 and 42).
    for (const auto& [product, stock] :
         std::vector<std::pair<const char*, int>>{{"A", 5}, {"M", 7}, {"A", 5}, {"Z", 0}, {"M", 7}})
        AppendProduct(dataSet, product, 0, stock);
    const auto expected = [&firstRun](TTexts before, const TTexts& sevens) {
        before.insert(before.end(), firstRun.begin(), firstRun.begin() + 8);  // M0 .. M7
        before.insert(before.end(), sevens.begin(), sevens.end());
        before.insert(before.end(), firstRun.begin() + 8, firstRun.end());  // M8 .. M39
        before.push_back("44");                                             // Z0
        return before;
    };
    EXPECT_EQ(Walk(dataSet, "Id"), expected({"41", "43"}, {"42", "45"}));
    // 46 A0 starts a second tail, 47 B1 goes on in order.
    AppendProduct(dataSet, "A", 0, 0);
    AppendProduct(dataSet, "B", 0, 1);
    EXPECT_EQ(Walk(dataSet, "Id"), expected({"46", "41", "43", "47"}, {"42", "45"}));
    // By Stock (ties in appending order): 0: 1 44 46, 1: 2 47, 2..4: 3..5,
    // 5: 6 41 43, 6: 7, 7: 8 42 45, 8..39: 9..40.
    dataSet.SetIndexName("ByStock");
    TTexts byStock{"1", "44", "46", "2", "47", "3",  "4", "5",
                   "6", "41", "43", "7", "8",  "42", "45"};
    byStock.insert(byStock.end(), firstRun.begin() + 8, firstRun.end());
    EXPECT_EQ(Walk(dataSet, "Id"), byStock);
}

// Any number of runs (odd counts leave a run without a partner at some
// level), against a stable sort of the same keys.
TEST(IndexStability, ManyRunsGiveTheStableSortedOrder) {
    std::mt19937 random(3);
    // Ascending runs under an ascending key, and descending runs under a
    // descending index, where a wrong sign in finding the runs would show.
    for (const bool descending : {false, true}) {
        for (int runs : {3, 4, 7, 12}) {
            SCOPED_TRACE(std::to_string(runs) + (descending ? " descending" : ""));
            TNimbBufDataset dataSet;
            DefineProductFields(dataSet);
            dataSet.SetMaxIndexesCount(4);
            dataSet.CreateDataset();
            std::vector<std::pair<int, int>> expected;  // stock, id
            for (int run = 0; run < runs; ++run) {
                int stock = static_cast<int>(random() % 10);
                const int length = 8 + static_cast<int>(random() % 40);
                for (int row = 0; row < length; ++row) {
                    const int step = static_cast<int>(random() % 3);  // ties inside the run
                    stock += descending ? -step : step;
                    AppendProduct(dataSet, "p", 0, stock);
                    expected.emplace_back(stock, static_cast<int>(expected.size()) + 1);
                }
            }
            if (descending) {
                dataSet.AddIndex("Down", "Stock", ixDescending);
                dataSet.SetIndexName("Down");
            } else {
                dataSet.SetIndexFieldNames("Stock");
            }
            std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                return descending ? a.first > b.first : a.first < b.first;
            });
            TTexts ids;
            for (const auto& pair : expected) ids.push_back(std::to_string(pair.second));
            EXPECT_EQ(Walk(dataSet, "Id"), ids);
        }
    }
}

TEST(IndexReopen, ReopenedDatasetKeepsTheFieldListOrder) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetIndexFieldNames("Product");  // before the first open
    dataSet.CreateDataset();
    for (const char* product : {"C", "A", "B"}) AppendProduct(dataSet, product);
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"A", "B", "C"}));
    dataSet.Close();
    dataSet.Open();
    for (const char* product : {"Z", "X", "Y"}) AppendProduct(dataSet, product);
    EXPECT_EQ(dataSet.IndexFieldNames(), "Product");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"X", "Y", "Z"}));
}

}  // namespace

namespace {

// Random appends, inserts, key edits, deletes and searches on a dataset
// sorted by Stock. The cursor walk (index links) is the reference; the
// visible rows, RecNo and Locate read the kept order vector, which these
// operations update in place or mark out of date.
TEST(IndexConsistency, KeptOrderFollowsTheIndexThroughRandomChanges) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.CreateDataset();
    dataSet.SetIndexFieldNames("Stock");
    std::mt19937 random(5);
    const auto randomStock = [&random] { return static_cast<int>(random() % 40); };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const int count = dataSet.RecordCount();
        const unsigned choice = random() % 100;
        if (choice < 35 || count < 3) {
            AppendProduct(dataSet, std::to_string(step), 0, randomStock());
        } else if (choice < 45) {
            dataSet.SetRecNo(1 + static_cast<int>(random() % count));
            dataSet.Insert();
            dataSet.FieldByName("Stock").SetAsInteger(randomStock());
            dataSet.Post();
        } else if (choice < 60) {
            dataSet.SetRecNo(1 + static_cast<int>(random() % count));
            dataSet.Edit();
            dataSet.FieldByName("Stock").SetAsInteger(randomStock());
            dataSet.Post();
        } else if (choice < 75) {
            dataSet.SetRecNo(1 + static_cast<int>(random() % count));
            dataSet.Delete();
        } else if (choice < 90) {
            const int stock = randomStock();
            if (dataSet.Locate("Stock", TVariant(stock))) {
                ASSERT_EQ(dataSet.FieldByName("Stock").AsInteger(), stock);
                const int recNo = dataSet.RecNo();
                if (recNo > 1) {
                    dataSet.Prior();
                    ASSERT_LT(dataSet.FieldByName("Stock").AsInteger(), stock);
                }
            }
        } else {
            const TTexts walked = Walk(dataSet, "Id");
            ASSERT_EQ(Rows(dataSet, "Id"), walked);
            ASSERT_EQ(static_cast<int>(walked.size()), dataSet.RecordCount());
            const int recNo = 1 + static_cast<int>(random() % walked.size());
            dataSet.SetRecNo(recNo);
            ASSERT_EQ(dataSet.FieldByName("Id").AsString(), walked[static_cast<size_t>(recNo - 1)]);
            ASSERT_EQ(dataSet.RecNo(), recNo);
        }
    }
    const TTexts stocks = Walk(dataSet, "Stock");
    for (size_t at = 1; at < stocks.size(); ++at) {
        ASSERT_LE(std::stoi(stocks[at - 1]), std::stoi(stocks[at]));
    }
    EXPECT_EQ(Rows(dataSet, "Id"), Walk(dataSet, "Id"));
}

}  // namespace

namespace {

// The visible rows and the cursor's row against a walk of the cursor, through
// random appends (in and out of key order), key edits and deletes, with the
// controls switched off and on, the filter switched on and off, and refreshes
// and the index changed in between. The rows are kept from the opening on and
// across the controls being switched on again, so they must follow every
// change themselves.
// With a listening grid, its copy of the rows, kept up to date only from the
// notifications, must equal them too.
TEST(IndexConsistency, VisibleRowsFollowChangesWithControlsOffAndFilterToggled) {
    for (int variant = 0; variant < 4; ++variant) {
        const bool filteredAtOpen = variant % 2 == 1;
        const bool listened = variant >= 2;
        SCOPED_TRACE(variant);
        TNimbBufDataset dataSet;
        DefineProductFields(dataSet);
        dataSet.SetIndexFieldNames("Stock");
        dataSet.SetFilter("Stock < 20");
        dataSet.SetFiltered(filteredAtOpen);
        dataSet.CreateDataset();
        TTexts gridIds;
        TDataSource grid;
        grid.OnNotify = [&](const TDataNotification& notification) {
            const int idField = dataSet.FieldByName("Id").Index();
            const auto idAt = [&](int row) {
                return dataSet.ReadVisibleField(row, idField).ToString();
            };
            const auto at = gridIds.begin() + notification.Row;
            switch (notification.Kind) {
                case TDataNotificationKind::AfterReset:
                    gridIds = Rows(dataSet, "Id");
                    break;
                case TDataNotificationKind::AfterInsertRow:
                    gridIds.insert(at, idAt(notification.Row));
                    break;
                case TDataNotificationKind::BeforeRemoveRow:
                    gridIds.erase(at);
                    break;
                case TDataNotificationKind::RowChanged:
                    *at = idAt(notification.Row);
                    break;
                default:
                    break;
            }
        };
        if (listened) grid.SetDataSet(&dataSet);
        std::mt19937 random(11);
        const auto randomStock = [&random] { return static_cast<int>(random() % 30); };
        int nextStock = 0;
        for (int step = 0; step < 3000; ++step) {
            SCOPED_TRACE(step);
            const unsigned choice = random() % 100;
            if (choice < 30 || dataSet.IsEmpty()) {
                // mostly in key order (a load), sometimes far out of it
                nextStock = choice % 4 == 0 ? randomStock() : std::min(nextStock + 1, 29);
                AppendProduct(dataSet, std::to_string(step), 0, nextStock);
            } else if (choice < 45) {
                dataSet.Edit();
                dataSet.FieldByName("Stock").SetAsInteger(randomStock());
                dataSet.Post();
            } else if (choice < 55) {
                dataSet.Delete();
            } else if (choice < 65) {
                if (dataSet.ControlsDisabled())
                    dataSet.EnableControls();
                else
                    dataSet.DisableControls();
            } else if (choice < 70) {
                dataSet.SetFiltered(!dataSet.Filtered());
            } else if (choice < 72) {
                dataSet.Refresh();
            } else if (choice < 75) {
                const char* const orders[] = {"Stock", "Product", ""};
                dataSet.SetIndexFieldNames(orders[random() % 3]);
            } else if (choice < 85) {
                // a count alone (a save reads the rows without a row number)
                if (dataSet.VisibleRecordCount() > 0 && !dataSet.Eof()) dataSet.Next();
            } else {
                const std::string currentId = dataSet.FieldByName("Id").AsString();
                const int currentRow = dataSet.CurrentVisibleRow();
                const TTexts walked = Walk(dataSet, "Id");
                ASSERT_EQ(Rows(dataSet, "Id"), walked);
                if (listened && !dataSet.ControlsDisabled()) {
                    ASSERT_EQ(gridIds, walked);
                }
                const auto at = std::find(walked.begin(), walked.end(), currentId);
                ASSERT_EQ(currentRow, at == walked.end() || dataSet.IsEmpty()
                                          ? -1
                                          : static_cast<int>(at - walked.begin()));
            }
        }
        while (dataSet.ControlsDisabled()) dataSet.EnableControls();
        EXPECT_EQ(Rows(dataSet, "Id"), Walk(dataSet, "Id"));
        if (listened) {
            EXPECT_EQ(gridIds, Walk(dataSet, "Id"));
        }
        grid.SetDataSet(nullptr);
    }
}

}  // namespace

namespace {

// A record appended far from its place (beyond the short walk back) lands
// after every equal key, whether the order is being read in between
// (placed by a search) or not (sorted with the unsorted tail later).
TEST(IndexAppendFarOutOfOrder, LandsAfterEveryEqualKey) {
    for (bool readInBetween : {false, true}) {
        SCOPED_TRACE(readInBetween ? "read in between" : "bulk");
        TNimbBufDataset dataSet;
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
        dataSet.SetIndexFieldNames("Stock");
        for (int stock = 0; stock < 100; ++stock) AppendProduct(dataSet, "old", 0, stock);
        for (int copy = 0; copy < 3; ++copy) {
            if (readInBetween) {
                ASSERT_TRUE(dataSet.Locate("Stock", TVariant(99)));
            }
            AppendProduct(dataSet, std::string("new") + std::to_string(copy), 0, 5);
            if (readInBetween) {
                EXPECT_EQ(dataSet.RecNo(), 7 + copy);
            }
        }
        dataSet.SetRecNo(6);
        TTexts products;
        for (int row = 0; row < 5; ++row) {
            products.push_back(dataSet.FieldByName("Product").AsString() + "/" +
                               dataSet.FieldByName("Stock").AsString());
            dataSet.Next();
        }
        EXPECT_EQ(products, (TTexts{"old/5", "new0/5", "new1/5", "new2/5", "old/6"}));
        EXPECT_EQ(Rows(dataSet, "Id"), Walk(dataSet, "Id"));
    }
}

}  // namespace

namespace {

// Added indexes keep their links outside the record blocks. Across several
// chunks of records, with deleted blocks reused by new records and edited
// keys, every index still walks exactly its own order.
TEST(IndexAddedSlots, OrdersHoldAcrossChunksDeletionsAndReusedBlocks) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.SetMaxIndexesCount(5);
    dataSet.CreateDataset();
    dataSet.AddIndex("ByQtyDesc", "Qty", ixDescending);
    std::mt19937 random(11);
    struct TModelRow {
        int Id;
        std::string Product;
        int Qty;
    };
    std::vector<TModelRow> model;  // live records in appending order
    int nextId = 1;
    const auto append = [&](int qty) {
        std::string product = "P";
        product += std::to_string(random() % 97);
        AppendProduct(dataSet, product, qty);
        model.push_back({nextId++, product, qty});
    };
    for (int qty = 0; qty < 2500; ++qty) append(qty);
    dataSet.AddIndex("ByProduct", "Product;Qty");  // built on the open dataset

    dataSet.SetIndexName("");
    dataSet.First();
    while (!dataSet.Eof()) {
        if (dataSet.FieldByName("Qty").AsInteger() % 3 == 0)
            dataSet.Delete();  // the next record becomes current
        else
            dataSet.Next();
    }
    std::erase_if(model, [](const TModelRow& row) { return row.Qty % 3 == 0; });
    for (int qty = 10000; qty < 10900; ++qty) append(qty);  // reuses the freed blocks first
    dataSet.SetIndexName("ByQtyDesc");
    for (TModelRow& row : model) {
        if (row.Qty % 7 != 1) continue;
        ASSERT_TRUE(dataSet.Locate("Id", TVariant(row.Id)));
        row.Qty = -row.Qty - 1;
        dataSet.Edit();
        dataSet.FieldByName("Qty").SetAsFloat(row.Qty);
        dataSet.Post();
    }

    const auto idsOf = [](const std::vector<TModelRow>& rows) {
        TTexts ids;
        for (const TModelRow& row : rows) ids.push_back(std::to_string(row.Id));
        return ids;
    };
    std::vector<TModelRow> expected = model;
    dataSet.SetIndexName("");
    EXPECT_EQ(Walk(dataSet, "Id"), idsOf(expected));
    std::sort(expected.begin(), expected.end(),
              [](const TModelRow& left, const TModelRow& right) { return left.Qty > right.Qty; });
    dataSet.SetIndexName("ByQtyDesc");
    EXPECT_EQ(Walk(dataSet, "Id"), idsOf(expected));
    EXPECT_EQ(Rows(dataSet, "Id"), idsOf(expected));
    std::sort(expected.begin(), expected.end(), [](const TModelRow& left, const TModelRow& right) {
        return left.Product != right.Product ? left.Product < right.Product : left.Qty < right.Qty;
    });
    dataSet.SetIndexName("ByProduct");
    EXPECT_EQ(Walk(dataSet, "Id"), idsOf(expected));
    dataSet.Last();  // the backward links agree with the forward ones
    TTexts backwards;
    while (!dataSet.Bof()) {
        backwards.push_back(dataSet.FieldByName("Id").AsString());
        dataSet.Prior();
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, idsOf(expected));
}

}  // namespace
