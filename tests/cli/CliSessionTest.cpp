// mervane-cli's start-up and close around a command: the `session` command
// on an empty folder (first run) and again on the tables it saved.

#include <sstream>

#include "CliFixture.h"
#include "cli/ConsoleDialogs.h"
#include "platform/FileSystem.h"

namespace {

using CliSessionTest = CliFolderTest;

TEST_F(CliSessionTest, FirstRunThenRestoreOfTheSavedSession) {
    // A new folder: no message, one log line naming the tables created.
    ASSERT_EQ(Run({"--data", folder, "session"}), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(Count(out, "could not be loaded"), 0);
    EXPECT_EQ(Count(out,
                    "Tables created empty, as their files did not exist yet: Products, Boms, "
                    "Stocks, Orders, MultipleMRPProducts, "),
              1);
    // Saved on the way out, and again by the backup that "Backup on close"
    // (checked on a first run) takes; the start-up created Backups.dbf.
    EXPECT_EQ(Count(out, "Saving session to persistent CSV files, started at: "), 2);
    EXPECT_EQ(Count(out, "New backup record appended. Backup ID: 1, backup name: Backup_1_"), 1);
    EXPECT_EQ(ReadWholeFile(folder + "/Orders.csv"),
              "OrdersId;Order;Product;ProductDescription;ProductTargetQuantity;ProductUnits;"
              "Comment\r\n");
    for (const char* table : {"Products", "Boms", "PurchaseList", "ImportToFields"}) {
        EXPECT_TRUE(FileExists(folder + "/" + table + ".csv")) << table;
        EXPECT_TRUE(FileExists(folder + "/" + table + ".dbf")) << table;
    }
    EXPECT_TRUE(FileExists(folder + "/Backups.dbf"));

    // A table file that does not read stops the command before it runs and
    // is kept as it is.
    const std::string boms = "Product;Component\r\n\"P\";\"C\"\r\n";
    ReplaceFileAtomically(folder + "/Boms.csv", boms);
    ASSERT_EQ(Run({"--data=" + folder, "session"}), 1) << err;
    EXPECT_EQ(Count(out, "successfully restored."), 17);
    EXPECT_EQ(Count(out, "Tables created empty"), 0);
    EXPECT_EQ(Count(out,
                    "Dataset: Boms could not be loaded from CSV table, so it is just "
                    "opened empty."),
              1);
    EXPECT_EQ(Count(out, "Saving session"), 0);
    EXPECT_EQ(Count(err, "Table file " + folder +
                             "/Boms.csv, line 1, column 2: found "
                             "\"Component\"; expected \"BomsId\"."),
              1);
    EXPECT_EQ(Count(err,
                    "Error: The command was not run, as table files of the data folder "
                    "could not be read (see above); they are kept as they are."),
              1);
    EXPECT_EQ(ReadWholeFile(folder + "/Boms.csv"), boms);
    EXPECT_EQ(Count(out, "New backup record appended."), 0) << "no close, no backup";
}

// A planner who brings only the master tables gets the others created, with
// one line and no message.
TEST_F(CliSessionTest, FirstRunWithOnlyTheMasterTables) {
    ReplaceFileAtomically(folder + "/Products.csv",
                          "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;"
                          "Comment\r\n1;\"P\";\"\";1;\"\";\"\"\r\n");
    ReplaceFileAtomically(folder + "/Boms.csv",
                          "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;"
                          "ComponentUnits;Comment\r\n\"P\";1;\"C\";\"\";2;\"\";\"\"\r\n");
    ASSERT_EQ(Run({"--data", folder, "single", "P"}), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(Count(out, "successfully restored."), 2);
    EXPECT_EQ(Count(out,
                    "Tables created empty, as their files did not exist yet: Stocks, Orders, "
                    "MultipleMRPProducts, "),
              1);
    EXPECT_TRUE(ReadWholeFile(folder + "/Stocks.csv").starts_with("StocksId;Material;"));
}

TEST_F(CliSessionTest, MissingDataFolderFailsWithoutWritingAnything) {
    const std::string missing = folder + "/no-such-folder";
    EXPECT_EQ(Run({"--data", missing, "session"}), 1);
    EXPECT_NE(err.find("Error: The data folder does not exist: " + missing), std::string::npos);
    EXPECT_FALSE(DirectoryExists(missing));
}

TEST(ConsoleDialogsTest, QuestionsAreAnsweredAsToldAndPrinted) {
    std::ostringstream err;
    TConsoleDialogs yes(err, true);
    TConsoleDialogs no(err, false);
    EXPECT_EQ(yes.MessageDlg("Go?", TMsgDlgType::Warning, mbOK | mbCancel), TModalResult::OK);
    EXPECT_EQ(no.MessageDlg("Delete?", TMsgDlgType::Confirmation, mbYes | mbCancel),
              TModalResult::Cancel);
    EXPECT_EQ(no.MessageDlg("One record?", TMsgDlgType::Confirmation, mbYes | mbNo),
              TModalResult::No);
    std::string value = "kept";
    EXPECT_FALSE(yes.InputQuery("Name", "New name:", value));
    EXPECT_EQ(value, "kept");
    yes.ShowMessage("Finished!");
    EXPECT_EQ(err.str(),
              "Go?\n(answered: OK)\nDelete?\n(answered: Cancel)\nOne record?\n(answered: "
              "No)\nName: New name:\n(cancelled)\nFinished!\n");
}

TEST_F(CliSessionTest, SessionTakesNoArguments) {
    EXPECT_EQ(Run({"--data", folder, "session", "extra"}), 2);
    EXPECT_NE(err.find("session takes no arguments"), std::string::npos);
}

}  // namespace
