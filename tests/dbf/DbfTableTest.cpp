// The table component: cursor order by the active index, filters, deletion
// and packing, unique keys, AutoInc numbering, exclusive use, widening
// Character fields and what a failed write leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "IndependentDbfReader.h"
#include "TestFolder.h"
#include "dbf/Dbf.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// Drives TDbf as an application would, against files in a scratch folder. It covers cursor walks
// under indexes and filters, deleting and packing, unique keys, AutoInc counters, exclusive opens,
// the append-and-close paths and widening Character fields. Describe gives most tests the same
// three-field layout with an index on each number, and Fill adds five records out of key order.
// Walk, WalkBack and WalkWithIds turn the cursor's path into a string for comparison. Several
// tests set a write fault hook whose true result makes writes fail, and TearDown clears it so the
// next test writes normally.
class DbfTableTest : public ::testing::Test {
  protected:
    void TearDown() override { SetWriteFaultHook(nullptr); }

    // A backup-like table: BACKUPSID, ITEMID, NAME, with an index on each
    // number.
    void Describe(TDbf& table) {
        table.SetFilePath(folder);
        table.SetTableName("Items.dbf");
        table.SetOpenMode(TDbfOpenMode::omAutoCreate);
        table.FieldDefs() = {{"BACKUPSID", TDbfFieldType::Integer},
                             {"ITEMID", TDbfFieldType::Integer},
                             {"NAME", TDbfFieldType::Character, 10}};
        // Each index is named after its key field; neither is active until SetIndexName.
        table.IndexDefs() = {{"BACKUPSID", "BACKUPSID"}, {"ITEMID", "ITEMID"}};
    }

    // Appended out of key order, with equal keys apart.
    void Fill(TDbf& table) {
        // File order is c a x b z; by ITEMID it is z(5) a(10) x(10) b(20) c(30), with a and x
        // tied.
        const struct {
            int Backup;
            int Item;
            const char* Name;
        } rows[] = {{2, 30, "c"}, {1, 10, "a"}, {2, 10, "x"}, {2, 20, "b"}, {1, 5, "z"}};
        for (const auto& row : rows) {
            table.Append();
            table.FieldByName("BACKUPSID").SetValue(TDbfValue::OfInteger(row.Backup));
            table.FieldByName("ITEMID").SetValue(TDbfValue::OfInteger(row.Item));
            table.FieldByName("NAME").SetValue(TDbfValue::OfText(row.Name));
            table.Post();
        }
    }

    static std::string Walk(TDbf& table) {
        std::string names;
        for (table.First(); !table.Eof(); table.Next())
            names += table.FieldByName("NAME").AsString();
        return names;
    }

    // Appends a record per name; "bad" is cancelled instead of posted.
    static void AppendNames(TDbf& table, const std::vector<const char*>& names) {
        for (const char* name : names) {
            table.Append();
            table.FieldByName("NAME").SetValue(TDbfValue::OfText(name));
            // Cancel discards the record, so "bad" never reaches the file and never takes an
            // AutoInc number.
            if (std::string(name) == "bad") {
                table.Cancel();
                continue;
            }
            table.Post();
        }
    }

    // Each name followed by its ID.
    static std::string WalkWithIds(TDbf& table) {
        std::string walk;
        for (table.First(); !table.Eof(); table.Next()) {
            walk += table.FieldByName("NAME").AsString() +
                    std::to_string(table.FieldByName("ID").AsInteger()) + " ";
        }
        return walk;
    }

    static std::string WalkBack(TDbf& table) {
        std::string names;
        for (table.Last(); !table.Bof(); table.Prior())
            names += table.FieldByName("NAME").AsString();
        return names;
    }

    TTestFolder scratch{"dbf-table"};
    const std::string folder = scratch.Path();
};

