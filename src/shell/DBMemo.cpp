/*
 * A text box kept in step with one field. ShowField copies the field into the box on each dataset
 * notification, and OnUserEdit writes the box back into the field. The flags showing_ and writing_
 * stop each direction from setting off the other.
 */
#include "shell/DBMemo.h"

#include "recordbuffer/DataSet.h"
#include "recordbuffer/DataSource.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"

TDBMemo::TDBMemo(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    connect(this, &QPlainTextEdit::textChanged, this, [this]() {
        // setPlainText also emits textChanged, so text filled in by ShowField is not written back
        // as an edit.
        if (!showing_) OnUserEdit();
    });
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    // The old listener is dropped first, so the previous dataset's notifications stop before the
    // new binding starts.
    listener_.reset();
    fieldName_ = fieldName;
    if (dataSet != nullptr) {
        listener_ = std::make_unique<TDataSource>();
        listener_->OnNotify = [this](const TDataNotification& notification) {
            // While the box writes the field, it is not refilled, which would reset the text and
            // cursor during typing. A ControlsDisabled notice leaves the shown text as it is.
            if (writing_ || notification.Kind == TDataNotificationKind::ControlsDisabled) return;
            ShowField();
        };
        listener_->SetDataSet(dataSet);
    }
    ShowField();
}

void TDBMemo::ShowField() {
    std::string text;
    TDataSet* dataSet = listener_ != nullptr ? listener_->DataSet() : nullptr;
    if (dataSet != nullptr && dataSet->Active() && !dataSet->ControlsDisabled()) {
        const TField* field = dataSet->FindField(fieldName_);
        if (field != nullptr &&
            (!dataSet->IsEmpty() || dataSet->State() == TDataSetState::Insert)) {
            text = field->AsString();
        }
    }
    const QString shown = ToQString(text);
    // Equal text returns early, which keeps the cursor where it is and emits no textChanged.
    if (shown == toPlainText()) return;
    showing_ = true;
    setPlainText(shown);
    showing_ = false;
}

void TDBMemo::OnUserEdit() {
    TDataSet* dataSet = listener_ != nullptr ? listener_->DataSet() : nullptr;
    if (dataSet == nullptr || !dataSet->Active()) return;
    // writing_ stays set across Edit and the field write, so the notifications these cause do not
    // refill the box.
    writing_ = true;
    GuardedCall([&]() {
        // Edit of an empty dataset appends a record (TDataSet::Edit).
        if (dataSet->State() == TDataSetState::Browse) dataSet->Edit();
        dataSet->FieldByName(fieldName_).SetAsString(ToStdString(toPlainText()));
    });
    writing_ = false;
}
