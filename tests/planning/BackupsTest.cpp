// Backups and restores of the whole plant: identifiers of consecutive
// backups, restoring an earlier backup with its identifiers, the cascade
// delete, clearing every backup, cut texts, and damaged tables that stop a
// restore before anything changes. The tables are read back through the
// independent reader.

#include <gtest/gtest.h>

#include <functional>

#include "BackupFixture.h"
#include "planning/BackupCommands.h"
#include "platform/Error.h"

namespace {

using BackupsTest = BackupTest;

TEST_F(BackupsTest, TwoBackupsGiveNAndNPlusOneAndEveryTableHoldsEachRecordTwice) {
    FillPlant();
    // Consecutive backups take consecutive identifiers, starting at 1 on an empty list.
    const int32_t first = BackupDatasets(*module, *backups);
    const int32_t second = BackupDatasets(*module, *backups);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(BackupIds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(CalculationInProgress);
    // TableRows groups a table's rows by BACKUPSID. Nothing changed between the two backups, so
    // each group holds all of the dataset's rows, both groups are equal, and no third identifier
    // appears.
    for (TNimbQueryDataSet* dataset : module->BackupDatasetList) {
        SCOPED_TRACE(dataset->Name());
        std::map<int, std::vector<std::string>> rows = TableRows(dataset->Name());
        EXPECT_EQ(rows[1].size(), AllRows(*dataset).size());
        EXPECT_EQ(rows[1], rows[2]);
        EXPECT_LE(rows.size(), 2u);
    }
    // Worked out by hand: identifiers 1 and 3 (2 was deleted), doubles as
    // they were typed, null texts blank.
    const std::vector<std::string> products = {"1|P1|Bike|1|pcs|<null>",
                                               "3|P3|Frame|2.5|pcs|<null>"};
    EXPECT_EQ(TableRows("Products")[2], products);
    EXPECT_EQ(TableRows("Stocks")[1],
              (std::vector<std::string>{"1|C1|<null>|10|<null>", "2|C2|<null>|-3.25|<null>"}));
    // A 300-character comment is kept with its first 255 characters; the
    // other long texts with the sizes of their backup fields.
    const std::string comment = LongComment().substr(0, 255);
    // Rows are joined with '|' and empty texts appear as <null>. The order's last field is its
    // comment, cut to 255 bytes.
    std::string order = "1|O1|P1|<null>|4|<null>|";
    order += comment;
    EXPECT_EQ(TableRows("Orders")[1], std::vector<std::string>{order});
    std::string filter = "1|F|";
    filter += comment;
    filter += "|<null>";
    EXPECT_EQ(TableRows("Filters")[1], std::vector<std::string>{filter});
    // The backup field for SourceTablePath is 100 bytes, so the 150-byte path keeps 100 'p's. In
    // the initial export it is kept whole in a 255-byte field.
    std::string importTable = "1|1|Products|<null>|<null>|<null>|";
    importTable += std::string(100, 'p');
    importTable += "|<null>";
    EXPECT_EQ(TableRows("ImportToTables")[1], std::vector<std::string>{importTable});
    // The Boms quantity is compared in its full round-trip form, so writing the double with fewer
    // digits would fail this check.
    EXPECT_EQ(TableRows("Boms")[1].at(1), "P1|3|C2|<null>|0.30000000000000004|<null>|<null>");
    // Each cut is reported with its dataset, field, record and sizes.
    EXPECT_TRUE(
        Logged("Warning: the text of the field Comment of the dataset Orders, record OrdersId=1, "
               "has 300 bytes, more than the 255 bytes of the dBase field COMMENT; only its "
               "first 255 bytes are written."));
    EXPECT_TRUE(
        Logged("Warning: the text of the field FilterText of the dataset Filters, record "
               "FiltersId=1, has 300 bytes, more than the 255 bytes of the dBase field "
               "FILTERTEXT;"));
    EXPECT_TRUE(
        Logged("Warning: the text of the field SourceTablePath of the dataset "
               "ImportToTables, record ImportToTablesId=1, has 150 bytes, more than the "
               "100 bytes of the dBase field SOURCETABLEPATH;"));
    // The automatic backup name starts with Backup_ and the new identifier, here Backup_2_.
    EXPECT_TRUE(Logged("New backup record appended. Backup ID: 2, backup name: Backup_2_"));
    EXPECT_TRUE(Logged("Creating backup for the dataset: SingleMRPFooter"));
    EXPECT_TRUE(Logged("Time used for data backup: "));
}

TEST_F(BackupsTest, RestoringTheFirstAfterChangesReturnsItsRecordsWithTheirIdentifiers) {
    FillPlant();
    // The plant as filled is what backup 1 should later give back, after texts are cut to their
    // backup fields.
    const auto original = Snapshot();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    // The persistent CSV files are kept so the restore can be shown to write them back as they
    // were.
    const std::string productsCsv = ReadFile("Products");
    const std::string bomsCsv = ReadFile("Boms");
    {
        // After backup 1, a description changes and a product and a stock are added. Backup 2 then
        // captures these changes.
        TCalculationInProgressGuard quiet;
        module->Products.First();
        module->Products.Edit();
        module->Products.FieldByName("ProductDescription").SetAsString("Bicycle");
        module->Products.Post();
        AppendRow(module->Products, {{"Product", "P4"}});
        AppendRow(module->Stocks, {{"Material", "C9"}, {"Stock", "1"}});
    }
    ASSERT_EQ(BackupDatasets(*module, *backups), 2);
    {
        // P3 is deleted after backup 2, so the data being replaced differs from both backups.
        TCalculationInProgressGuard quiet;
        ASSERT_TRUE(module->Products.Locate("Product", TVariant("P3")));
        module->Products.Delete();
    }
    const auto changed = Snapshot();
    // The log is cleared so that each Logged check below sees only the restore.
    log.BackupRestore.clear();

    // The restore acts on the current record of Backups, so locating identifier 1 chooses which
    // backup comes back.
    ASSERT_TRUE(backups->Backups.Locate("BACKUPSID", TVariant(1)));
    ASSERT_TRUE(RestoreBackup(*module, *backups));
    // AsBackedUp cuts the original texts to their backup sizes. The next check confirms that this
    // cut really changes something.
    EXPECT_EQ(Snapshot(), AsBackedUp(original));
    EXPECT_NE(AsBackedUp(original), original) << "the plant has texts longer than their fields";
    // "Backup before restoring" took a third backup of the changed data
    // first, and the chosen backup was restored, not that one.
    EXPECT_EQ(BackupIds(), (std::vector<std::string>{"1", "2", "3"}));
    // Backup 3 holds the changed Products: as many rows as the snapshot taken after P3 was
    // deleted.
    EXPECT_EQ(TableRows("Products")[3].size(), changed.at("Products").size());
    EXPECT_TRUE(Logged("Before proceeding, current session will be backuped first..."));
    EXPECT_TRUE(Logged("Restoring backup from the backup record: Id= 1, backup name = Backup_1_"));
    EXPECT_TRUE(Logged("Restoring dataset: Products from DBF table:Products.dbf"));
    EXPECT_TRUE(Logged("Checking indexes....IndexName: PRODUCTSID, IndexFieldNames: PRODUCTSID"));
    EXPECT_TRUE(Logged("Filtering Products.dbf by: BACKUPSID=1"));
    EXPECT_TRUE(Logged("Time used for restoring datasets from backup: "));
    // No identifier mismatch was found while restoring.
    EXPECT_FALSE(Logged("ID number does not match!"));
    EXPECT_FALSE(CalculationInProgress);
    // The persistent tables are written through the datasets' own save.
    EXPECT_EQ(ReadFile("Products"), productsCsv);
    EXPECT_EQ(ReadFile("Boms"), bomsCsv);
    // Numbering goes on after the largest identifier restored (3), not
    // after the count of records (2), which would repeat 3.
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Products, {{"Product", "P5"}});
    }
    // The largest restored identifier is 3, so the next product gets 4.
    EXPECT_EQ(module->Products.FieldByName("ProductsId").AsInteger(), 4);
}

