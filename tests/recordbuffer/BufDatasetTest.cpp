// The buffer dataset's life cycle: numbering, insertion order, deletion,
// bookmarks, the order of events, aborts, and the set-up errors.

#include <gtest/gtest.h>

#include "TestDatasets.h"
#include "platform/Error.h"

namespace {

// Returns the message of an EMervaneError thrown by the action, or "(no error)" if the action
// completes. Other exceptions, such as EAbort, pass through to the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EMervaneError& error) {
        return error.Message();
    }
    return "(no error)";
}

// Each test starts from an open dataset built from the product fields, with no records.
class BufDatasetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
    }
    TNimbBufDataset dataSet;
};

// Ids are assigned at Post, starting at 1. A cancelled Append and an Insert dropped by navigation
// use up no number, so three posted records get 1, 2 and 3.
TEST_F(BufDatasetTest, PostedRecordsAreNumberedAndCancelledInsertsConsumeNoNumber) {
    AppendProduct(dataSet, "A");
    dataSet.Append();
    dataSet.FieldByName("Product").SetAsString("dropped");
    dataSet.Cancel();
    // First is called without any change, so this Insert is dropped rather than posted.
    dataSet.Insert();  // an insert left by navigating away without changes
    dataSet.First();
    AppendProduct(dataSet, "B");
    AppendProduct(dataSet, "C");
    EXPECT_EQ(Walk(dataSet, "Id"), (TTexts{"1", "2", "3"}));
    EXPECT_EQ(dataSet.NextAutoIncValue(), 4);
    // A value written into the numbered field is replaced at Post.
    dataSet.Append();
    dataSet.FieldByName("Id").SetAsInteger(77);
    dataSet.Post();
    // The record gets 4, the next number, and not the 77 that was written.
    EXPECT_EQ(dataSet.FieldByName("Id").AsInteger(), 4);
}

// Close turns numbering off (NextAutoIncValue reports -1). Open then gives an empty dataset that
// still numbers nothing.
TEST_F(BufDatasetTest, ReopenedDatasetDiscardsRecordsAndNumbersNothing) {
    AppendProduct(dataSet, "A");
    dataSet.Close();
    EXPECT_EQ(dataSet.NextAutoIncValue(), -1);
    dataSet.Open();
    EXPECT_EQ(dataSet.RecordCount(), 0);
    EXPECT_TRUE(dataSet.IsEmpty());
    AppendProduct(dataSet, "B");
    // No number is assigned, so Id stays null.
    EXPECT_TRUE(dataSet.FieldByName("Id").IsNull());
    // What a caller writes is stored as it is while numbering is off.
    dataSet.Append();
    dataSet.FieldByName("Id").SetAsInteger(100);
    dataSet.Post();
    EXPECT_EQ(dataSet.FieldByName("Id").AsInteger(), 100);
    // CreateDataset on a closed dataset that has fields and definitions does
    // not switch numbering on again; dropping the fields first does.
    dataSet.Close();
    dataSet.CreateDataset();
    EXPECT_EQ(dataSet.NextAutoIncValue(), -1);
    dataSet.Close();
    dataSet.ClearFields();
    dataSet.CreateDataset();
    AppendProduct(dataSet, "C");
    // After ClearFields, CreateDataset switches numbering on again, starting from 1.
    EXPECT_EQ(dataSet.FieldByName("Id").AsInteger(), 1);
}

// Insert places the new record before the current one. RecNo reads 0 while inserting and becomes 3
// after Post, the slot the record took. Walking and Rows agree on the order, and SetRecNo(6) on
// five records throws.
TEST_F(BufDatasetTest, InsertPlacesTheRecordBeforeTheCurrentOne) {
    for (const char* name : {"A", "B", "C", "D"}) AppendProduct(dataSet, name);
    dataSet.SetRecNo(3);
    dataSet.Insert();
    EXPECT_EQ(dataSet.RecNo(), 0);
    dataSet.FieldByName("Product").SetAsString("new");
    dataSet.Post();
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"A", "B", "new", "C", "D"}));
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"A", "B", "new", "C", "D"}));
    EXPECT_EQ(ErrorOf([&] { dataSet.SetRecNo(6); }), "Could not find the requested record.");
}

