// Data-source notifications and the grid read: what a grid model hears for
// each change, and that reading rows never moves the cursor.

#include <gtest/gtest.h>

#include "TestDatasets.h"
#include "platform/Error.h"

namespace {

// Turns a notification into a short text, with the row number for row kinds; "?" covers a value
// outside the enumeration.
std::string Describe(const TDataNotification& notification) {
    switch (notification.Kind) {
        case TDataNotificationKind::BeforeInsertRow:
            return "BeforeInsert " + std::to_string(notification.Row);
        case TDataNotificationKind::AfterInsertRow:
            return "AfterInsert " + std::to_string(notification.Row);
        case TDataNotificationKind::BeforeRemoveRow:
            return "BeforeRemove " + std::to_string(notification.Row);
        case TDataNotificationKind::AfterRemoveRow:
            return "AfterRemove " + std::to_string(notification.Row);
        case TDataNotificationKind::RowChanged:
            return "Changed " + std::to_string(notification.Row);
        case TDataNotificationKind::BeforeReset:
            return "BeforeReset";
        case TDataNotificationKind::AfterReset:
            return "AfterReset";
        case TDataNotificationKind::StateChanged:
            return "State";
        case TDataNotificationKind::Scrolled:
            return "Scrolled " + std::to_string(notification.Row);
        case TDataNotificationKind::ControlsDisabled:
            return "Disabled";
        case TDataNotificationKind::ControlsEnabled:
            return "Enabled";
    }
    return "?";
}

// A listener that checks, like a grid model would, that the row count it
// reads changes only between a Before and its After notification.
class TRecordingGrid {
  public:
    // Attaches a data source to the dataset and reads VisibleRecordCount at every notification.
    // Before a row insert or removal it saves the count; after it, the count must differ by
    // exactly one.
    explicit TRecordingGrid(TDataSet& dataSet) : source_(&dataSet) {
        source_.OnNotify = [this, &dataSet](const TDataNotification& notification) {
            const int rows = dataSet.VisibleRecordCount();
            switch (notification.Kind) {
                case TDataNotificationKind::BeforeInsertRow:
                case TDataNotificationKind::BeforeRemoveRow:
                    rowsBefore_ = rows;
                    break;
                case TDataNotificationKind::AfterInsertRow:
                    EXPECT_EQ(rows, rowsBefore_ + 1);
                    break;
                case TDataNotificationKind::AfterRemoveRow:
                    EXPECT_EQ(rows, rowsBefore_ - 1);
                    break;
                default:
                    break;
            }
            log.push_back(Describe(notification));
        };
    }
    // std::exchange hands back the log and leaves it empty, so each check sees only what came
    // since the last Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;

  private:
    TDataSource source_;
    int rowsBefore_ = 0;
};

// B, D and F are appended, then an index on Product makes rows follow alphabetical order.
class DataSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
        for (const char* product : {"B", "D", "F"}) AppendProduct(dataSet, product);
        dataSet.SetIndexFieldNames("Product");
    }
    TNimbBufDataset dataSet;
};

// Each post gives two State notifications, one for entering the edit state and one for leaving it.
// C sorts between B and D, so it becomes row 1. A Qty change keeps the row, so only Changed is
// sent. Renaming C to E moves it to row 2 as a remove then an insert. After Delete the cursor is
// on F, now row 2.
TEST_F(DataSourceTest, EachChangeIsAnnouncedBeforeAndAfter) {
    TRecordingGrid grid(dataSet);
    AppendProduct(dataSet, "C");  // lands in the middle
    EXPECT_EQ(grid.Take(),
              (TTexts{"State", "State", "BeforeInsert 1", "AfterInsert 1", "Scrolled 1"}));
    AppendProduct(dataSet, "G");  // lands at the end
    EXPECT_EQ(grid.Take(),
              (TTexts{"State", "State", "BeforeInsert 4", "AfterInsert 4", "Scrolled 4"}));
    dataSet.SetRecNo(2);  // C
    grid.Take();
    dataSet.Edit();
    dataSet.FieldByName("Qty").SetAsFloat(9);
    dataSet.Post();
    EXPECT_EQ(grid.Take(), (TTexts{"State", "State", "Changed 1", "Scrolled 1"}));
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString("E");  // moves from row 1 to row 2
    dataSet.Post();
    EXPECT_EQ(grid.Take(), (TTexts{"State", "State", "BeforeRemove 1", "AfterRemove 1",
                                   "BeforeInsert 2", "AfterInsert 2", "Scrolled 2"}));
    dataSet.Delete();
    EXPECT_EQ(grid.Take(), (TTexts{"BeforeRemove 2", "AfterRemove 2", "Scrolled 2"}));
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"B", "D", "F", "G"}));
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "F");
}

// With the filter Qty < 5, E with 9 is stored but hidden, and Scrolled -1 means the current record
// has no visible row. D leaving the filter is a row removal. SetRecNo counts records in index
// order, hidden ones included, so 3 reaches E. Setting its Qty to 1 inserts it as row 1.
TEST_F(DataSourceTest, RecordsEnteringOrLeavingTheFilterAreInsertedOrRemovedRows) {
    dataSet.SetFilter("Qty < 5");
    dataSet.SetFiltered(true);
    TRecordingGrid grid(dataSet);
    AppendProduct(dataSet, "E", 9);  // hidden: no row appears
    EXPECT_EQ(grid.Take(), (TTexts{"State", "State", "Scrolled -1"}));
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"B", "D", "F"}));
    dataSet.SetRecNo(2);  // D
    grid.Take();
    dataSet.Edit();
    dataSet.FieldByName("Qty").SetAsFloat(7);
    dataSet.Post();
    EXPECT_EQ(grid.Take(),
              (TTexts{"State", "State", "BeforeRemove 1", "AfterRemove 1", "Scrolled -1"}));
    dataSet.SetRecNo(3);  // E, hidden, reached by record number
    grid.Take();
    dataSet.Edit();
    dataSet.FieldByName("Qty").SetAsFloat(1);
    dataSet.Post();
    EXPECT_EQ(grid.Take(),
              (TTexts{"State", "State", "BeforeInsert 1", "AfterInsert 1", "Scrolled 1"}));
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"B", "E", "F"}));
}