// Codes longer than the designed 20 bytes, as the calculations store them
// in fields of the designed size, are backed up whole: the table of an
// earlier backup is rebuilt wider first, keeping that backup's records, and
// both backups restore their codes.
TEST_F(BackupsTest, LongCodesWidenTheTableKeepingEarlierBackupsAndRestoreWhole) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    const std::string pumpA = "HYDRAULIC-PUMP-ASSEMBLY-A";
    const std::string pumpB = "HYDRAULIC-PUMP-ASSEMBLY-B";
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Products, {{"Product", pumpA}, {"ProductDescription", "Pump A"}});
        AppendRow(module->Products, {{"Product", pumpB}, {"ProductDescription", "Pump B"}});
    }
    // The dataset field stays at its designed 20 bytes while it holds 25-byte codes.
    ASSERT_EQ(module->Products.FieldByName("Product").Size(), 20);
    log.BackupRestore.clear();
    // Backup 2 finds codes wider than the PRODUCT field of backup 1. It rebuilds Products.dbf with
    // a wider field before appending, and logs that it did so.
    ASSERT_EQ(BackupDatasets(*module, *backups), 2);
    EXPECT_TRUE(
        Logged("The backup table Products.dbf was rebuilt with wider text fields for "
               "longer texts of its dataset; the records of earlier backups are kept."));
    EXPECT_FALSE(Logged("of the dataset Products")) << "no code is cut";
    const TIndependentTable read = ReadIndependently(folder + "/Products.dbf");
    ASSERT_GE(read.Fields.size(), 2u);
    EXPECT_EQ(read.Fields[1].Name, "PRODUCT");
    // PRODUCT is the second field, now 25 bytes, the length of either pump code.
    EXPECT_EQ(read.Fields[1].Size, 25);
    std::map<int, std::vector<std::string>> rows = TableRows("Products");
    // The rebuild kept backup 1's two products unchanged.
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"1|P1|Bike|1|pcs|<null>", "3|P3|Frame|2.5|pcs|<null>"}));
    // The product rule stores a missing base quantity as 0.
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{"1|P1|Bike|1|pcs|<null>", "3|P3|Frame|2.5|pcs|<null>",
                                        "4|" + pumpA + "|Pump A|0|<null>|<null>",
                                        "5|" + pumpB + "|Pump B|0|<null>|<null>"}));

    {
        // Pump A is deleted and pump B is renamed to a 20-byte code. Restoring backup 2 must
        // therefore bring both long codes back whole.
        TCalculationInProgressGuard quiet;
        ASSERT_TRUE(module->Products.Locate("Product", TVariant(pumpA)));
        module->Products.Delete();
        ASSERT_TRUE(module->Products.Locate("Product", TVariant(pumpB)));
        module->Products.Edit();
        module->Products.FieldByName("Product").SetAsString("HYDRAULIC-PUMP-ASSEM");
        module->Products.Post();
    }
    // With backup-before-restore off, both restores keep the list at two backups.
    MainWindowSwitches().CheckBoxDoBackupBeforeRestore = false;
    ASSERT_TRUE(backups->Backups.Locate("BACKUPSID", TVariant(2)));
    ASSERT_TRUE(RestoreBackup(*module, *backups));
    EXPECT_EQ(Walk(module->Products, {"ProductsId", "Product"}),
              (std::vector<std::string>{"1|P1", "3|P3", "4|" + pumpA, "5|" + pumpB}));
    // Backup 1 predates the pumps, so restoring it removes both of them.
    ASSERT_TRUE(backups->Backups.Locate("BACKUPSID", TVariant(1)));
    ASSERT_TRUE(RestoreBackup(*module, *backups));
    EXPECT_EQ(Walk(module->Products, {"ProductsId", "Product"}),
              (std::vector<std::string>{"1|P1", "3|P3"}));
}

