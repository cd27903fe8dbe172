#pragma once
// The dialogs and the logs of mervane-cli: information boxes and questions
// are printed to the error stream, questions are answered as --answer says
// (yes: OK or Yes; no: Cancel or No), input boxes are cancelled; log lines
// are printed to the output stream.

#include <iosfwd>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Logs.h"

class TConsoleDialogs : public IDialogs {
  public:
    TConsoleDialogs(std::ostream& err, bool answerYes) : err_(err), answerYes_(answerYes) {}

    // Prints the text and a line break.
    void ShowMessage(const std::string& text) override;
    // Prints the question and the answer given, "(answered: Yes)" and so on.
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override;
    // Prints the prompt and "(cancelled)"; returns false.
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;

  private:
    std::ostream& err_;
    bool answerYes_;
};

// Prints every line of every log; clearing a log prints nothing.
class TConsoleLogSink : public ILogSink {
  public:
    explicit TConsoleLogSink(std::ostream& out) : out_(out) {}
    void AppendLine(TLogKind kind, const std::string& line) override;
    void ClearLog(TLogKind) override {}

  private:
    std::ostream& out_;
};
