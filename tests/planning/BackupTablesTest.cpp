// The backup tables' layout as other readers see it, the initial DBF
// export, the data dictionary, the backup steps of start-up and close, and
// the questions and notices of the page's commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BackupFixture.h"
#include "planning/ApplyDataDictionary.h"
#include "planning/BackupCommands.h"
#include "planning/InitialDBFExport.h"
#include "planning/PlanningLifecycle.h"
#include "platform/Error.h"

namespace {

using BackupTablesTest = BackupTest;

// "NAME TYPE SIZE" of every field, as the independent reader sees them.
std::vector<std::string> Layout(const std::string& path) {
    // Builds one "NAME TYPE SIZE" string per field, in the order the independent reader returns
    // them, so each comparison checks field order as well as types and sizes. For example, a
    // character field PRODUCT of 20 bytes gives "PRODUCT C 20".
    std::vector<std::string> fields;
    for (const TIndependentField& field : ReadIndependently(path).Fields) {
        fields.push_back(field.Name + " " + field.Type + " " + std::to_string(field.Size));
    }
    return fields;
}

TEST_F(BackupTablesTest, TablesHaveTheDatasetsFieldsUpperCaseWithTheShorterSizes) {
    FillPlant();
    // BackupDatasets returns the identifier of the backup it adds. On an empty list of backups
    // that identifier is 1.
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    EXPECT_EQ(Layout(folder + "/Backups.dbf"),
              (std::vector<std::string>{"BACKUPNAME C 50", "BACKUPSID + 4", "COMMENT C 100",
                                        "TIMESTAMP @ 8"}));
    EXPECT_EQ(Layout(folder + "/Products.dbf"),
              (std::vector<std::string>{"PRODUCTSID I 4", "PRODUCT C 20", "PRODUCTDESCRIPTION C 50",
                                        "PRODUCTBASEQUANTITY O 8", "PRODUCTUNITS C 10",
                                        "COMMENT C 255", "BACKUPSID I 4"}));
    EXPECT_EQ(Layout(folder + "/Filters.dbf"),
              (std::vector<std::string>{"FILTERSID I 4", "FILTERNAME C 50", "FILTERTEXT C 255",
                                        "FILTERCOMMENT C 100", "BACKUPSID I 4"}));
    EXPECT_EQ(
        Layout(folder + "/ImportFromTables.dbf"),
        (std::vector<std::string>{"IMPORTVARIANTSID I 4", "IMPORTFROMTABLESID I 4",
                                  "SOURCETABLE C 50", "SOURCETABLEPATH C 100",
                                  "SOURCETABLEDELIMITER C 1", "COMMENT C 50", "BACKUPSID I 4"}));
    // Only chosen positions of the summary table are checked. at() throws when the table has fewer
    // fields, so a shorter layout fails the test instead of reading past the end.
    const std::vector<std::string> summary = Layout(folder + "/MultipleMRPComponents.dbf");
    EXPECT_EQ(summary.at(8), "COMPONENTREQUIREDTOTALQUANTITY O 8");
    EXPECT_EQ(summary.at(10), "COMPONENTAVAILABLETOTALQUANTITY O 8");
    EXPECT_EQ(summary.at(5), "ENOUGH L 1");
    // Every table in the backup list must report header version 4. Neither the table header nor
    // any of its fields may carry a production-index flag.
    for (const std::string& name : BackupDatasetListNames()) {
        const TIndependentTable read = ReadIndependently(folder + "/" + name + ".dbf");
        EXPECT_EQ(read.Version, 4) << name;
        EXPECT_EQ(read.ProductionIndexFlag, 0) << name;
        for (const TIndependentField& field : read.Fields) EXPECT_EQ(field.ProductionIndexTag, 0);
    }
    // The backup record: its number in its name, its time stamp today.
    const TIndependentTable listed = ReadIndependently(folder + "/Backups.dbf");
    // One backup gives exactly one record. Its values are the name, the identifier and the
    // comment, which is still unset, so the reader shows it as "<null>", followed by the time
    // stamp.
    ASSERT_EQ(listed.Records.size(), 1u);
    EXPECT_TRUE(listed.Records[0].Values[0].starts_with("Backup_1_"));
    EXPECT_EQ(listed.Records[0].Values[1], "1");
    EXPECT_EQ(listed.Records[0].Values[2], "<null>");
    // Today's local date as YYYY-MM-DD is the prefix the time stamp must start with. The 16-byte
    // buffer holds the ten characters and the terminator.
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    EXPECT_TRUE(listed.Records[0].Values[3].starts_with(today)) << listed.Records[0].Values[3];
}

// Backups is closed and its file deleted first, because the initial export refuses to run while
// Backups.dbf exists. In this export Backups has a 20-byte BACKUPNAME, and the dataset tables
// carry no BACKUPSID field.
TEST_F(BackupTablesTest, InitialExportWritesEveryRecordOnceAndNeverReplacesATable) {
    FillPlant();
    backups->CloseBackups();
    ASSERT_TRUE(DeleteFileIfExists(folder + "/Backups.dbf"));
    InitialDBFExport(*module, *backups);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Layout(folder + "/Backups.dbf"),
              (std::vector<std::string>{"BACKUPNAME C 20", "BACKUPSID + 4", "COMMENT C 100",
                                        "TIMESTAMP @ 8"}));
    EXPECT_EQ(Layout(folder + "/Stocks.dbf"),
              (std::vector<std::string>{"STOCKSID I 4", "MATERIAL C 20", "MATERIALDESCRIPTION C 50",
                                        "STOCK O 8", "STOCKUNITS C 10"}));
    // Every bill line, although Boms shows only its product's lines.
    const TIndependentTable boms = ReadIndependently(folder + "/Boms.dbf");
    EXPECT_EQ(boms.Records.size(), 3u);
    const TIndependentTable stocks = ReadIndependently(folder + "/Stocks.dbf");
    ASSERT_EQ(stocks.Records.size(), 2u);
    // The second stock record is written with identifier 2 and code C2. Its double is kept as
    // typed (-3.25), and its empty texts come back as null.
    EXPECT_EQ(stocks.Records[1].Values,
              (std::vector<std::string>{"2", "C2", "<null>", "-3.25", "<null>"}));

