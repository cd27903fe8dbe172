#pragma once
// TFormExportToCSV ("Export Dataset To CSV (Comma Separated Values)"):
// writes a grid's dataset to a CSV file of the user's choice with the
// program's CSV writer (querydataset/CSVExporter.h).
//
// Every time it opens, the browse dialog starts in the folder "Exports"
// beside the program and the file name box holds the dataset's name +
// "_Exported.csv". The separator boxes keep their choice between openings
// (they start on "," and ";").
//
// "Save File": the writer takes the file name, the decimal separator ("," or
// "."; any other entry keeps the writer's current one) and the delimiter
// (";" or ","; likewise), writes the file and shows
// "Dataset is successfully exported to the file: " + name, or on failure
// " I could not export the dataset. " + message (planning/DatasetExport.h).
// A file name without a folder is written into the exports folder, which is
// created when missing, as the browse dialog offers it.

#include <string>

#include "querydataset/CSVExporter.h"
#include "shell/DatasetDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFormExportToCSV : public TDatasetDialog {
    Q_OBJECT

  public:
    explicit TFormExportToCSV(QWidget* parent = nullptr);

    QLineEdit* FileNameEdit1() const { return fileNameEdit1_; }
    QComboBox* ComboBoxDecimalSeparator() const { return comboBoxDecimalSeparator_; }
    QComboBox* ComboBoxFieldDelimiter() const { return comboBoxFieldDelimiter_; }
    QPushButton* ButtonSaveFile() const { return buttonSaveFile_; }
    TCSVExporter& CSVExporter1() { return csvExporter1_; }

    // The folder the browse dialog starts in (default: "Exports" beside the
    // program file).
    const std::string& ExportsFolder() const { return exportsFolder_; }
    void SetExportsFolder(const std::string& folder) { exportsFolder_ = folder; }

    // "Save File"; true when the file was written.
    bool SaveFile();

  protected:
    void TakeDataSet(TDataSet& dataSet) override;
    void EveryOpen(TDataSet& dataSet) override;

  private:
    void Browse();

    QLineEdit* fileNameEdit1_;
    QToolButton* browseButton_;
    QComboBox* comboBoxDecimalSeparator_;
    QComboBox* comboBoxFieldDelimiter_;
    QPushButton* buttonSaveFile_;
    TCSVExporter csvExporter1_;
    std::string exportsFolder_;
};
