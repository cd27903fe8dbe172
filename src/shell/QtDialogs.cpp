/*
 * Implements the dialog calls with Qt message and input boxes parented to the active window.
 * Message texts have CRLF turned into LF, and the title is the application display name, or
 * "Mervane" when that is empty. The kButtons table maps each button flag to a Qt standard button
 * and back to a modal result.
 */
#include "shell/QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "shell/QtText.h"

namespace {

QString MessageText(const std::string& text) {
    QString result = ToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

QString Title() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Mervane") : name;
}

struct TButtonMap {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    TModalResult Result;
};

constexpr TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, TModalResult::Yes},
    {mbNo, QMessageBox::No, TModalResult::No},
    {mbOK, QMessageBox::Ok, TModalResult::OK},
    {mbCancel, QMessageBox::Cancel, TModalResult::Cancel},
    {mbAbort, QMessageBox::Abort, TModalResult::Abort},
    {mbRetry, QMessageBox::Retry, TModalResult::Retry},
    {mbIgnore, QMessageBox::Ignore, TModalResult::Ignore},
};

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::Warning:
            return QMessageBox::Warning;
        case TMsgDlgType::Error:
            return QMessageBox::Critical;
        case TMsgDlgType::Information:
            return QMessageBox::Information;
        case TMsgDlgType::Confirmation:
            return QMessageBox::Question;
        case TMsgDlgType::Custom:
            break;
    }
    // Custom, and any value not listed, gets no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void TQtDialogs::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, Title(), MessageText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

TModalResult TQtDialogs::MessageDlg(const std::string& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons) {
    QMessageBox::StandardButtons standard;
    for (const TButtonMap& entry : kButtons) {
        if (buttons & entry.Button) standard |= entry.Standard;
    }
    // An empty button set still shows an OK button, so the box has at least one button.
    if (standard == QMessageBox::NoButton) standard = QMessageBox::Ok;
    QMessageBox box(IconOf(type), Title(), MessageText(text), standard,
                    QApplication::activeWindow());
    const int pressed = box.exec();
    // exec returns the pressed standard button. Example: with mbYes and mbNo offered, pressing No
    // returns QMessageBox::No and this loop yields TModalResult::No.
    for (const TButtonMap& entry : kButtons) {
        if (pressed == entry.Standard) return entry.Result;
    }
    // When exec's result matches no entry, the result is Cancel if offered, else No if offered,
    // else Cancel.
    if (buttons & mbCancel) return TModalResult::Cancel;
    if (buttons & mbNo) return TModalResult::No;
    return TModalResult::Cancel;
}

bool TQtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), ToQString(caption), ToQString(prompt),
                              QLineEdit::Normal, ToQString(value), &accepted);
    // On cancel, value keeps the text it came in with; the input box also starts with that text.
    if (!accepted) return false;
    value = ToStdString(text);
    return true;
}