TEST_F(BackupsTest, WithoutBackupBeforeRestoringNoBackupIsAdded) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    // With the switch off, the restore adds no backup record and logs no "Before proceeding" line.
    MainWindowSwitches().CheckBoxDoBackupBeforeRestore = false;
    ASSERT_TRUE(RestoreBackup(*module, *backups));
    EXPECT_EQ(BackupIds(), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(Logged("Before proceeding"));

    // Without any backup record nothing is restored (restoring identifier 0
    // would empty every dataset).
    backups->Backups.EmptyTable();
    const auto before = Snapshot();
    dialogs.Clear();
    // The restore returns false with one message, and the plant keeps the snapshot taken before.
    EXPECT_FALSE(RestoreBackup(*module, *backups));
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{"There is no backup record to restore from."}));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(BackupsTest, DeletingABackupRemovesExactlyItsRecordsFromAll21Tables) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Stocks, {{"Material", "C9"}, {"Stock", "1"}});
        module->Products.First();
        module->Products.Delete();
    }
    // Backup 2 holds the added stock C9 and lacks the deleted product. Backup 3 also has order O2,
    // so each backup's rows differ.
    ASSERT_EQ(BackupDatasets(*module, *backups), 2);
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Orders, {{"Order", "O2"}});
    }
    ASSERT_EQ(BackupDatasets(*module, *backups), 3);
    // Every table's rows are recorded by backup before the delete, so each group can be compared
    // afterwards.
    std::map<std::string, std::map<int, std::vector<std::string>>> before;
    for (const std::string& name : BackupDatasetListNames()) before[name] = TableRows(name);
    // Backup 2 must have stock rows, otherwise removing them would go unnoticed.
    ASSERT_FALSE(before["Stocks"][2].empty());
    log.BackupRestore.clear();

    ASSERT_TRUE(backups->Backups.Locate("BACKUPSID", TVariant(2)));
    // Deleting the current Backups record removes that backup's rows from every dataset table. It
    // logs the start, one line per table, and the finish.
    backups->Backups.Delete();
    EXPECT_EQ(BackupIds(), (std::vector<std::string>{"1", "3"}));
    for (const std::string& name : BackupDatasetListNames()) {
        SCOPED_TRACE(name);
        std::map<int, std::vector<std::string>> after = TableRows(name);
        EXPECT_EQ(after.count(2), 0u);
        EXPECT_EQ(after[1], before[name][1]);
        EXPECT_EQ(after[3], before[name][3]);
        // Packed: no deleted record stays in the file.
        const TIndependentTable read = ReadIndependently(folder + "/" + name + ".dbf");
        EXPECT_EQ(read.Records.size(), after[1].size() + after[3].size());
    }
    EXPECT_TRUE(
        Logged("Starting cascade delete in backup tables, for the backup record: Id= 2, "
               "backup name = Backup_2_"));
    EXPECT_TRUE(Logged("Deleting corresponding records from dbf table: SingleMRPFooter.dbf"));
    EXPECT_TRUE(Logged("Cascade delete finished at: "));
    // The Backups file lost the record too.
    const TIndependentTable listed = ReadIndependently(folder + "/Backups.dbf");
    // The reader also returns records that are only marked deleted in Backups.dbf. Counting the
    // unmarked ones gives 2, for identifiers 1 and 3.
    int live = 0;
    for (const TIndependentRecord& record : listed.Records) live += record.Deleted ? 0 : 1;
    EXPECT_EQ(live, 2);
}