    // The bytes of Stocks.dbf are kept so the failed second export can be shown to have left them
    // untouched.
    const std::string before = ReadWholeFile(folder + "/Stocks.dbf");
    // The first export recreated Backups.dbf, so this call must throw. The unchanged Stocks bytes
    // checked afterwards show that the refusal comes before any table is written.
    try {
        InitialDBFExport(*module, *backups);
        ADD_FAILURE() << "exported over existing tables";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The table " + folder +
                      "/Backups.dbf exists already; the initial export does "
                      "not replace tables, so that no saved backup is lost");
    }
    EXPECT_EQ(ReadWholeFile(folder + "/Stocks.dbf"), before);
    // A dataset whose table exists is reported and the others go on.
    ASSERT_TRUE(DeleteFileIfExists(folder + "/Orders.dbf"));
    dialogs.Clear();
    ExportDatasetToDBF(module->Stocks, folder + "/");
    ExportDatasetToDBF(module->Orders, folder + "/");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(
        dialogs.Messages()[0].starts_with(" I could not export the dataset:Stocks. \r\nThe "
                                          "table "));
    EXPECT_EQ(ReadIndependently(folder + "/Orders.dbf").Records.size(), 1u);
    // Neither export path leaves CalculationInProgress set, including the one that threw.
    EXPECT_FALSE(CalculationInProgress);
}