TEST_F(DbfTableTest, ActiveIndexAndFilterDecideTheWalk) {
    TDbf table;
    Describe(table);
    table.Open();
    Fill(table);
    EXPECT_EQ(Walk(table), "caxbz") << "file order without an index";
    table.SetIndexName("ITEMID");
    EXPECT_EQ(table.IndexFieldNames(), "ITEMID");
    EXPECT_EQ(Walk(table), "zaxbc") << "5, 10 (a before x: file order breaks the tie), 20, 30";
    EXPECT_EQ(WalkBack(table), "cbxaz");
    table.SetFilter("BACKUPSID=2");
    table.SetFiltered(true);
    // BACKUPSID=2 leaves x, b and c, still in ITEMID order, and RecordCount counts only them.
    EXPECT_EQ(Walk(table), "xbc");
    EXPECT_EQ(table.RecordCount(), 3);
    // Field names ignore case, ".OR." joins two conditions and text constants use single quotes;
    // the new text applies at once while Filtered is on.
    table.SetFilter("backupsid = 1 .OR. NAME='c'");
    EXPECT_EQ(Walk(table), "zac");
    // ITEMID at least 10 and not 30 leaves a(10), x(10) and b(20).
    table.SetFilter("NOT (ITEMID < 10) AND ITEMID <> 30");
    EXPECT_EQ(Walk(table), "axb");
    table.SetFiltered(false);
    EXPECT_EQ(table.RecordCount(), 5);
    // With filtering off, Locate searches all five records and moves the cursor to the match.
    EXPECT_TRUE(table.Locate("NAME", TDbfValue::OfText("b")));
    EXPECT_EQ(table.FieldByName("ITEMID").AsInteger(), 20);
    EXPECT_FALSE(table.Locate("NAME", TDbfValue::OfText("q")));
    EXPECT_EQ(table.FieldByName("ITEMID").AsInteger(), 20) << "position kept";
}

TEST_F(DbfTableTest, FiltersThatDoNotParseAreRefusedAndKeepTheOldOne) {
    TDbf table;
    Describe(table);
    table.Open();
    Fill(table);
    table.SetFilter("BACKUPSID=1");
    table.SetFiltered(true);
    const struct {
        const char* Text;
        const char* Reason;
    } cases[] = {
        {"BACKUPSID=", "Filter \"BACKUPSID=\": BACKUPSID needs a number"},
        {"NOSUCH=1", "Filter \"NOSUCH=1\": there is no field NOSUCH"},
        {"NAME=1", "Filter \"NAME=1\": NAME needs a text"},
        {"NAME='a", "Filter \"NAME='a\": a text constant is not closed"},
        {"(ITEMID=1", "Filter \"(ITEMID=1\": \")\" is missing"},
        {"ITEMID 1", "Filter \"ITEMID 1\": a comparison operator is missing"},
        {"ITEMID=1 ITEMID=2", "Filter \"ITEMID=1 ITEMID=2\": unexpected \"ITEMID\""},
    };
    // Each refused text throws its reason and leaves the filter at BACKUPSID=1, whose walk is a
    // then z in file order.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Text);
        try {
            table.SetFilter(entry.Text);
            ADD_FAILURE() << "accepted";
        } catch (const EMervaneError& error) {
            EXPECT_EQ(std::string(error.what()), entry.Reason);
        }
        EXPECT_EQ(table.Filter(), "BACKUPSID=1");
        EXPECT_EQ(Walk(table), "az");
    }
}

TEST_F(DbfTableTest, DeletingAFilteredSetLeavesTheOthersAndPackRemovesIt) {
    TDbf table;
    Describe(table);
    table.Open();
    Fill(table);
    table.SetIndexName("BACKUPSID");
    table.SetFilter("BACKUPSID=2");
    table.SetFiltered(true);
    table.First();
    while (!table.IsEmpty()) table.Delete();
    table.SetFiltered(false);
    table.SetIndexName("");
    EXPECT_EQ(Walk(table), "az");
    // Deleted records stay in the file until Pack.
    EXPECT_EQ(table.PhysicalRecordCount(), 5);
    table.Pack();
    EXPECT_EQ(table.PhysicalRecordCount(), 2);
    table.Close();
    table.Open();
    EXPECT_EQ(Walk(table), "az");
    table.EmptyTable();
    EXPECT_TRUE(table.IsEmpty());
    table.Close();
    // An emptied table closes to its header for three fields plus the end byte: 68 + 144 + 1 + 1 =
    // 214.
    EXPECT_EQ(ReadWholeFile(folder + "/Items.dbf").size(), 68u + 3 * 48 + 1 + 1);
}

TEST_F(DbfTableTest, DeleteMovesToTheNextRecordOrThePreviousAtTheEnd) {
    TDbf table;
    Describe(table);
    table.Open();
    Fill(table);
    table.SetIndexName("ITEMID");  // z a x b c
    ASSERT_TRUE(table.Locate("NAME", TDbfValue::OfText("x")));
    // After x goes, the cursor stands on its successor in index order, b.
    table.Delete();
    EXPECT_EQ(table.FieldByName("NAME").AsString(), "b");
    table.Last();
    // c was last, so the cursor moves back to b instead of past the end.
    table.Delete();
    EXPECT_EQ(table.FieldByName("NAME").AsString(), "b");
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(Walk(table), "zab");
}

