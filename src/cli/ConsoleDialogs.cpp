/*
 * Answers the program's dialog calls on the console: messages and questions go to the error
 * stream, each question is answered at once, and log lines go to the output stream.
 */
#include "cli/ConsoleDialogs.h"

#include <ostream>

#include "platform/ScriptedDialogs.h"

namespace {

const char* ResultName(TModalResult result) {
    switch (result) {
        case TModalResult::OK:
            return "OK";
        case TModalResult::Cancel:
            return "Cancel";
        case TModalResult::Abort:
            return "Abort";
        case TModalResult::Retry:
            return "Retry";
        case TModalResult::Ignore:
            return "Ignore";
        case TModalResult::Yes:
            return "Yes";
        case TModalResult::No:
            return "No";
        case TModalResult::None:
            break;
    }
    return "None";
}

}  // namespace

void TConsoleDialogs::ShowMessage(const std::string& text) { err_ << text << "\n"; }

TModalResult TConsoleDialogs::MessageDlg(const std::string& text, TMsgDlgType,
                                         TMsgDlgButtons buttons) {
    // DefaultAnswer picks the answer from the offered buttons and the --answer setting; the same
    // value is printed and returned.
    const TModalResult answer = DefaultAnswer(buttons, answerYes_);
    err_ << text << "\n(answered: " << ResultName(answer) << ")\n";
    return answer;
}

bool TConsoleDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                 std::string&) {
    err_ << caption << ": " << prompt << "\n(cancelled)\n";
    return false;
}

void TConsoleLogSink::AppendLine(TLogKind, const std::string& line) {
    out_ << line << "\n";
    // Flushing each line shows the log output while the command is still running.
    out_.flush();
}