// The export writes the widths the datasets need now: a code longer than
// its designed 20 bytes whole, the path of 150 bytes whole in its field of
// 1000 (255 in the table); only the 300-byte comment beyond the format's
// 255 is cut, and that is logged.
TEST_F(BackupTablesTest, InitialExportKeepsLongTextsWholeUpToTheFormatsLimit) {
    FillPlant();
    {
        // The append is made inside the guard's scope, as every direct dataset edit in these tests
        // is. The guard ends before the export runs.
        TCalculationInProgressGuard quiet;
        AppendRow(module->Products, {{"Product", "HYDRAULIC-PUMP-ASSEMBLY-A"}});
    }
    backups->CloseBackups();
    ASSERT_TRUE(DeleteFileIfExists(folder + "/Backups.dbf"));
    InitialDBFExport(*module, *backups);
    EXPECT_TRUE(dialogs.Messages().empty());
    // The 25-byte code "HYDRAULIC-PUMP-ASSEMBLY-A" widens PRODUCT from 20 to exactly 25. The table
    // has three records: the two plant products plus this one.
    EXPECT_EQ(Layout(folder + "/Products.dbf"),
              (std::vector<std::string>{"PRODUCTSID I 4", "PRODUCT C 25", "PRODUCTDESCRIPTION C 50",
                                        "PRODUCTBASEQUANTITY O 8", "PRODUCTUNITS C 10",
                                        "COMMENT C 255"}));
    const TIndependentTable products = ReadIndependently(folder + "/Products.dbf");
    ASSERT_EQ(products.Records.size(), 3u);
    EXPECT_EQ(products.Records[2].Values.at(1), "HYDRAULIC-PUMP-ASSEMBLY-A");
    const TIndependentTable paths = ReadIndependently(folder + "/ImportToTables.dbf");
    ASSERT_EQ(paths.Records.size(), 1u);
    // SOURCETABLEPATH is found by name rather than by position. ASSERT_LT stops the test when no
    // field has that name, so the index is never used out of range.
    size_t path = 0;
    while (path < paths.Fields.size() && paths.Fields[path].Name != "SOURCETABLEPATH") ++path;
    ASSERT_LT(path, paths.Fields.size());
    EXPECT_EQ(paths.Fields[path].Size, 255);
    EXPECT_EQ(paths.Records[0].Values.at(path), std::string(150, 'p'));
    const TIndependentTable orders = ReadIndependently(folder + "/Orders.dbf");
    ASSERT_EQ(orders.Records.size(), 1u);
    // Field 6 of Orders holds the comment. Its 300-byte text keeps only its first 255 bytes, and
    // one warning names the dataset, field, record and both sizes.
    EXPECT_EQ(orders.Records[0].Values.at(6), LongComment().substr(0, 255));
    EXPECT_TRUE(
        Logged("Warning: the text of the field Comment of the dataset Orders, record OrdersId=1, "
               "has 300 bytes, more than the 255 bytes of the dBase field COMMENT; only its "
               "first 255 bytes are written."));
    // Products logs no cut, because its long code widened the field instead of being shortened.
    EXPECT_FALSE(Logged("of the dataset Products"));
}

TEST_F(BackupTablesTest, DataDictionaryIsAppliedToEachTableItNamesWithoutWritingIt) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    const std::string dictionary = folder + "/Mervane_Dictionary.fpd";
    // A missing dictionary file is reported in a dialog message and does not throw.
    ApplyDataDictionary(dictionary, folder + "/");
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"The data dictionary file " +
                                                            dictionary + " does not exist."}));

    // The dictionary has three sections. The first two name tables that the backup wrote; the
    // third names a table that has no file.
    std::ofstream(dictionary) << "[Products]\nPRODUCT.DisplayLabel=Code\n[Stocks]\n"
                                 "STOCK.Alignment=Right\n[Missing]\nX.Visible=False\n";
    const std::string products = ReadWholeFile(folder + "/Products.dbf");
    dialogs.Clear();
    // Sections are handled in file order, and each section's message comes before its table is
    // opened. So Missing is announced and then throws, after Products and Stocks were handled.
    try {
        ApplyDataDictionary(dictionary, folder + "/");
        ADD_FAILURE() << "opened a missing table";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Table file " + folder + "/Missing.dbf does not exist");
    }
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{"Applying data dictionary to: Products",
                                        "Applying data dictionary to: Stocks",
                                        "Applying data dictionary to: Missing"}));
    // Applying the dictionary left the bytes of Products.dbf unchanged, so it does not write the
    // tables it opens.
    EXPECT_EQ(ReadWholeFile(folder + "/Products.dbf"), products);
}