TEST_F(DbfTableTest, UniqueIndexRefusesARepeatedKey) {
    TDbf table;
    Describe(table);
    // Fill's five names are all different, so the unique NAME index accepts them.
    table.IndexDefs().push_back({"NAME", "NAME", dbfUnique});
    table.Open();
    Fill(table);
    table.Append();
    table.FieldByName("NAME").SetValue(TDbfValue::OfText("b"));
    try {
        table.Post();
        ADD_FAILURE() << "posted";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Key violation: index NAME of table Items.dbf already holds b");
    }
    // Cancel drops the refused record, and the count stays at five.
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 5);
}

TEST_F(DbfTableTest, AutoIncNeverHandsOutANumberTwice) {
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Numbered.dbf");
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.FieldDefs() = {{"ID", TDbfFieldType::AutoInc}, {"NAME", TDbfFieldType::Character, 5}};
    table.Open();
    for (const char* name : {"a", "b", "c"}) {
        table.Append();
        table.FieldByName("NAME").SetValue(TDbfValue::OfText(name));
        table.Post();
        EXPECT_EQ(table.FieldByName("ID").AsInteger(), name[0] - 'a' + 1);
    }
    table.Close();
    // A writer that left the descriptor's counter at 0.
    std::string bytes = ReadWholeFile(folder + "/Numbered.dbf");
    // The first descriptor's counter bytes start at offset 42; after three records the next number
    // is 4.
    ASSERT_EQ(bytes[68 + 42], 4);
    bytes[68 + 42] = 0;
    ReplaceFileAtomically(folder + "/Numbered.dbf", bytes);
    // On opening, the counter is taken past the highest ID in the file, 3, although the descriptor
    // now says 0.
    table.Open();
    table.Last();
    table.Delete();  // c (3) goes, its number stays used
    table.Append();
    table.Post();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 4);
}

TEST_F(DbfTableTest, FailedWritesLeaveTheFileAndTheTableAsTheyWere) {
    TDbf table;
    Describe(table);
    table.FieldDefs().push_back({"ID", TDbfFieldType::AutoInc});
    table.Open();
    Fill(table);
    table.Close();
    const std::string before = ReadWholeFile(folder + "/Items.dbf");

    // With WriteThrough on, Post and Delete each reach the file, so the failing hook makes them
    // throw while the table keeps its five records.
    table.WriteThrough = true;
    table.Open();
    SetWriteFaultHook([](const std::string&) { return true; });
    table.Append();
    table.FieldByName("NAME").SetValue(TDbfValue::OfText("new"));
    EXPECT_THROW(table.Post(), EMervaneError);
    EXPECT_EQ(table.RecordCount(), 5);
    table.First();
    EXPECT_THROW(table.Delete(), EMervaneError);
    EXPECT_EQ(table.RecordCount(), 5);
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(folder + "/Items.dbf"), before);
    table.Append();
    table.Post();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 6) << "the failed post used no number";
    table.Close();

    // With WriteThrough off, the write that fails is the one Close makes. It throws, yet the table
    // ends closed, the file keeps the bytes it had before Close, and no temporary file is left
    // beside it.
    table.WriteThrough = false;
    table.Open();
    table.Append();
    table.Post();
    const std::string written = ReadWholeFile(folder + "/Items.dbf");
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_THROW(table.Close(), EMervaneError);
    SetWriteFaultHook(nullptr);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(ReadWholeFile(folder + "/Items.dbf"), written);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "Items.dbf") << "no temporary file is left";
    }
}

// The records appended while the file is written follow the live records
// (the deleted one is dropped); a failure leaves the file as it was. Either
// way the table is closed.
TEST_F(DbfTableTest, AppendingToTheFileKeepsTheLiveRecordsAndAddsTheNewOnes) {
    TDbf table;
    Describe(table);
    table.FieldDefs().push_back({"ID", TDbfFieldType::AutoInc});
    table.Open();
    Fill(table);  // ids 1-5: c a x b z
    table.First();
    table.Delete();  // c, the first in file order
    table.Close();
    const std::string before = ReadWholeFile(folder + "/Items.dbf");

    const auto add = [&table](const std::vector<const char*>& names) { AppendNames(table, names); };
    table.Open();
    // Both a failing write and a callback that throws end with the table closed and the file
    // unchanged.
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_THROW(table.AppendToFileAndClose([&] { add({"p"}); }), EMervaneError);
    SetWriteFaultHook(nullptr);
    EXPECT_FALSE(table.Active());
    table.Open();
    EXPECT_THROW(table.AppendToFileAndClose([&] {
        add({"p"});
        throw EMervaneError("stopped");
    }),
                 EMervaneError);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(ReadWholeFile(folder + "/Items.dbf"), before);

    table.Open();
    table.AppendToFileAndClose([&] { add({"p", "bad", "q"}); });
    EXPECT_FALSE(table.Active());
    table.Open();
    // Four live records plus p and q: the deleted c was dropped when the file was written.
    EXPECT_EQ(table.PhysicalRecordCount(), 6);
    EXPECT_EQ(WalkWithIds(table), "a2 x3 b4 z5 p6 q7 ");
    table.Append();
    table.Post();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 8) << "the counter went on";
}

