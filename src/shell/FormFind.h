#pragma once
// TFormFind ("Custom Search"): moves the cursor of a grid's dataset to a
// record by the value of one field.
//
// "Find": the first record (in the dataset's current order, among the
// visible ones) whose field starts with the typed text, letter case
// ignored. "Find Next": from the record after the current one, the next
// record whose field equals the typed text as a value of the field's type
// (the text is converted to the type, then compared exactly); records whose
// value cannot be compared are skipped. When nothing is found the message
// "Not found." is shown and the current record stays (Find Next returns to
// it). Grid updates are suspended while searching. An error of "Find" is
// shown with its own message.
//
// The field list is filled when the window takes a dataset it did not hold;
// reopening it on the same dataset keeps the chosen field and value. Its
// width and height are kept in "SessionProperties/FindForm.xml".

#include "shell/DatasetDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TFormFind : public TDatasetDialog {
    Q_OBJECT

  public:
    explicit TFormFind(QWidget* parent = nullptr);

    QComboBox* ComboBoxFindFields() const { return comboBoxFindFields_; }
    QLineEdit* EditFindValue() const { return editFindValue_; }
    QPushButton* ButtonFind() const { return buttonFind_; }
    QPushButton* ButtonFindNext() const { return buttonFindNext_; }

    // The buttons' actions; each shows its own messages.
    void Find();
    void FindNext();

  protected:
    void TakeDataSet(TDataSet& dataSet) override;

  private:
    QComboBox* comboBoxFindFields_;
    QLineEdit* editFindValue_;
    QPushButton* buttonFind_;
    QPushButton* buttonFindNext_;
};
