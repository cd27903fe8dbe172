// What an interrupted run leaves in a data folder and how the next start
// reports it: the calculation marker and the temporary files of replaces.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestFolder.h"
#include "planning/InterruptedWork.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/RecordingLogSink.h"
#include "platform/ScriptedDialogs.h"

namespace {

class InterruptedWorkTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return temporary.File(name); }
    std::string Marker() const { return Path("MervaneCalculationUnfinished.txt"); }

    TTestFolder temporary{"interrupted"};
    std::string folder = temporary.Path() + "/";
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope{dialogs};
    TRecordingLogSink log;
    TLogSinkScope logScope{log};
};

TEST_F(InterruptedWorkTest, TheMarkerStaysOnlyWhenAResultTableWasWritten) {
    const std::vector<std::string> results = {Path("A.csv"), Path("B.csv")};
    {
        TCalculationMarker marker(folder, results);
        EXPECT_EQ(ReadWholeFile(Marker()),
                  "A calculation was started on this data folder and has not finished: the last "
                  "calculation did not finish; its results are incomplete: run it again.\r\n");
        ReplaceFileAtomically(results[1], "new");
        marker.Finish();
        EXPECT_FALSE(PathExists(Marker()));
    }
    EXPECT_FALSE(PathExists(Marker()));
    // Ended by an error before writing any result table: nothing to report.
    { TCalculationMarker marker(folder, results); }
    EXPECT_FALSE(PathExists(Marker()));
    // Ended by an error after writing one: the marker stays.
    {
        TCalculationMarker marker(folder, results);
        ReplaceFileAtomically(results[0], "half");
    }
    EXPECT_TRUE(PathExists(Marker()));
    // A marker that cannot be written stops the run before it starts.
    std::filesystem::remove(Marker());
    SetWriteFaultHook([](const std::string& path) { return path.ends_with(".txt"); });
    EXPECT_ANY_THROW(TCalculationMarker(folder, results));
    SetWriteFaultHook(nullptr);
    EXPECT_FALSE(PathExists(Marker()));
}

// The renames of the saves made while the marker stands are made durable
// by one folder flush, while the marker is still there (so a crash before
// it leaves the marker), also when the run stops with an error.
TEST_F(InterruptedWorkTest, SavesUnderTheMarkerShareOneFolderFlushBeforeItGoes) {
    const std::vector<std::string> results = {Path("A.csv"), Path("B.csv")};
    std::vector<bool> markerAtFlush;
    SetFolderSyncObserver(
        [&](const std::string&) { markerAtFlush.push_back(PathExists(Marker())); });
    {
        TCalculationMarker marker(folder, results);
        EXPECT_EQ(markerAtFlush, std::vector<bool>{true});  // the marker's own rename
        ReplaceFileAtomically(results[0], "a");
        ReplaceFileAtomically(results[1], "b");
        ReplaceFileAtomically(results[0], "a again");
        EXPECT_EQ(markerAtFlush.size(), 1u);
        marker.Finish();
        EXPECT_EQ(markerAtFlush, (std::vector<bool>{true, true}));
    }
    EXPECT_EQ(markerAtFlush.size(), 2u);
    // Stopped by an error after a save: flushed as the run ends; the marker stays.
    markerAtFlush.clear();
    {
        TCalculationMarker marker(folder, results);
        ReplaceFileAtomically(results[1], "half");
        EXPECT_EQ(markerAtFlush.size(), 1u);
    }
    EXPECT_EQ(markerAtFlush, (std::vector<bool>{true, true}));
    // After the marker, each replace flushes its folder again at once.
    markerAtFlush.clear();
    ReplaceFileAtomically(results[0], "later");
    EXPECT_EQ(markerAtFlush.size(), 1u);
    SetFolderSyncObserver(nullptr);
}

TEST_F(InterruptedWorkTest, TheStartRemovesTemporaryFilesAndReportsTheMarker) {
    ReplaceFileAtomically(Path("Boms.csv"), "kept");
    ReplaceFileAtomically(Path("Boms.csv.tmp4711-123456789"), "half a table");
    ReplaceFileAtomically(Path("Stocks.csv.tmp12-0"), "");
    ReplaceFileAtomically(Path("notes.tmp"), "kept");
    ReplaceFileAtomically(Path("Boms.csv.tmp4711-12x"), "kept");
    ReportInterruptedWork(folder);
    EXPECT_FALSE(PathExists(Path("Boms.csv.tmp4711-123456789")));
    EXPECT_FALSE(PathExists(Path("Stocks.csv.tmp12-0")));
    for (const char* kept : {"Boms.csv", "notes.tmp", "Boms.csv.tmp4711-12x"})
        EXPECT_TRUE(PathExists(Path(kept))) << kept;
    ASSERT_EQ(log.BackupRestore.size(), 1u);
    const std::string& line = log.BackupRestore[0];
    EXPECT_TRUE(line.starts_with("Temporary files of interrupted saves removed: ")) << line;
    EXPECT_NE(line.find("Boms.csv.tmp4711-123456789"), std::string::npos);
    EXPECT_NE(line.find("Stocks.csv.tmp12-0"), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty());

    // The marker of a run that did not finish: one box, one log line; it
    // stays until a calculation finishes.
    log.BackupRestore.clear();
    {
        TCalculationMarker marker(folder, {Path("Boms.csv")});
        ReplaceFileAtomically(Path("Boms.csv"), "x");
    }
    ReportInterruptedWork(folder);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "the last calculation did not finish; its results are incomplete: run it again"});
    EXPECT_EQ(log.BackupRestore,
              std::vector<std::string>{"Warning: the last calculation did not finish; its "
                                       "results are incomplete: run it again."});
    EXPECT_TRUE(PathExists(Marker()));
}

}  // namespace