TEST_F(BackupsTest, ClearBackupsEmptiesBackupsAndEveryTableAndCancelKeepsThem) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    ASSERT_EQ(BackupDatasets(*module, *backups), 2);
    // Only the first question is answered with Cancel, which keeps both backups. The second call's
    // question gets the dialogs' default answer, and under it the clearing goes ahead.
    dialogs.Answers = {TModalResult::Cancel};
    RunClearBackupsCommand();
    EXPECT_EQ(BackupIds().size(), 2u);
    EXPECT_EQ(
        dialogs.Questions(),
        (std::vector<std::string>{"Are you sure that you want to delete all saved backups?"}));
    // This question offers Yes and Cancel, unlike the OK and Cancel of the other commands.
    EXPECT_EQ(dialogs.Events.back().Buttons, mbYes | mbCancel);

    RunClearBackupsCommand();
    EXPECT_TRUE(BackupIds().empty());
    EXPECT_TRUE(ReadIndependently(folder + "/Backups.dbf").Records.empty());
    // Every dataset table is emptied as well as Backups.
    for (const std::string& name : BackupDatasetListNames()) {
        EXPECT_TRUE(ReadIndependently(folder + "/" + name + ".dbf").Records.empty()) << name;
    }
    EXPECT_TRUE(Logged("Deleting records from dbf table: Products.dbf"));
    // Numbers are not handed out again.
    EXPECT_EQ(BackupDatasets(*module, *backups), 3);
}

