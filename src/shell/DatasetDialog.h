#pragma once
// TDatasetDialog: what the filter, find and CSV export windows share. Each
// is created once at program start and reused: a grid's button hands its
// dataset to the window and shows it modally, so the main window takes no
// input until the user closes it.
//
// Open(dataset), in this order:
//   1. when the window holds another dataset, it takes the new one
//      (TakeDataSet: the window's own preparation, such as its field list);
//      opening it again for the same dataset keeps its settings as they are;
//   2. EveryOpen: what the window prepares every time;
//   3. the window is hidden if still visible and shown modally; Open returns
//      when the user closes it, and the window's layout file (if it has one)
//      is written.
// A failure is shown as "Error while trying to open the form \"<name>\". "
// followed by the error's message; nothing is raised but EAbort.
//
// The window does not own the dataset. The dataset must outlive the window
// or be handed over again (the program's data module lives longer).

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class TDataSet;
class TWindowLayout;

class TDatasetDialog : public QDialog {
    Q_OBJECT

  public:
    // name: the window's name ("FormFilters"); caption: its title.
    TDatasetDialog(const char* name, const char* caption, QWidget* parent);
    ~TDatasetDialog() override;

    void Open(TDataSet& dataSet);
    // Steps 1 and 2 of Open without showing the window (tests drive the
    // window's controls after it). Raises the preparation's errors.
    void Prepare(TDataSet& dataSet);
    // The dataset the window was last opened for, or nullptr.
    TDataSet* DataSet() const { return dataSet_; }

    // The layout file ("SessionProperties/FilterForm.xml"); setting it reads
    // the file and applies it (a missing or malformed file keeps the design
    // layout). Windows without a layout ignore it.
    void SetLayoutPath(const std::string& path);
    // Writes the layout file; errors are shown, never raised.
    void SaveLayout();

  protected:
    // Step 1 for a dataset the window does not hold yet.
    virtual void TakeDataSet(TDataSet& dataSet) = 0;
    // Step 2, on every open.
    virtual void EveryOpen(TDataSet& /*dataSet*/) {}
    // The window's layout, made by the window that keeps one.
    void KeepLayout(std::vector<std::string> propertyNames);
    TWindowLayout* Layout() const { return layout_.get(); }

  private:
    TDataSet* dataSet_ = nullptr;
    std::unique_ptr<TWindowLayout> layout_;
    std::string layoutPath_;
};

// Fills a combo box with the names of the dataset's fields in field order
// and selects the first; an inactive dataset leaves it empty.
void FillWithFieldNames(QComboBox* comboBox, const TDataSet& dataSet);