// The records of the file are streamed, not read whole: the same file as
// AppendToFileAndClose writes, the deleted record dropped, the AutoInc
// counter past the largest number on file (the deleted record's too, even
// when the descriptor says less). A table that must be widened first, a
// damaged file and a failed write leave the file as it was.
TEST_F(DbfTableTest, AppendingWithoutReadingStreamsTheFileRecords) {
    TDbf table;
    Describe(table);
    table.FieldDefs().push_back({"ID", TDbfFieldType::AutoInc});
    table.Open();
    Fill(table);  // ids 1-5 in file order: c a x b z
    table.Last();
    table.Delete();  // z, the largest id
    table.Close();
    std::string file = ReadWholeFile(folder + "/Items.dbf");
    // The counter of ID (descriptor 4, bytes 42-45) set back to 1.
    file.replace(68 + 48 * 3 + 42, 4, std::string("\x01\0\0\0", 4));
    ReplaceFileAtomically(folder + "/Items.dbf", file);
    // Copy.dbf gets the same bytes, so AppendToFileAndClose can be shown to produce an identical
    // file.
    ReplaceFileAtomically(folder + "/Copy.dbf", file);

    int seen = -1;
    // seen records how many records the table shows from inside the callback.
    const auto add = [&](TDbf& into) {
        return [&] {
            seen = into.RecordCount();
            AppendNames(into, {"p", "bad", "q"});
        };
    };
    table.SetExclusive(true);
    // The table is not open before the call and is closed again after it; true means the records
    // were appended.
    EXPECT_TRUE(table.AppendToFileWithoutReading(add(table)));
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(seen, 0) << "the file's records are not in memory";
    table.SetExclusive(false);
    table.Open();
    // p gets 6: the counter goes past z's 5, although z is deleted and the descriptor said 1, and
    // z itself is dropped.
    EXPECT_EQ(WalkWithIds(table), "c1 a2 x3 b4 p6 q7 ");
    table.Close();
    TDbf copy;
    Describe(copy);
    copy.SetTableName("Copy.dbf");
    copy.FieldDefs().push_back({"ID", TDbfFieldType::AutoInc});
    copy.Open();
    copy.AppendToFileAndClose(add(copy));
    EXPECT_EQ(ReadWholeFile(folder + "/Copy.dbf"), ReadWholeFile(folder + "/Items.dbf"));

    const std::string before = ReadWholeFile(folder + "/Items.dbf");
    table.FieldDefs()[2].Size = 12;
    EXPECT_FALSE(table.AppendToFileWithoutReading(add(table))) << "NAME must be widened";
    EXPECT_FALSE(table.Active());
    table.FieldDefs()[2].Size = 10;
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_THROW(table.AppendToFileWithoutReading(add(table)), EMervaneError);
    SetWriteFaultHook(nullptr);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(ReadWholeFile(folder + "/Items.dbf"), before);

    // One record short: the message Open gives.
    ReplaceFileAtomically(folder + "/Items.dbf", before.substr(0, before.size() - 1 - 23));
    std::string opening;
    try {
        table.Open();
    } catch (const EMervaneError& error) {
        opening = error.what();
    }
    EXPECT_NE(opening.find("the header announces 6 records"), std::string::npos) << opening;
    try {
        table.AppendToFileWithoutReading(add(table));
        ADD_FAILURE() << "a damaged file is refused";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()), opening);
    }
    EXPECT_FALSE(table.Active());
}

