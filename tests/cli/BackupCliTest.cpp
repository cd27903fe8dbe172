// mervane-cli's backup commands on a small data folder: take, list, restore,
// delete and clear backups, and the page's session commands.

#include <gtest/gtest.h>

#include "CliFixture.h"
#include "platform/FileSystem.h"
#include "platform/MainWindowSwitches.h"

namespace {

class BackupCliTest : public CliFolderTest {
  protected:
    void SetUp() override {
        CliFolderTest::SetUp();
        // No layout file is read here, so the process-wide switches hold:
        // closing takes no backup of its own in these runs.
        MainWindowSwitches() = TMainWindowSwitches();
        MainWindowSwitches().CheckBoxSaveBackupsOnClose = false;
        ReplaceFileAtomically(
            folder + "/Products.csv",
            "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n"
            "1;\"P1\";\"Pump\";2;\"pcs\";\"\"\r\n4;\"P4\";\"Motor\";1;\"pcs\";\"\"\r\n");
    }
    void TearDown() override {
        MainWindowSwitches() = TMainWindowSwitches();
        CliFolderTest::TearDown();
    }

    // The table that `backups` printed between the start-up's and the
    // close's log lines.
    std::string Listed() const {
        const size_t start = out.find("BACKUPSID;BACKUPNAME;TIMESTAMP;COMMENT\n");
        const size_t end = out.find("Saving session to persistent CSV files");
        if (start == std::string::npos || end == std::string::npos || end < start) return "?";
        return out.substr(start, end - start);
    }
};

TEST_F(BackupCliTest, BackupListRestoreDeleteAndClear) {
    ASSERT_EQ(Run({"--data", folder, "backup", "--comment", "before the change"}), 0) << err;
    EXPECT_EQ(Count(out, "New backup record appended. Backup ID: 1, backup name: Backup_1_"), 1);
    EXPECT_EQ(Count(err, "Are you sure you want to backup datasets?"), 1);
    EXPECT_EQ(Count(err, "Backup finished!"), 1);
    const std::string saved = ReadWholeFile(folder + "/Products.csv");

    ReplaceFileAtomically(folder + "/Products.csv",
                          "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;"
                          "Comment\r\n7;\"X\";\"\";1;\"\";\"\"\r\n");
    ASSERT_EQ(Run({"--data", folder, "backups"}), 0) << err;
    EXPECT_TRUE(Listed().starts_with("BACKUPSID;BACKUPNAME;TIMESTAMP;COMMENT\n1;\"Backup_1_"))
        << out;
    EXPECT_EQ(Count(Listed(), ";\"before the change\"\n"), 1) << out;

    // "Backup before restoring" (checked) keeps the changed data as backup 2.
    ASSERT_EQ(Run({"--data", folder, "restore-backup", "1"}), 0) << err;
    EXPECT_EQ(Count(err, "Restore finished!"), 1);
    EXPECT_EQ(Count(out, "Restoring backup from the backup record: Id= 1, backup name = Backup_1_"),
              1);
    EXPECT_EQ(ReadWholeFile(folder + "/Products.csv"), saved);
    ASSERT_EQ(Run({"--data", folder, "backups"}), 0);
    EXPECT_EQ(Count(Listed(), "\n1;\"Backup_1_"), 1);
    EXPECT_EQ(Count(Listed(), "\n2;\"Backup_2_"), 1);

    ASSERT_EQ(Run({"--data", folder, "delete-backup", "2"}), 0) << err;
    EXPECT_EQ(Count(err, "Delete record?"), 1);
    EXPECT_EQ(Count(out, "Starting cascade delete in backup tables, for the backup record: Id= 2"),
              1);
    ASSERT_EQ(Run({"--data", folder, "backups"}), 0);
    EXPECT_EQ(Count(Listed(), "\n2;"), 0);
    EXPECT_EQ(Count(Listed(), "\n1;"), 1);

    EXPECT_EQ(Run({"--data", folder, "restore-backup", "9"}), 1);
    EXPECT_EQ(Count(err, "Error: There is no backup with the identifier 9"), 1);
    EXPECT_EQ(Run({"--data", folder, "restore-backup", "one"}), 2);
    EXPECT_EQ(Run({"--data", folder, "--answer", "no", "delete-backup", "1"}), 0);
    ASSERT_EQ(Run({"--data", folder, "backups"}), 0);
    EXPECT_EQ(Count(Listed(), "\n1;"), 1) << "a cancelled delete keeps the backup";

    ASSERT_EQ(Run({"--data", folder, "clear-backups"}), 0) << err;
    ASSERT_EQ(Run({"--data", folder, "backups"}), 0);
    EXPECT_EQ(Listed(), "BACKUPSID;BACKUPNAME;TIMESTAMP;COMMENT\n");

    // The tables exist: the initial export replaces none of them.
    EXPECT_EQ(Run({"--data", folder, "initial-dbf-export"}), 1);
    EXPECT_EQ(Count(err, "Backups.dbf exists already"), 1);
}

// Codes longer than the designed 20 bytes (the load widens Product to 25)
// are backed up whole, also into a table an earlier backup wrote with the
// designed width, and both backups restore as they were taken.
TEST_F(BackupCliTest, LongCodesAreBackedUpWholeAndEarlierBackupsStayRestorable) {
    ASSERT_EQ(Run({"--data", folder, "backup"}), 0) << err;
    const std::string shortCodes = ReadWholeFile(folder + "/Products.csv");
    const std::string longCodes =
        "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n"
        "1;\"HYDRAULIC-PUMP-ASSEMBLY-A\";\"Pump A\";1;\"pcs\";\"\"\r\n"
        "2;\"HYDRAULIC-PUMP-ASSEMBLY-B\";\"Pump B\";1;\"pcs\";\"\"\r\n";
    ReplaceFileAtomically(folder + "/Products.csv", longCodes);
    ASSERT_EQ(Run({"--data", folder, "backup"}), 0) << err;
    EXPECT_EQ(Count(out, "The backup table Products.dbf was rebuilt with wider text fields"), 1);
    EXPECT_EQ(Count(out, "Warning:"), 0) << out;
    EXPECT_EQ(ReadWholeFile(folder + "/Products.csv"), longCodes);

    ReplaceFileAtomically(folder + "/Products.csv",
                          "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;"
                          "Comment\r\n1;\"HYDRAULIC-PUMP-ASSEM\";\"Pump A\";1;\"pcs\";\"\"\r\n");
    ASSERT_EQ(Run({"--data", folder, "restore-backup", "2"}), 0) << err;
    EXPECT_EQ(ReadWholeFile(folder + "/Products.csv"), longCodes);
    ASSERT_EQ(Run({"--data", folder, "restore-backup", "1"}), 0) << err;
    EXPECT_EQ(ReadWholeFile(folder + "/Products.csv"), shortCodes);
    EXPECT_EQ(Count(shortCodes, "\"P4\";\"Motor\""), 1);
    // Each restore took a backup first: 3 of the changed data, 4 of the
    // long codes restored from 2.
    ASSERT_EQ(Run({"--data", folder, "restore-backup", "4"}), 0) << err;
    EXPECT_EQ(ReadWholeFile(folder + "/Products.csv"), longCodes);
}

TEST_F(BackupCliTest, ACommentLongerThanItsFieldIsRefusedBeforeAnyBackup) {
    EXPECT_EQ(Run({"--data", folder, "backup", "--comment", std::string(101, 'c')}), 1);
    EXPECT_EQ(Count(err,
                    "The text entered in the field \"COMMENT\" is 101 bytes long, but the "
                    "field holds at most 100 bytes. Please, shorten it."),
              1)
        << err;
    EXPECT_EQ(Count(err, "Are you sure you want to backup datasets?"), 0);
    ASSERT_EQ(Run({"--data", folder, "backup", "--comment", std::string(100, 'c')}), 0) << err;
    ASSERT_EQ(Run({"--data", folder, "backups"}), 0);
    EXPECT_EQ(Count(Listed(), "\n1;\"Backup_1_"), 1) << out;
    EXPECT_EQ(Count(Listed(), ";\"" + std::string(100, 'c') + "\"\n"), 1) << out;
    EXPECT_EQ(Count(Listed(), "\n2;"), 0) << "the refused command took no backup";
}

TEST_F(BackupCliTest, SessionCommandsAskFirst) {
    ASSERT_EQ(Run({"--data", folder, "--answer", "no", "save-session"}), 0);
    EXPECT_EQ(Count(err, "Are you sure you want to save current session?"), 1);
    EXPECT_EQ(Count(err, "Session saved to persistent CSV files."), 0);
    ASSERT_EQ(Run({"--data", folder, "save-session"}), 0);
    EXPECT_EQ(Count(err, "Session saved to persistent CSV files."), 1);
    ASSERT_EQ(Run({"--data", folder, "restore-session"}), 0);
    EXPECT_EQ(Count(err, "Are you sure you want to load new data from saved session?"), 1);
    // Start-up and the command: the session is read twice.
    EXPECT_EQ(Count(out, "Loading dataset from previosuly stored CSV tables, started at: "), 2);
    EXPECT_EQ(Run({"--data", folder, "save-session", "now"}), 2);
}

}  // namespace