TEST_F(BackupsTest, DamagedOrMissingTableStopsTheRestoreBeforeAnythingChanges) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Products, {{"Product", "P9"}});
    }
    // The backup before restoring is off, so a refused restore cannot add a backup record.
    MainWindowSwitches().CheckBoxDoBackupBeforeRestore = false;
    const auto before = Snapshot();
    const std::string productsCsv = ReadFile("Products");
    // Each case names a table, a change to its bytes, and a text the error must contain. A null
    // change means the file is deleted.
    const struct {
        const char* Table;
        std::function<void(std::string&)> Damage;
        const char* Reason;
    } cases[] = {
        {"Boms", [](std::string& b) { b.resize(b.size() - 7); },
         "is not a readable dBase level 7 table: the header announces"},
        {"Stocks", [](std::string& b) { b[0] = 0x03; }, "the version byte is 0x03"},
        {"Filters", nullptr, "Filters.dbf does not exist"},
        {"Products", [](std::string& b) { b.replace(68 + 48, 7, "PRODUKT"); },
         "Field not found : \"PRODUCT\""},
    };
    // Each case damages one table and writes its good bytes back at the end, so every case starts
    // from intact tables.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Table);
        const std::string path = folder + "/" + entry.Table + ".dbf";
        const std::string good = ReadWholeFile(path);
        std::string damaged = good;
        if (entry.Damage) {
            entry.Damage(damaged);
            ReplaceFileAtomically(path, damaged);
        } else {
            DeleteFileIfExists(path);
        }
        dialogs.Clear();
        // Every table is read and checked before any dataset changes. The restore returns false
        // with one message that names the table and the reason.
        EXPECT_FALSE(RestoreBackup(*module, *backups));
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        const std::string message = dialogs.Messages()[0];
        EXPECT_TRUE(
            message.starts_with("The backup could not be restored and no dataset was "
                                "changed: the backup table " +
                                std::string(entry.Table) + ".dbf cannot be read. "))
            << message;
        EXPECT_NE(message.find(entry.Reason), std::string::npos) << message;
        // The same message is logged with the prefix "Error: ".
        EXPECT_TRUE(Logged("Error: " + message));
        // The datasets, the Products CSV and the calculation flag are all as they were before the
        // restore.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(ReadFile("Products"), productsCsv);
        EXPECT_FALSE(CalculationInProgress);
        ReplaceFileAtomically(path, good);
    }
    // With every table intact again, the restore succeeds and removes P9, which was added after
    // backup 1.
    EXPECT_TRUE(RestoreBackup(*module, *backups));
    EXPECT_NE(Snapshot(), before);
}

TEST_F(BackupsTest, WithoutTheListOfBackupsNoBackupIsTaken) {
    FillPlant();
    backups->CloseBackups();
    // With Backups closed, no backup is taken and 0 is returned. An error names the closed file,
    // and no dataset table is written.
    EXPECT_EQ(BackupDatasets(*module, *backups), 0);
    EXPECT_TRUE(Logged("Error: The list of backups " + folder +
                       "/Backups.dbf is not open, so no "
                       "backup can be taken"));
    EXPECT_FALSE(Logged("Creating backup for the dataset"));
    EXPECT_FALSE(FileExists(folder + "/Products.dbf"));
    EXPECT_FALSE(CalculationInProgress);
}

TEST_F(BackupsTest, AFailedTableWriteKeepsThatTableAndBacksUpTheOthers) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    const std::string stocks = ReadWholeFile(folder + "/Stocks.dbf");
    // Writes to Stocks.dbf fail while the hook is set. Backup 2 is still numbered 2, and the error
    // is logged.
    SetWriteFaultHook([](const std::string& path) { return path.ends_with("/Stocks.dbf"); });
    log.BackupRestore.clear();
    ASSERT_EQ(BackupDatasets(*module, *backups), 2);
    SetWriteFaultHook(nullptr);
    // Stocks.dbf keeps its bytes from backup 1.
    EXPECT_EQ(ReadWholeFile(folder + "/Stocks.dbf"), stocks);
    EXPECT_TRUE(Logged("Error: Could not write file \"" + folder + "/Stocks.dbf\""));
    // The other tables received backup 2, equal to backup 1 because the plant did not change.
    EXPECT_EQ(TableRows("Products")[2], TableRows("Products")[1]);
    EXPECT_EQ(TableRows("Orders")[2], TableRows("Orders")[1]);
}

}  // namespace