TEST_F(BackupTablesTest, CloseTakesABackupOnlyWithBackupOnCloseAndClosesBackups) {
    FillPlant();
    // With backup on close switched off, close only closes Backups. No record is added to it and
    // no dataset table such as Products.dbf is created.
    MainWindowSwitches().CheckBoxSaveBackupsOnClose = false;
    PlanningClose(*module, backups.get());
    EXPECT_FALSE(backups->Backups.Table().Active());
    EXPECT_TRUE(ReadIndependently(folder + "/Backups.dbf").Records.empty());
    EXPECT_FALSE(FileExists(folder + "/Products.dbf"));

    // Backups must be reopened, because the previous close left the table closed.
    backups->OpenBackups();
    MainWindowSwitches().CheckBoxSaveBackupsOnClose = true;
    PlanningClose(*module, backups.get());
    EXPECT_EQ(ReadIndependently(folder + "/Backups.dbf").Records.size(), 1u);
    // The close backup is number 1, and it holds the two plant products.
    EXPECT_EQ(TableRows("Products")[1].size(), 2u);
    EXPECT_TRUE(dialogs.Messages().empty());

    // A Backups file that cannot be packed on close is reported and keeps
    // its contents; the table is closed all the same.
    backups->OpenBackups();
    // Deleting the only record means the close has something to pack. The fault hook then makes
    // that write fail.
    backups->Backups.First();
    backups->Backups.Delete();
    const std::string listed = ReadWholeFile(folder + "/Backups.dbf");
    // The hook fails every write to a path ending in /Backups.dbf. It is reset to nullptr straight
    // after the close so that later steps write normally.
    SetWriteFaultHook([](const std::string& path) { return path.ends_with("/Backups.dbf"); });
    MainWindowSwitches().CheckBoxSaveBackupsOnClose = false;
    // The close still returns true when packing fails. The failure is reported in a single dialog
    // message instead.
    EXPECT_TRUE(PlanningClose(*module, backups.get()));
    SetWriteFaultHook(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(
        dialogs.Messages()[0].starts_with("Error while saving backup file!\r\nCould not "
                                          "write file \"" +
                                          folder + "/Backups.dbf\""))
        << dialogs.Messages()[0];
    EXPECT_FALSE(backups->Backups.Table().Active());
    // The file keeps exactly the bytes it had right after the delete, so the failed pack wrote
    // nothing partial.
    EXPECT_EQ(ReadWholeFile(folder + "/Backups.dbf"), listed);

    // Start-up opens Backups in the data folder (a fresh folder: created).
    const std::string other = folder + "/other";
    // Start-up is pointed at a fresh subfolder. It creates and opens Backups.dbf there and keeps
    // the folder exactly as given, trailing slash included.
    ASSERT_TRUE(ForceDirectories(other));
    TDataModuleDBFBackupTables fresh;
    NewModule();
    PlanningStartUp(*module, other + "/", &fresh);
    EXPECT_TRUE(fresh.Backups.Table().Active());
    EXPECT_TRUE(FileExists(other + "/Backups.dbf"));
    EXPECT_EQ(fresh.BackupFolder(), other + "/");
    // The new module's table is closed so it does not stay open after the test.
    fresh.CloseBackups();
}

TEST_F(BackupTablesTest, CommandsAskTheirQuestionsAndCancelDoesNothing) {
    FillPlant();
    // With every question answered negatively, each command does nothing: no backup, no restore,
    // no log entry and no message. Only the four questions are recorded.
    dialogs.DefaultAffirmative = false;
    EXPECT_EQ(RunBackupDatasetsCommand(), 0);
    RunSaveSessionCommand();
    RunRestoreSessionCommand();
    EXPECT_FALSE(RunRestoreBackupCommand());
    EXPECT_TRUE(BackupIds().empty());
    EXPECT_TRUE(log.BackupRestore.empty());
    EXPECT_TRUE(dialogs.Messages().empty());
    // The question texts are compared character for character, so any change to a command's
    // wording must be made here too.
    EXPECT_EQ(dialogs.Questions(),
              (std::vector<std::string>{
                  "Are you sure you want to backup datasets?",
                  "This action will irreversibly delete previously saved session and save current "
                  "data insetad. You will loose all previously saved data, unless you make "
                  "backup.\r\n Are you sure you want to save current session?",
                  "This action will irreversibly delete current data and you will loose all data "
                  "unless you make backup.\r\n Are you sure you want to load new data from saved "
                  "session?",
                  "Are you sure you want to restore datasets from the currently selected backup "
                  "record?"}));
    // Every one of these questions is a warning offering OK and Cancel.
    for (const TDialogEvent& event : dialogs.Events) {
        EXPECT_EQ(event.Type, TMsgDlgType::Warning);
        EXPECT_EQ(event.Buttons, mbOK | mbCancel);
    }

    dialogs.DefaultAffirmative = true;
    dialogs.Clear();
    // The cancelled run added no backup, so this one is still number 1. The restore announces its
    // own automatic backup before restoring.
    EXPECT_EQ(RunBackupDatasetsCommand(), 1);
    EXPECT_TRUE(RunRestoreBackupCommand());
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{
                  "DataSets of the current session will be saved to persistent backup.\r\nBackup "
                  "record will be automatically created and named, but you can rename it "
                  "afterwards.\r\nPlease, be patient...",
                  "Backup finished!",
                  "I will automatically backup current session and then restore datasets from "
                  "the currently selected backup record.\r\nPlease, be patient...",
                  "Restore finished!"}));
    dialogs.Clear();
    RunSaveSessionCommand();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{
                  "Starting saving session to persistent files, please be patient...",
                  "Session saved to persistent CSV files."}));
}