// Delete moves the cursor to the following record, or to the previous one when the last record is
// removed. On an empty dataset RecNo is 0 and another Delete throws.
TEST_F(BufDatasetTest, DeleteMovesToTheFollowingRecordOrThePreviousAtTheEnd) {
    for (const char* name : {"A", "B", "C"}) AppendProduct(dataSet, name);
    dataSet.SetRecNo(2);
    dataSet.Delete();
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "C");
    EXPECT_FALSE(dataSet.Eof());
    // C was the last record, so deleting it moves back to A.
    dataSet.Delete();
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "A");
    EXPECT_EQ(dataSet.RecordCount(), 1);
    dataSet.Delete();
    EXPECT_TRUE(dataSet.IsEmpty());
    EXPECT_EQ(dataSet.RecNo(), 0);
    EXPECT_EQ(ErrorOf([&] { dataSet.Delete(); }),
              "Cannot perform this operation on an empty dataset");
}

// Texts longer than a cell holds inline are kept once per dataset and
// shared by the records that repeat them: an edit changes only its record,
// and a value read from a record stays valid after the dataset closes.
TEST_F(BufDatasetTest, RepeatedLongTextsStayTheirRecordsOwnThroughEditsAndClose) {
    const std::string pump = "Pump housing 0001";
    const std::string frame = "Base frame 000350";
    const std::string shaft = "Gear shaft 000777";
    AppendProduct(dataSet, pump, 1);
    AppendProduct(dataSet, frame, 2);
    AppendProduct(dataSet, pump, 3);
    dataSet.First();
    // Read before the edits and checked again after Close, to show the value outlives the dataset.
    const TVariant kept = dataSet.FieldByName("Product").Value();
    dataSet.Last();
    // The third record shares the pump text with the first; editing it must leave the first
    // record's text as it was.
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString(shaft);
    dataSet.Post();
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{pump, frame, shaft}));
    dataSet.First();
    dataSet.Next();
    dataSet.Edit();
    // Setting the second record to the pump text makes it share that text too.
    dataSet.FieldByName("Product").SetAsString(pump);
    dataSet.Post();
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{pump, pump, shaft}));
    // The text edits leave the other fields of each record unchanged.
    EXPECT_EQ(Walk(dataSet, "Qty"), (TTexts{"1", "2", "3"}));
    dataSet.Close();
    EXPECT_EQ(kept.Text(), pump);
}

// Bof is set after First, and Prior on the first record stays on record 1. Eof is set after Last,
// and Next past the end stays on C.
TEST_F(BufDatasetTest, NavigationFlagsAndRecNo) {
    for (const char* name : {"A", "B", "C"}) AppendProduct(dataSet, name);
    dataSet.First();
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_FALSE(dataSet.Eof());
    dataSet.Prior();
    EXPECT_EQ(dataSet.RecNo(), 1);
    dataSet.Last();
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_EQ(dataSet.RecNo(), 3);
    dataSet.Prior();
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "B");
    dataSet.Next();
    dataSet.Next();
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "C");
}

// A bookmark brings the cursor back while its record lives. After Delete the bookmark is invalid,
// even once D reuses the freed block, and GotoBookmark then throws. Close and Open invalidate
// every earlier bookmark; an empty one is never valid, and FreeBookmark empties it.
TEST_F(BufDatasetTest, BookmarksReturnToRecordsAndNoticeDeletionAndClose) {
    for (const char* name : {"A", "B", "C"}) AppendProduct(dataSet, name);
    dataSet.SetRecNo(2);
    TBookmark onB = dataSet.GetBookmark();
    dataSet.First();
    EXPECT_TRUE(dataSet.BookmarkValid(onB));
    dataSet.GotoBookmark(onB);
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "B");
    dataSet.Delete();
    EXPECT_FALSE(dataSet.BookmarkValid(onB));
    // The freed block is reused by the next record: the old bookmark stays invalid.
    AppendProduct(dataSet, "D");
    EXPECT_FALSE(dataSet.BookmarkValid(onB));
    EXPECT_EQ(ErrorOf([&] { dataSet.GotoBookmark(onB); }), "Could not find the requested record.");
    TBookmark onD = dataSet.GetBookmark();
    dataSet.Close();
    dataSet.Open();
    EXPECT_FALSE(dataSet.BookmarkValid(onD));
    EXPECT_FALSE(dataSet.BookmarkValid(TBookmark()));
    dataSet.FreeBookmark(onD);
    EXPECT_TRUE(onD.IsEmpty());
}

