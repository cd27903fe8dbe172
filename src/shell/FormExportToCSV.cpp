/*
 * Builds the CSV export window in code and drives the exporter that the window holds. TakeDataSet
 * points the exporter at the dataset. EveryOpen proposes a file name from the dataset's name.
 * Browse lets the user pick a path, starting in the exports folder. SaveFile fills in the
 * exporter's file name and separators from the controls and hands the exporter to the helper that
 * reports success or failure. Both buttons run their action through GuardedCall instead of letting
 * an exception leave the Qt slot.
 */
#include "shell/FormExportToCSV.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "planning/DatasetExport.h"
#include "platform/FileSystem.h"
#include "recordbuffer/DataSet.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"

namespace {

QComboBox* MakeChoice(const char* name, const QStringList& items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    // The box is editable, so the user may type an entry that is not in the list; SaveFile keeps
    // the exporter's current setting when that entry does not parse.
    combo->setEditable(true);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    return combo;
}

// Any slash or backslash counts as a folder: "out.csv" goes into the exports folder, while
// "sub/out.csv" and "C:\\x\\out.csv" are used as typed.
bool HasFolder(const std::string& fileName) {
    return fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos;
}

}  // namespace

TFormExportToCSV::TFormExportToCSV(QWidget* parent)
    : TDatasetDialog("FormExportToCSV", "Export Dataset To CSV (Comma Separated Values)", parent),
      exportsFolder_(JoinPath(ProgramFolder(), "Exports")) {
    fileNameEdit1_ = new QLineEdit(this);
    fileNameEdit1_->setObjectName(QStringLiteral("FileNameEdit1"));
    browseButton_ = new QToolButton(this);
    browseButton_->setText(QStringLiteral("..."));
    comboBoxDecimalSeparator_ = MakeChoice("ComboBoxDecimalSeparator", {",", "."}, this);
    comboBoxFieldDelimiter_ = MakeChoice("ComboBoxFieldDelimiter", {";", ","}, this);
    buttonSaveFile_ = new QPushButton(QStringLiteral("Save File"), this);
    buttonSaveFile_->setObjectName(QStringLiteral("ButtonSaveFile"));
    // Because the button is not auto-default, pressing Enter in the file name box does not start
    // the export.
    buttonSaveFile_->setAutoDefault(false);

    auto* fileRow = new QHBoxLayout();
    fileRow->addWidget(fileNameEdit1_, 1);
    fileRow->addWidget(browseButton_);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Browse folder and enter the file name."), this));
    box->addLayout(fileRow);
    auto* choices = new QFormLayout();
    choices->addRow(QStringLiteral("  Decimal Separator:"), comboBoxDecimalSeparator_);
    choices->addRow(QStringLiteral("  Field Delimiter:"), comboBoxFieldDelimiter_);
    box->addLayout(choices);
    box->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(buttonSaveFile_);
    box->addLayout(buttons);
    resize(560, 190);

    connect(browseButton_, &QToolButton::clicked, this,
            [this]() { GuardedCall([this]() { Browse(); }); });
    connect(buttonSaveFile_, &QPushButton::clicked, this,
            [this]() { GuardedCall([this]() { SaveFile(); }); });
}

// Only the pointer is kept, and it stays in the exporter until another dataset is taken.
void TFormExportToCSV::TakeDataSet(TDataSet& dataSet) { csvExporter1_.Dataset = &dataSet; }

void TFormExportToCSV::EveryOpen(TDataSet& dataSet) {
    fileNameEdit1_->setText(ToQString(dataSet.Name() + "_Exported.csv"));
}

void TFormExportToCSV::Browse() {
    QFileDialog browse(this, QStringLiteral("Set path and name of the exported .csv table"));
    browse.setAcceptMode(QFileDialog::AcceptSave);
    browse.setDefaultSuffix(QStringLiteral("csv"));
    browse.setNameFilter(QStringLiteral("CSV tables (*.csv)"));
    std::string start = ToStdString(fileNameEdit1_->text());
    // A bare name is proposed inside the exports folder, so the dialog shows, for example,
    // Exports/Items_Exported.csv.
    if (!HasFolder(start)) start = JoinPath(exportsFolder_, start);
    browse.setDirectory(ToQString(exportsFolder_));
    browse.selectFile(ToQString(start));
    // A cancelled dialog leaves the file name box as it was.
    if (browse.exec() == QDialog::Accepted && !browse.selectedFiles().isEmpty()) {
        fileNameEdit1_->setText(browse.selectedFiles().first());
    }
}

bool TFormExportToCSV::SaveFile() {
    std::string fileName = ToStdString(fileNameEdit1_->text());
    // An empty name is passed on unchanged, and the folder is created only when a bare name is
    // about to be written into it.
    if (!fileName.empty() && !HasFolder(fileName)) {
        ForceDirectories(exportsFolder_);
        fileName = JoinPath(exportsFolder_, fileName);
    }
    csvExporter1_.FileName = fileName;
    const std::string decimal = ToStdString(comboBoxDecimalSeparator_->currentText());
    // An entry the parser rejects leaves the separator from the last export, because the exporter
    // lives as long as the window.
    if (const auto separator = ParseExportDecimalSeparator(decimal)) {
        csvExporter1_.FormatSettings.DecimalSeparator = *separator;
    }
    const std::string delimiter = ToStdString(comboBoxFieldDelimiter_->currentText());
    if (const auto chosen = ParseExportFieldDelimiter(delimiter)) {
        csvExporter1_.FormatSettings.FieldDelimiter = *chosen;
    }
    return ExportDatasetWithMessages(csvExporter1_);
}