TEST_F(BackupTablesTest, BackupsRecordsCanBeRenamedAndCommentedInTheirFile) {
    FillPlant();
    ASSERT_EQ(BackupDatasets(*module, *backups), 1);
    TDbfDataSet& records = backups->Backups;
    records.First();
    // The record is put into edit mode and renamed. The 20-character name fits the 50-byte field.
    records.Edit();
    records.FieldByName("BACKUPNAME").SetAsString("Before the big order");
    // A comment longer than the 100 bytes of its field is refused, not cut.
    const std::string before = ReadWholeFile(folder + "/Backups.dbf");
    // A 300-byte comment against the 100-byte field makes Post throw. The file bytes are
    // unchanged, so the refusal comes before any write.
    records.FieldByName("COMMENT").SetAsString(LongComment());
    try {
        records.Post();
        ADD_FAILURE() << "a 300-byte comment was posted";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The text entered in the field \"COMMENT\" is 300 bytes long, but the field "
                  "holds at most 100 bytes. Please, shorten it.");
    }
    EXPECT_EQ(ReadWholeFile(folder + "/Backups.dbf"), before);
    // The record is still being edited after the refused Post and keeps the new name. A comment of
    // exactly 100 bytes then posts.
    records.FieldByName("COMMENT").SetAsString(LongComment().substr(0, 100));
    records.Post();
    const TIndependentTable listed = ReadIndependently(folder + "/Backups.dbf");
    ASSERT_EQ(listed.Records.size(), 1u);
    EXPECT_EQ(listed.Records[0].Values[0], "Before the big order");
    EXPECT_EQ(listed.Records[0].Values[2], LongComment().substr(0, 100));
    // A new module reads the renamed record back.
    backups->CloseBackups();
    // A new module must be given the folder before OpenBackups, because opening reads Backups.dbf
    // from that folder.
    TDataModuleDBFBackupTables reopened;
    reopened.SetBackupFolder(folder + "/");
    reopened.OpenBackups();
    EXPECT_EQ(reopened.Backups.FieldByName("BACKUPNAME").AsString(), "Before the big order");
    // The renamed record keeps its identifier 1.
    EXPECT_EQ(reopened.Backups.FieldByName("BACKUPSID").AsInteger(), 1);
}

}  // namespace
