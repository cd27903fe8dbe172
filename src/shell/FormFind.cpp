/*
 * Implements the Custom Search dialog, where a field chooser and a value box drive two searches
 * over the dataset returned by DataSet(). Find hands the match to the dataset's Locate and reports
 * its own errors. FindNext steps record by record, comparing typed values, and goes back to where
 * it started when nothing matches. Both searches run inside a TControlsGuard, and TakeDataSet
 * refills the field list.
 */
#include "shell/FormFind.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "recordbuffer/DataSet.h"
#include "recordbuffer/DataSetGuards.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"

namespace {

// True when the current record's field holds the text as a value of the
// field's type; raises when the text does not convert.
bool HoldsValue(const TField& field, const std::string& text) {
    // The text is converted with the field's own conversion before comparing, so this compares
    // typed values, not text. A text the field cannot convert raises out of ConvertForStore, and
    // FindNext catches that for each record.
    return field.Value() == field.ConvertForStore(TVariant(text));
}

}  // namespace

TFormFind::TFormFind(QWidget* parent) : TDatasetDialog("FormFind", "Custom Search", parent) {
    comboBoxFindFields_ = new QComboBox(this);
    comboBoxFindFields_->setObjectName(QStringLiteral("ComboBoxFindFields"));
    editFindValue_ = new QLineEdit(this);
    editFindValue_->setObjectName(QStringLiteral("EditFindValue"));
    buttonFind_ = new QPushButton(QStringLiteral("Find"), this);
    buttonFind_->setObjectName(QStringLiteral("ButtonFind"));
    buttonFindNext_ = new QPushButton(QStringLiteral("Find Next"), this);
    buttonFindNext_->setObjectName(QStringLiteral("ButtonFindNext"));
    // Auto-default is switched off on both buttons, so neither one becomes the dialog's default
    // button just because it has focus.
    buttonFind_->setAutoDefault(false);
    buttonFindNext_->setAutoDefault(false);

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Field (Column)"), comboBoxFindFields_);
    form->addRow(QStringLiteral("Value To Find"), editFindValue_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(buttonFind_);
    buttons->addWidget(buttonFindNext_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addStretch(1);
    box->addLayout(buttons);
    resize(420, 150);

    connect(buttonFind_, &QPushButton::clicked, this, [this]() { Find(); });
    // FindNext does not catch its own errors, unlike Find (for example, an unknown field name
    // raises from FieldByName), so its click goes through GuardedCall.
    connect(buttonFindNext_, &QPushButton::clicked, this,
            [this]() { GuardedCall([this]() { FindNext(); }); });
    KeepLayout({"Height", "Width"});
}

void TFormFind::TakeDataSet(TDataSet& dataSet) { FillWithFieldNames(comboBoxFindFields_, dataSet); }

void TFormFind::Find() {
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr) return;
    const std::string field = ToStdString(comboBoxFindFields_->currentText());
    const std::string text = ToStdString(editFindValue_->text());
    bool found = false;
    try {
        const TControlsGuard suspended(*dataSet);
        // Example: with the text "ab", a field holding "ABC" matches, because the key is partial
        // and letter case is ignored.
        found = dataSet->Locate(field, TVariant(text), loCaseInsensitive | loPartialKey);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(error.what());
        return;
    }
    if (!found) Dialogs().ShowMessage("Not found.");
}

void TFormFind::FindNext() {
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr) return;
    const TField& field = dataSet->FieldByName(ToStdString(comboBoxFindFields_->currentText()));
    const std::string text = ToStdString(editFindValue_->text());
    {
        const TControlsGuard suspended(*dataSet);
        const TBookmark start = dataSet->GetBookmark();
        // Next() runs before the first test, so the current record is never counted as its own
        // match.
        for (dataSet->Next(); !dataSet->Eof(); dataSet->Next()) {
            try {
                // Returning here leaves the cursor on the matching record, and the guard's
                // destructor restores the controls.
                if (HoldsValue(field, text)) return;
            } catch (const EMervaneError&) {
                // a value that cannot be compared: the record is skipped
            }
        }
        // The cursor goes back to the start record only when no later record matched, and only if
        // that bookmark is still valid.
        if (dataSet->BookmarkValid(start)) dataSet->GotoBookmark(start);
    }
    // The message is shown after the guard's scope has closed, so the controls are restored before
    // it appears.
    Dialogs().ShowMessage("Not found.");
}