// A table opened as new exists only in memory until its first write, which
// is then its only one: the records appended, or the empty table at Close.
TEST_F(DbfTableTest, ATableOpenedAsNewIsWrittenOnceAtItsFirstWrite) {
    int writes = 0;
    // This hook lets every write through and counts it.
    SetWriteFaultHook([&writes](const std::string&) {
        ++writes;
        return false;
    });
    TDbf table;
    Describe(table);
    table.SetExclusive(true);
    table.OpenAsNew();
    EXPECT_FALSE(FileExists(folder + "/Items.dbf"));
    table.AppendToFileAndClose([&] {
        for (const char* name : {"q", "p"}) {
            table.Append();
            table.FieldByName("BACKUPSID").SetValue(TDbfValue::OfInteger(3));
            table.FieldByName("NAME").SetValue(TDbfValue::OfText(name));
            table.Post();
        }
    });
    // Two posted records inside the callback still cost a single write.
    EXPECT_EQ(writes, 1);
    const TIndependentTable read = ReadIndependently(folder + "/Items.dbf");
    EXPECT_EQ(read.RecordCount, 2u);
    // Three fields give a 213-byte header and 1 + 4 + 4 + 10 = 19-byte records; this layout has no
    // AutoInc field.
    EXPECT_EQ(read.HeaderLength, 68 + 48 * 3 + 1);
    EXPECT_EQ(read.RecordLength, 1 + 4 + 4 + 10);
    ASSERT_EQ(read.Records.size(), 2u);
    // ITEMID was never set and reads as null.
    EXPECT_EQ(read.Records[0].Values, (std::vector<std::string>{"3", "<null>", "q"}));
    EXPECT_EQ(read.Records[1].Values, (std::vector<std::string>{"3", "<null>", "p"}));
    table.Open();
    table.SetIndexName("BACKUPSID");
    // Both keys are 3, so the index keeps file order: q before p.
    EXPECT_EQ(Walk(table), "qp");
    table.Close();

    // Without records: Close writes the empty table, the bytes CreateTable
    // writes.
    TDbf empty;
    Describe(empty);
    empty.SetTableName("Empty.dbf");
    empty.OpenAsNew();
    EXPECT_FALSE(FileExists(folder + "/Empty.dbf"));
    empty.Close();
    // Closing the never-written empty table is the second write.
    EXPECT_EQ(writes, 2);
    TDbf created;
    Describe(created);
    created.SetTableName("Created.dbf");
    created.CreateTable();
    EXPECT_EQ(ReadWholeFile(folder + "/Empty.dbf"), ReadWholeFile(folder + "/Created.dbf"));
    EXPECT_EQ(ReadIndependently(folder + "/Empty.dbf").RecordCount, 0u);
}

TEST_F(DbfTableTest, ExclusiveUseRefusesASecondExclusiveOpenAndACreate) {
    TDbf first;
    Describe(first);
    first.SetExclusive(true);
    first.Open();
    Fill(first);
    first.Flush();  // the file is replaced: the lock follows it
    TDbf second;
    Describe(second);
    second.SetExclusive(true);
    const std::string inUse = "Table " + folder + "/Items.dbf is in use (opened for exclusive use)";
    try {
        second.Open();
        ADD_FAILURE() << "opened twice";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()), inUse);
    }
    try {
        // CreateTable would overwrite the locked file and is refused with the same message.
        second.CreateTable();
        ADD_FAILURE() << "created over an open table";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()), inUse);
    }
    first.Close();
    // Once first is closed, second opens and sees the five records.
    second.Open();
    EXPECT_EQ(second.RecordCount(), 5);
}

TEST_F(DbfTableTest, MissingFileIsCreatedOnlyInAutoCreateMode) {
    TDbf table;
    Describe(table);
    table.SetOpenMode(TDbfOpenMode::omNormal);
    // omNormal refuses a missing file and creates nothing.
    EXPECT_THROW(table.Open(), EMervaneError);
    EXPECT_FALSE(FileExists(folder + "/Items.dbf"));
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.Open();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldCount(), 3);
    table.Close();
    // A table level of 4 makes Open throw even though the file now exists.
    table.SetTableLevel(4);
    EXPECT_THROW(table.Open(), EMervaneError);
}

