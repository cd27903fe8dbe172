#pragma once
// TDataSource: names one dataset; grids and master/detail links attach to it.
//
// A dataset tells every data source attached to it about changes of what it
// shows, before and after each change, so that a grid model can map them one
// to one to its own begin/end calls. Rows are 0-based positions among the
// dataset's visible records (current index order, filter applied), the same
// positions TDataSet::VisibleRecordCount and TDataSet::ReadVisibleField use.
//
// Order of one change, as seen by a listener:
//   BeforeInsertRow(r)  ... the dataset still shows the old rows ...
//   AfterInsertRow(r)   ... row r is the new record
//   BeforeRemoveRow(r) / AfterRemoveRow(r), likewise
//   RowChanged(r)       a visible record's values changed in place
//   BeforeReset / AfterReset  anything larger: load, close, open, filter,
//                       index or order change, a record that moved
//   StateChanged        the dataset's state changed (browse/edit/insert/...)
//   Scrolled(r)         the current record changed (r = its visible row, -1
//                       when it has none)
//   ControlsDisabled / ControlsEnabled  the outermost DisableControls and the
//                       matching EnableControls
// While controls are disabled no notification but ControlsEnabled is sent;
// EnableControls then sends BeforeReset, AfterReset, ControlsEnabled, so a
// model ignores changes in between and resets once.

#include <functional>
#include <string>

class TDataSet;

enum class TDataNotificationKind {
    BeforeInsertRow,
    AfterInsertRow,
    BeforeRemoveRow,
    AfterRemoveRow,
    RowChanged,
    BeforeReset,
    AfterReset,
    StateChanged,
    Scrolled,
    ControlsDisabled,
    ControlsEnabled,
};

struct TDataNotification {
    TDataNotificationKind Kind;
    int Row = -1;
};

class TDataSource {
  public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    // Attaches to the dataset (detaching from the previous one); nullptr detaches.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }

    std::string Name;
    // Called for every notification of the attached dataset. A listener must
    // not change the dataset from inside the call.
    std::function<void(const TDataNotification&)> OnNotify;

  private:
    friend class TDataSet;
    TDataSet* dataSet_ = nullptr;
};
