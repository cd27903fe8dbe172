#pragma once
// TDBMemo: a multi-line text box bound to a text field of a dataset's current
// record, as the filter window's expression box is bound to FilterText.
//
// It shows the field of the current record (empty when there is none) and
// follows the dataset: scrolling, a record changed by others, a reset.
// Typing writes the text into the field at once, first starting an edit of
// the current record (or appending one when the dataset is empty), so
// posting the record through a navigator stores what is in the box.
// Cancelling the edit brings back the stored text.

#include <QPlainTextEdit>
#include <memory>
#include <string>

class TDataSet;
class TDataSource;

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT

  public:
    TDBMemo(const QString& name, QWidget* parent = nullptr);
    ~TDBMemo() override;

    // Binds the box to a field (nullptr unbinds and empties it).
    void SetDataField(TDataSet* dataSet, const std::string& fieldName);

  private:
    void ShowField();
    void OnUserEdit();

    std::unique_ptr<TDataSource> listener_;
    std::string fieldName_;
    bool showing_ = false;  // the box is being filled from the field
    bool writing_ = false;  // the field is being written from the box
};