TEST_F(BufDatasetTest, EventsFireInTheirOrder) {
    std::vector<std::string> log;
    // Builds one handler per event name. The handlers share log by reference, so the vector shows
    // the order the events fired.
    const auto record = [&log](const char* name) {
        return [&log, name](TDataSet&) { log.push_back(name); };
    };
    dataSet.BeforeInsert = record("BeforeInsert");
    dataSet.AfterInsert = record("AfterInsert");
    dataSet.OnNewRecord = record("OnNewRecord");
    dataSet.BeforeEdit = record("BeforeEdit");
    dataSet.AfterEdit = record("AfterEdit");
    dataSet.BeforePost = record("BeforePost");
    dataSet.AfterPost = record("AfterPost");
    dataSet.BeforeCancel = record("BeforeCancel");
    dataSet.AfterCancel = record("AfterCancel");
    dataSet.BeforeDelete = record("BeforeDelete");
    dataSet.AfterDelete = record("AfterDelete");
    dataSet.BeforeScroll = record("BeforeScroll");
    dataSet.AfterScroll = record("AfterScroll");
    dataSet.BeforeClose = record("BeforeClose");
    dataSet.AfterClose = record("AfterClose");
    dataSet.AfterOpen = record("AfterOpen");

    dataSet.Append();
    dataSet.FieldByName("Product").SetAsString("A");
    dataSet.Post();
    dataSet.Edit();
    dataSet.Cancel();
    dataSet.Delete();
    dataSet.Close();
    dataSet.Open();
    // Append fires the insert events with a scroll around OnNewRecord. Cancel of an edit fires no
    // scroll. Delete fires scroll events even on the only record. Open is followed by AfterScroll.
    EXPECT_EQ(log,
              (TTexts{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                      "BeforePost", "AfterPost", "BeforeEdit", "AfterEdit", "BeforeCancel",
                      "AfterCancel", "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
                      "BeforeClose", "AfterClose", "AfterOpen", "AfterScroll"}));
}

// An exception from a Before handler reaches the caller and stops the operation: Post leaves the
// dataset in Edit, a refused Delete keeps the record, and an aborted Append stays in Browse.
TEST_F(BufDatasetTest, AnErrorInABeforeEventStopsTheOperation) {
    AppendProduct(dataSet, "A");
    dataSet.BeforePost = [](TDataSet& self) {
        if (self.FieldByName("Product").AsString().empty()) throw EAbort();
    };
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString("");
    EXPECT_THROW(dataSet.Post(), EAbort);
    EXPECT_EQ(dataSet.State(), TDataSetState::Edit);  // still editing, nothing stored
    dataSet.Cancel();
    // Cancel restores the stored value, because the aborted Post stored nothing.
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "A");

    dataSet.BeforeDelete = [](TDataSet&) { throw EMervaneError("Not now"); };
    EXPECT_EQ(ErrorOf([&] { dataSet.Delete(); }), "Not now");
    EXPECT_EQ(dataSet.RecordCount(), 1);

    dataSet.BeforeInsert = [](TDataSet&) { throw EAbort(); };
    EXPECT_THROW(dataSet.Append(), EAbort);
    EXPECT_EQ(dataSet.State(), TDataSetState::Browse);
}

// Post in Browse is refused with the dataset's name in the message. A read-only dataset refuses
// Edit, Append and Delete, and leaves the records and state as they were.
TEST_F(BufDatasetTest, PostOutsideEditingAndReadOnlyDatasetsAreRefused) {
    EXPECT_EQ(ErrorOf([&] { dataSet.Post(); }),
              "Operation not allowed, dataset \"Products\" is not in an edit or insert state.");
    AppendProduct(dataSet, "A");
    dataSet.SetReadOnly(true);
    EXPECT_EQ(ErrorOf([&] { dataSet.Edit(); }), "Cannot modify a read-only dataset.");
    EXPECT_EQ(ErrorOf([&] { dataSet.Append(); }), "Cannot modify a read-only dataset.");
    EXPECT_EQ(ErrorOf([&] { dataSet.Delete(); }), "Cannot modify a read-only dataset.");
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(dataSet.State(), TDataSetState::Browse);
}

