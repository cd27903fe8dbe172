#pragma once
// The user-dialog interface. The core asks questions and shows messages only
// through it: the window implements it with message boxes, the command-line
// front end with fixed answers, tests with TScriptedDialogs.

#include <cstdint>
#include <string>

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum TMsgDlgBtn : uint32_t {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using TMsgDlgButtons = uint32_t;

enum class TModalResult { None, OK, Cancel, Abort, Retry, Ignore, Yes, No };

class IDialogs {
  public:
    virtual ~IDialogs() = default;
    // Information box with one OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Question box of a type with a set of buttons; returns the button pressed.
    virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons) = 0;
    // Input box. Returns true and sets value when confirmed; false when
    // cancelled (value is left as it was).
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
};

// The dialogs in use. Never null: until set, a silent implementation answers
// OK/Yes to every question and cancels input boxes.
IDialogs& Dialogs();
// Installs the implementation (not owned); nullptr restores the silent one.
void SetDialogs(IDialogs* dialogs);

// Installs an implementation for the lifetime of the object.
class TDialogsScope {
  public:
    explicit TDialogsScope(IDialogs& dialogs);
    ~TDialogsScope();
    TDialogsScope(const TDialogsScope&) = delete;
    TDialogsScope& operator=(const TDialogsScope&) = delete;

  private:
    IDialogs* saved_;
};

// "Yes"/"OK"-like answer of a question: the operation runs unless Cancel (or
// No) was pressed.
inline bool IsAffirmative(TModalResult result) {
    return result == TModalResult::OK || result == TModalResult::Yes;
}
