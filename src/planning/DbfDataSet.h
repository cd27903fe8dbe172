#pragma once
// TDbfDataSet: a dBase table shown as a dataset, so that grids, bookmarks
// and record events work on it like on any planning dataset.
//
// The dataset holds a copy of the table's live records, read when the table
// is opened (in the table's active index order), and keeps the table in
// step: a posted new record is appended to the table first and takes the
// number the table gives its key field (an AutoInc field); a posted edit
// rewrites the table record with the same key; a delete deletes it. The
// table is written through on each of them (TDbf::WriteThrough), so the file
// holds every posted change. A table change that fails raises and the
// dataset's post or delete does not happen; so does a text longer than its
// table field (TField::CheckTypedText's message), which the table would cut. The before-delete
// event of the dataset runs before the table record goes.
//
// Field types: Character as String (its size), Integer and AutoInc as
// Integer, numbers as Float, Logical as Boolean, dates and time stamps as
// DateTime.

#include <string>

#include "dbf/Dbf.h"
#include "recordbuffer/NimbBufDataset.h"

class TDbfDataSet : public TNimbBufDataset {
  public:
    // keyField: the table's AutoInc field that identifies its records.
    explicit TDbfDataSet(std::string keyField);
    ~TDbfDataSet() override;

    TDbf& Table() { return table_; }
    const std::string& KeyField() const { return keyField_; }

    // Opens the table (creating it when its open mode says so) and this
    // dataset with the table's records. Raises the table's errors; the
    // dataset is then closed.
    void OpenTable();
    // Closes this dataset and the table (which writes what it has not
    // written yet; its failure is raised after both are closed).
    void CloseTable();
    // Empties the table (no delete events) and this dataset.
    void EmptyTable();
    // Packs the table and regenerates its indexes.
    void PackTable();

  protected:
    void BeforeEditStep() override;
    void BeforePostStep() override;
    void BeforeDeleteStep() override;

  private:
    void LoadRecords();
    void CopyToTable();
    // Copies the fields into the pending table record and posts it; a
    // failure cancels it.
    void PostToTable();

    std::string keyField_;
    TDbf table_;
    bool loading_ = false;
    int64_t editedKey_ = 0;
};
