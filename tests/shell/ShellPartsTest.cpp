// Float display formats and the Qt dialogs.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ShellTests.h"
#include "platform/FloatFormat.h"
#include "shell/QtDialogs.h"

// Each row gives a pattern, a value, the decimal separator and the exact text expected. The
// thousands separator is derived from the decimal one in the test below.
void TShellPartsTest::FormatFloatPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("point");  // decimal separator
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty pattern is the general format") << "" << 1.0 / 3 << "."
                                                         << "0.333333333333333";
    QTest::newRow("two fixed decimals") << "0.00" << 1.5 << "."
                                        << "1.50";
    // 2.675 is stored as a double slightly below 2.675 (2.67499999...), so the expected 2.68 pins
    // rounding that does not follow the raw binary digits.
    QTest::newRow("rounding") << "0.00" << 2.675 << "."
                              << "2.68";
    QTest::newRow("optional decimals") << "0.##" << 1.5 << "."
                                       << "1.5";
    QTest::newRow("optional decimals of a whole number") << "0.##" << 3.0 << "."
                                                         << "3";
    QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "."
                               << "1,234,567.89";
    QTest::newRow("thousands with comma decimals") << "#,##0.00" << 1234.5 << ","
                                                   << "1.234,50";
    QTest::newRow("negative") << "0.0" << -2.25 << "."
                              << "-2.3";
    // -0.01 rounds to 0.0 at one decimal, and the sign must be dropped rather than printing -0.0.
    QTest::newRow("negative rounding to zero has no sign") << "0.0" << -0.01 << "."
                                                           << "0.0";
    // Sections are split at ';': the first is for positive values, the second for negatives
    // (printed without their minus), and the third for zero.
    QTest::newRow("negative section") << "0.0;(0.0)" << -2.5 << "."
                                      << "(2.5)";
    QTest::newRow("zero section") << "0.0;-0.0;nil" << 0.0 << "."
                                  << "nil";
    QTest::newRow("literal suffix") << "0.00 \"kg\"" << 4.0 << "."
                                    << "4.00 kg";
    QTest::newRow("leading zeros") << "000" << 7.0 << "."
                                   << "007";
    QTest::newRow("hash only drops the zero") << "#.##" << 0.5 << "."
                                              << ".5";
    QTest::newRow("exponent") << "0.00E+00" << 12345.0 << "."
                              << "1.23E+04";
    // 9.99 with one mantissa decimal rounds to 10.0, which must be renormalised to 1.0 while the
    // exponent rises from 0 to 1.
    QTest::newRow("exponent carry") << "0.0E+0" << 9.99 << "."
                                    << "1.0E+1";
    QTest::newRow("negative exponent") << "0.0E-00" << 0.00123 << "."
                                       << "1.2E-03";
    // 9.96 rounds up to 10.0 and gains a digit before the point.
    QTest::newRow("carry into a new digit") << "0.0" << 9.96 << "."
                                            << "10.0";
    QTest::newRow("tiny value") << "0.000" << 0.0004 << "."
                                << "0.000";
    QTest::newRow("huge value") << "#,##0" << 1e20 << "."
                                << "100,000,000,000,000,000,000";
    // 1.0 / 0.0 is positive infinity for IEEE doubles, and the pattern is not applied to it.
    QTest::newRow("infinity") << "0.00" << 1.0 / 0.0 << "."
                              << "Inf";
}

void TShellPartsTest::FormatFloatPatterns() {
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, point);
    QFETCH(QString, expected);
    // Only the first character of point is used, so each row must give a non-empty separator. With
    // ',' the thousands separator becomes '.', which gives 1.234,50.
    const char decimal = point.toStdString()[0];
    const char thousands = decimal == '.' ? ',' : '.';
    QCOMPARE(QString::fromStdString(FormatFloat(pattern.toStdString(), value, decimal, thousands)),
             expected);
}

namespace {

// Presses the button with that text in the next message box that opens.
void PressInNextBox(const QString& buttonText) {
    // A zero-delay timer fires once an event loop runs, which here is the modal loop of the box
    // the caller opens next. If no message box is active yet, the call re-arms itself and tries
    // again on a later turn.
    QTimer::singleShot(0, [buttonText]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            PressInNextBox(buttonText);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            // '&' marks a keyboard shortcut in button texts, so it is removed before comparing.
            // Clicking closes the box with that button's result.
            if (button->text().remove('&') == buttonText) button->click();
        }
    });
}

}  // namespace

void TShellPartsTest::QtDialogsAnswerWithThePressedButton() {
    TQtDialogs dialogs;
    // The press is armed before the call, because MessageDlg does not return until a button is
    // pressed.
    PressInNextBox("Cancel");
    QCOMPARE(dialogs.MessageDlg("Start?", TMsgDlgType::Warning, mbOK | mbCancel),
             TModalResult::Cancel);
    PressInNextBox("OK");
    QCOMPARE(dialogs.MessageDlg("Start?", TMsgDlgType::Warning, mbOK | mbCancel), TModalResult::OK);
    PressInNextBox("Yes");
    QCOMPARE(dialogs.MessageDlg("Delete?", TMsgDlgType::Confirmation, mbYes | mbCancel),
             TModalResult::Yes);
    PressInNextBox("OK");
    // ShowMessage returns nothing to compare; the armed OK press only lets it return so the test
    // can end.
    dialogs.ShowMessage("Finished!\r\nDone");
}
