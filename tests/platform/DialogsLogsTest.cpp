/*
 * Checks that dialogs and log lines go to whichever test double a scope object has installed. The
 * scripted dialogs answer from queued answers in order and, once the queue is empty, fall back to
 * a default answer set by DefaultAffirmative; they record questions and plain messages in separate
 * lists. Log appends reach the recording sink only while its scope is alive, and clearing a log
 * empties the record for that kind.
 */
#include <gtest/gtest.h>

#include "platform/Logs.h"
#include "platform/RecordingLogSink.h"
#include "platform/ScriptedDialogs.h"

namespace {

TEST(ScriptedDialogsTest, AnswersFromScriptThenDefault) {
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    dialogs.Answers = {TModalResult::Cancel};
    // A nullopt entry plays a cancelled input box.
    dialogs.InputAnswers = {std::string("12"), std::nullopt};

    EXPECT_EQ(Dialogs().MessageDlg("Start?", TMsgDlgType::Warning, mbOK | mbCancel),
              TModalResult::Cancel);
    // The answer queue is now empty, so the affirmative default gives OK.
    EXPECT_EQ(Dialogs().MessageDlg("Again?", TMsgDlgType::Warning, mbOK | mbCancel),
              TModalResult::OK);
    dialogs.DefaultAffirmative = false;
    // With the default switched to negative, a Yes/No question gets No.
    EXPECT_EQ(Dialogs().MessageDlg("Delete?", TMsgDlgType::Confirmation, mbYes | mbNo),
              TModalResult::No);
    Dialogs().ShowMessage("Finished!");

    std::string value = "old";
    EXPECT_TRUE(Dialogs().InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "12");
    // A cancelled input returns false and leaves the value as it was.
    EXPECT_FALSE(Dialogs().InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "12");
    // With both input answers used, the query fails rather than repeating one.
    EXPECT_FALSE(Dialogs().InputQuery("Caption", "Prompt", value));

    EXPECT_EQ(dialogs.Questions(), (std::vector<std::string>{"Start?", "Again?", "Delete?"}));
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Finished!"}));
}

TEST(LogsTest, LinesReachTheInstalledSinkOnly) {
    // No sink is installed yet, so this line goes nowhere.
    AppendToMRPLog("dropped");
    TRecordingLogSink sink;
    {
        TLogSinkScope scope(sink);
        AppendToMRPLog("a");
        AppendToBackupLog("b");
        AppendToImportLog("c");
        AppendToMRPLog("d");
        // Clearing removes "b", which was already recorded under BackupRestore.
        ClearLog(TLogKind::BackupRestore);
    }
    AppendToMRPLog("after");
    EXPECT_EQ(sink.MRP, (std::vector<std::string>{"a", "d"}));
    EXPECT_TRUE(sink.BackupRestore.empty());
    EXPECT_EQ(sink.DataImport, (std::vector<std::string>{"c"}));
}

}  // namespace
