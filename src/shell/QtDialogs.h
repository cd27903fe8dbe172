#pragma once
// The window's implementation of the user-dialog interface: Qt message
// boxes and an input box, modal over the active window. Texts are UTF-8;
// the "\r\n" line breaks of the program's messages become plain line breaks.

#include "platform/Dialogs.h"

class TQtDialogs : public IDialogs {
  public:
    void ShowMessage(const std::string& text) override;
    // Warning, error, information and confirmation types give the matching
    // icon; the buttons are those asked for. Closing the box without a
    // button answers Cancel (or No when there is no Cancel).
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
};
