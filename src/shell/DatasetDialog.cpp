/*
 * Implements the open sequence shared by the dataset windows. Prepare calls TakeDataSet only when
 * the dataset's address differs from the one held, and always calls EveryOpen. Open runs Prepare
 * and then shows the window modally. It reports any failure except EAbort as a message, and then
 * writes the layout. A layout object exists only after a subclass calls KeepLayout; without one,
 * SetLayoutPath only stores the path and SaveLayout writes nothing.
 */
#include "shell/DatasetDialog.h"

#include <QComboBox>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "recordbuffer/DataSet.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"
#include "shell/WindowLayout.h"

TDatasetDialog::TDatasetDialog(const char* name, const char* caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromUtf8(name));
    setWindowTitle(QString::fromUtf8(caption));
    setModal(true);
}

TDatasetDialog::~TDatasetDialog() = default;

void TDatasetDialog::Prepare(TDataSet& dataSet) {
    if (dataSet_ != &dataSet) {
        dataSet_ = &dataSet;
        TakeDataSet(dataSet);
    }
    EveryOpen(dataSet);
}

void TDatasetDialog::Open(TDataSet& dataSet) {
    try {
        Prepare(dataSet);
        if (isVisible()) hide();
        exec();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        Dialogs().ShowMessage("Error while trying to open the form \"" + ToStdString(objectName()) +
                              "\". " + error.what());
    }
    // This sits after the catch, so the layout is also written when preparing or showing failed;
    // only an EAbort, which is rethrown, leaves before it.
    SaveLayout();
}

void TDatasetDialog::KeepLayout(std::vector<std::string> propertyNames) {
    layout_ = std::make_unique<TWindowLayout>(std::move(propertyNames));
    layout_->AddWindow(this);
}

void TDatasetDialog::SetLayoutPath(const std::string& path) {
    layoutPath_ = path;
    if (layout_ != nullptr) layout_->Restore(path);
}

void TDatasetDialog::SaveLayout() {
    // A window without a layout, or one whose path was never set, writes nothing.
    if (layout_ == nullptr || layoutPath_.empty()) return;
    GuardedCall([&]() { layout_->Save(layoutPath_); });
}

void FillWithFieldNames(QComboBox* comboBox, const TDataSet& dataSet) {
    comboBox->clear();
    if (!dataSet.Active()) return;
    for (int index = 0; index < dataSet.FieldCount(); ++index) {
        comboBox->addItem(ToQString(dataSet.Fields(index).FieldName()));
    }
    if (comboBox->count() > 0) comboBox->setCurrentIndex(0);
}