// DisableControls nests, and only the first call notifies. Changes made meanwhile are not
// announced one by one. The last matching EnableControls sends a single reset and then Enabled.
TEST_F(DataSourceTest, DisabledControlsHearNothingAndResetOnceWhenEnabled) {
    TRecordingGrid grid(dataSet);
    dataSet.DisableControls();
    dataSet.DisableControls();
    for (const char* product : {"A", "E"}) AppendProduct(dataSet, product);
    dataSet.First();
    dataSet.Delete();
    dataSet.EnableControls();
    // The first EnableControls only undoes one of the two disables, so nothing is announced.
    EXPECT_EQ(grid.Take(), (TTexts{"Disabled"}));
    EXPECT_TRUE(dataSet.ControlsDisabled());
    dataSet.EnableControls();
    EXPECT_EQ(grid.Take(), (TTexts{"BeforeReset", "AfterReset", "Enabled"}));
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"B", "D", "E", "F"}));
    dataSet.EnableControls();  // unmatched: ignored
    EXPECT_FALSE(dataSet.ControlsDisabled());
}

// Setting a filter text changes nothing until Filtered is on. Filtering or changing the index
// resets the rows while the cursor stays on F, row 1 in both views. Close resets around a state
// change and leaves no visible rows.
TEST_F(DataSourceTest, FilterIndexAndCloseResetTheRows) {
    TRecordingGrid grid(dataSet);
    dataSet.SetFilter("Product <> 'D'");
    EXPECT_TRUE(grid.Take().empty());  // not filtered yet
    dataSet.SetFiltered(true);
    EXPECT_EQ(grid.Take(), (TTexts{"BeforeReset", "AfterReset", "Scrolled 1"}));  // still on F
    dataSet.SetIndexFieldNames("");
    EXPECT_EQ(grid.Take(), (TTexts{"BeforeReset", "AfterReset", "Scrolled 1"}));  // still on F
    dataSet.Close();
    EXPECT_EQ(grid.Take(), (TTexts{"BeforeReset", "State", "AfterReset"}));
    EXPECT_EQ(dataSet.VisibleRecordCount(), 0);
}

// ReadVisibleField reads a value by visible row and field index without moving the cursor or
// firing scroll events. A row or field out of range gives null.
TEST_F(DataSourceTest, GridReadDoesNotMoveTheCursorOrFireEvents) {
    dataSet.SetRecNo(2);
    int events = 0;
    dataSet.AfterScroll = [&events](TDataSet&) { ++events; };
    dataSet.BeforeScroll = [&events](TDataSet&) { ++events; };
    const int product = dataSet.FieldByName("Product").Index();
    EXPECT_EQ(dataSet.ReadVisibleField(0, product), TVariant("B"));
    EXPECT_EQ(dataSet.ReadVisibleField(2, product), TVariant("F"));
    EXPECT_TRUE(dataSet.ReadVisibleField(3, product).IsNull());
    EXPECT_TRUE(dataSet.ReadVisibleField(-1, product).IsNull());
    EXPECT_TRUE(dataSet.ReadVisibleField(0, 99).IsNull());
    EXPECT_EQ(dataSet.CurrentVisibleRow(), 1);
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "D");
    EXPECT_EQ(events, 0);
    // While editing, the grid still reads the stored values.
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString("Z");
    // While editing, the grid gets the stored "D", not the unposted "Z".
    EXPECT_EQ(dataSet.ReadVisibleField(1, product), TVariant("D"));
    dataSet.Cancel();
}

// Row numbers count only the visible records, so row 1 is F with D hidden. A move fires one
// AfterScroll. A row out of range throws and leaves the cursor where it was.
TEST_F(DataSourceTest, MoveToVisibleRowIsOneMoveAmongTheVisibleRecords) {
    dataSet.SetFilter("Product <> 'D'");
    dataSet.SetFiltered(true);
    int scrolls = 0;
    dataSet.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };
    dataSet.MoveToVisibleRow(1);
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "F");
    EXPECT_EQ(dataSet.CurrentVisibleRow(), 1);
    EXPECT_EQ(scrolls, 1);
    EXPECT_THROW(dataSet.MoveToVisibleRow(2), EMervaneError);
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "F");
    // A pending change is posted before the move, as for any move.
    dataSet.Edit();
    dataSet.FieldByName("Qty").SetAsFloat(4);
    dataSet.MoveToVisibleRow(0);
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "B");
    // Row 1 is F, whose pending Qty of 4 was posted by the move.
    EXPECT_EQ(dataSet.ReadVisibleField(1, dataSet.FieldByName("Qty").Index()), TVariant(4.0));
}

// The dataset keeps a list of its data sources. A source leaves the list when it is destroyed, and
// destroying the dataset sets each remaining source's DataSet to null.
TEST(DataSourceLifetime, SourcesAndDatasetsMayGoInEitherOrder) {
    auto dataSet = std::make_unique<TNimbBufDataset>();
    TDataSource first(dataSet.get());
    {
        TDataSource second(dataSet.get());
        EXPECT_EQ(dataSet->DataSources().size(), 2u);
    }
    EXPECT_EQ(dataSet->DataSources().size(), 1u);
    dataSet.reset();
    EXPECT_EQ(first.DataSet(), nullptr);
}

}  // namespace