// Moving the cursor posts a changed record. An Append with only OnNewRecord defaults is not
// Modified, so Last drops it and the count stays at 1.
TEST_F(BufDatasetTest, NavigationPostsAChangedRecordAndDropsAnUnchangedInsert) {
    AppendProduct(dataSet, "A");
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString("A2");
    dataSet.First();  // posts
    EXPECT_EQ(dataSet.State(), TDataSetState::Browse);
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "A2");
    dataSet.OnNewRecord = [](TDataSet& self) { self.FieldByName("Stock").SetAsInteger(1); };
    dataSet.Append();
    EXPECT_FALSE(dataSet.Modified());  // values set by OnNewRecord are defaults
    dataSet.Last();
    EXPECT_EQ(dataSet.RecordCount(), 1);
}

// The index limit defaults to 2, and 1 is refused without changing it. Without fields or
// definitions, CreateDataset and Open fail. Navigation and Locate on the inactive dataset throw,
// and ApplyUpdates is unsupported.
TEST(BufDatasetSetUp, MaxIndexesCountAndCreationErrors) {
    TNimbBufDataset dataSet;
    EXPECT_EQ(dataSet.MaxIndexesCount(), 2);
    EXPECT_EQ(ErrorOf([&] { dataSet.SetMaxIndexesCount(1); }),
              "The minimum amount of indexes is 1");
    EXPECT_EQ(dataSet.MaxIndexesCount(), 2);
    dataSet.SetMaxIndexesCount(2);
    EXPECT_EQ(ErrorOf([&] { dataSet.CreateDataset(); }),
              "Can not create a dataset when there are no fielddefinitions or fields defined");
    EXPECT_EQ(ErrorOf([&] { dataSet.Open(); }),
              "Missing (compatible) underlying dataset, can not open");
    EXPECT_EQ(ErrorOf([&] { dataSet.First(); }),
              "Operation cannot be performed on an inactive dataset");
    EXPECT_EQ(ErrorOf([&] { dataSet.Locate("A", TVariant(1)); }),
              "Operation cannot be performed on an inactive dataset");
    EXPECT_EQ(ErrorOf([&] { dataSet.ApplyUpdates(); }),
              "Applying updates is not supported by this TDataset descendent");

    // A field type of Unknown makes CreateDataset fail and leaves the dataset inactive.
    dataSet.FieldDefs().Add("Odd", TFieldType::Unknown);
    EXPECT_EQ(ErrorOf([&] { dataSet.CreateDataset(); }), "Fieldtype Unknown is not supported");
    EXPECT_FALSE(dataSet.Active());

    // Definitions are derived from the field objects. Once the dataset is active, the index limit
    // can no longer change.
    TNimbBufDataset derived;  // definitions derived from field objects
    derived.AddField(TFieldDef{"Code", TFieldType::String, 5});
    derived.CreateDataset();
    EXPECT_EQ(derived.FieldDefs().Count(), 1);
    EXPECT_EQ(ErrorOf([&] { derived.SetMaxIndexesCount(5); }),
              "Operation cannot be performed on an active dataset");
    EXPECT_EQ(derived.MaxIndexesCount(), 2);
}

// The Integer field does not match the String definition of the same name, so it stays unbound and
// Open is refused.
TEST(BufDatasetSetUp, FieldsThatDoNotMatchTheirDefinitionsRefuseToOpen) {
    TNimbBufDataset dataSet;
    dataSet.FieldDefs().Add("Code", TFieldType::String, 5);
    dataSet.AddField(TFieldDef{"Code", TFieldType::Integer});
    EXPECT_FALSE(dataSet.Fields(0).IsBound());
    EXPECT_EQ(ErrorOf([&] { dataSet.Open(); }),
              "Missing (compatible) underlying dataset, can not open");
    EXPECT_FALSE(dataSet.Active());
}

// Edit on an empty dataset has no record to change, so it starts an Insert instead.
TEST_F(BufDatasetTest, EditOfAnEmptyDatasetStartsAnInsert) {
    dataSet.Edit();
    EXPECT_EQ(dataSet.State(), TDataSetState::Insert);
    dataSet.FieldByName("Product").SetAsString("A");
    dataSet.Post();
    EXPECT_EQ(dataSet.RecordCount(), 1);
}

}  // namespace