// A table with a deleted record, a filter and an index is widened: every
// record keeps its values (the deleted one too), numbering goes on, and the
// filter and index still work on the new layout.
TEST_F(DbfTableTest, WideningCharacterFieldsKeepsEveryRecordNumberFilterAndIndex) {
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Codes.dbf");
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.FieldDefs() = {{"ID", TDbfFieldType::AutoInc},
                         {"CODE", TDbfFieldType::Character, 4},
                         {"QTY", TDbfFieldType::Double},
                         {"NOTE", TDbfFieldType::Character, 6}};
    table.IndexDefs() = {{"CODE", "CODE"}};
    table.Open();
    // IDs 1 to 3 go to EF, CD and AB in that order; EF's empty NOTE reads back as null.
    for (const auto& [code, quantity, note] :
         std::vector<std::tuple<const char*, double, const char*>>{
             {"EF", -3, ""}, {"CD", 2, "n2"}, {"AB", 1.5, "n1"}}) {
        table.Append();
        table.FieldByName("CODE").SetValue(TDbfValue::OfText(code));
        table.FieldByName("QTY").SetValue(TDbfValue::OfFloat(quantity));
        table.FieldByName("NOTE").SetValue(TDbfValue::OfText(note));
        table.Post();
    }
    table.SetIndexName("CODE");
    ASSERT_TRUE(table.Locate("CODE", TDbfValue::OfText("CD")));
    // CD is deleted, and the index and filter set here stay on the component across Close and
    // Open.
    table.Delete();
    table.SetFilter("QTY>0");
    table.SetFiltered(true);
    table.Close();
    const std::string before = ReadWholeFile(folder + "/Codes.dbf");

    // Other types and narrower sizes are left alone.
    const std::vector<TDbfFieldDef> wider = {{"code", TDbfFieldType::Character, 12},
                                             {"NOTE", TDbfFieldType::Character, 3},
                                             {"QTY", TDbfFieldType::Character, 50}};
    // The lower-case "code" still names CODE. NOTE's 3 is narrower than its 6 and QTY is a Double,
    // so only CODE is widened.
    table.Open();
    SetWriteFaultHook([](const std::string&) { return true; });
    // A failed widening throws and leaves both the file and the open table's layout as they were.
    EXPECT_THROW(table.WidenCharacterFields(wider), EMervaneError);
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(folder + "/Codes.dbf"), before);
    EXPECT_EQ(table.FieldByName("CODE").Size(), 4) << "the table stays as the file is";

    EXPECT_TRUE(table.WidenCharacterFields(wider));
    EXPECT_EQ(table.FieldByName("CODE").Size(), 12);
    table.First();
    EXPECT_EQ(table.FieldByName("CODE").AsString(), "AB") << "the filter QTY>0 still applies";
    table.Next();
    // EF fails QTY>0 and CD is deleted, so AB is the only record shown.
    EXPECT_TRUE(table.Eof());
    table.SetFiltered(false);
    table.Append();
    table.FieldByName("CODE").SetValue(TDbfValue::OfText("HYDRAULIC-P1"));
    table.Post();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 4) << "3 numbers were handed out before";
    std::string codes;
    for (table.First(); !table.Eof(); table.Next())
        codes += table.FieldByName("CODE").AsString() + ",";
    EXPECT_EQ(codes, "AB,EF,HYDRAULIC-P1,") << "the index CODE orders the wider field";
    EXPECT_FALSE(table.WidenCharacterFields(wider)) << "already wide enough";
    // 300 is more than the format holds.
    EXPECT_TRUE(table.WidenCharacterFields({{"NOTE", TDbfFieldType::Character, 300}}));
    // The requested 300 is capped at 255, the most the descriptor's one-byte size holds.
    EXPECT_EQ(table.FieldByName("NOTE").Size(), 255);
    table.Close();

    const TIndependentTable read = ReadIndependently(folder + "/Codes.dbf");
    std::vector<std::string> layout;
    for (const TIndependentField& field : read.Fields) {
        layout.push_back(field.Name + " " + field.Type + " " + std::to_string(field.Size));
    }
    EXPECT_EQ(layout, (std::vector<std::string>{"ID + 4", "CODE C 12", "QTY O 8", "NOTE C 255"}));
    // Four numbers were handed out, so the next is 5.
    EXPECT_EQ(read.Fields[0].NextAutoInc, 5u);
    ASSERT_EQ(read.Records.size(), 4u);
    const std::vector<std::vector<std::string>> values = {
        {"1", "EF", "-3", "<null>"},
        {"2", "CD", "2", "n2"},
        {"3", "AB", "1.5", "n1"},
        {"4", "HYDRAULIC-P1", "<null>", "<null>"}};
    for (size_t record = 0; record < values.size(); ++record) {
        EXPECT_EQ(read.Records[record].Values, values[record]) << record;
        // The deleted CD survives the widening with its deletion flag.
        EXPECT_EQ(read.Records[record].Deleted, record == 1) << record;
    }
}

}  // namespace
