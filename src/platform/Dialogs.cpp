#include "platform/Dialogs.h"

namespace {

// Answers every question affirmatively and cancels input boxes, showing
// nothing: the dialogs of a run without any user.
class TSilentDialogs : public IDialogs {
  public:
    void ShowMessage(const std::string&) override {}
    TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons buttons) override {
        if (buttons & mbOK) return TModalResult::OK;
        if (buttons & mbYes) return TModalResult::Yes;
        return TModalResult::Cancel;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

TSilentDialogs silentDialogs;
IDialogs* currentDialogs = &silentDialogs;

}  // namespace

IDialogs& Dialogs() { return *currentDialogs; }

void SetDialogs(IDialogs* dialogs) {
    currentDialogs = dialogs != nullptr ? dialogs : &silentDialogs;
}

TDialogsScope::TDialogsScope(IDialogs& dialogs) : saved_(&Dialogs()) { SetDialogs(&dialogs); }

TDialogsScope::~TDialogsScope() { SetDialogs(saved_); }
