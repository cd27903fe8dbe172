#pragma once
// TDataGridModel: a Qt table model over one dataset, the heart of every grid
// of the window.
//
// The model listens to the dataset through a data source of its own (several
// grids may show the same dataset) and maps the dataset's notifications one
// to one to Qt's begin/end calls. Painting reads cells with
// TDataSet::ReadVisibleField, which never moves the cursor, so a painted cell
// costs the same whatever the table's size.
//
// Rows are the dataset's visible records in its current order. While the
// dataset is in insert state the pending record is shown as one extra row
// (at the end after an append, before the current record after an insert
// that the model started); in edit state the current row shows the pending
// values.
//
// Current row: the model announces the dataset's current row with
// CurrentRowChanged; MoveToRow makes a row current in the dataset (posting a
// pending edit first, as any move does). The grid keeps its view in step and
// guards against echo.
//
// Editing goes through Edit and the field objects, so every record rule of
// the dataset runs on Post as for any other caller. Boolean fields are check
// boxes; float fields are shown with the field's display format (or the
// column's), typed and edited in the program's number format.
//
// Freezing: while the dataset's controls are disabled the model ignores the
// dataset (no cell is read, nothing is announced) and resets once when they
// are enabled again.
//
// Sorting stays in the dataset: SortByColumn calls the buffer's SortByField
// (first click ascending, the next descending).
//
// The model throws nothing from Qt's virtual functions; the operations that
// change the dataset (MoveToRow, SortByColumn, AppendRecord, ...) raise the
// dataset's errors to the caller, which runs them through GuardedCall.

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recordbuffer/DataSet.h"
#include "recordbuffer/DataSource.h"

struct TGridColumn {
    std::string Field;          // field name of the dataset
    std::string Caption;        // title; empty shows the field name
    bool Shaded = false;        // read-only, painted sky blue
    bool Hidden = false;        // kept in the model, hidden by the grid
    std::string DisplayFormat;  // float pattern when the field has none
    int Width = 0;              // design width in pixels; 0: from the title
};

// How one cell is painted; unset members keep the grid's defaults.
struct TCellStyle {
    std::optional<QColor> Background;
    std::optional<QColor> Foreground;
    bool Bold = false;
};

class TDataGridModel;
// Adjusts the style of the cell (row, column) after the column's own shading.
using TCellStyleRule =
    std::function<void(const TDataGridModel& model, int row, int column, TCellStyle& style)>;

// The colours the grids use.
QColor SkyBlueColor();  // shaded (read-only) columns
QColor YellowColor();   // highlighted rows: full red and green, no blue
QColor WindowColor();   // the standard cell background

class TDataGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TDataGridModel(std::vector<TGridColumn> columns, QObject* parent = nullptr);
    ~TDataGridModel() override;

    // Shows the dataset of the data source (nullptr shows nothing). The
    // model attaches a listener of its own to that dataset.
    void SetDataSource(TDataSource* source);
    void SetDataSet(TDataSet* dataSet);
    // The dataset shown; nullptr when none (or when it was destroyed).
    TDataSet* DataSet() const;

    const std::vector<TGridColumn>& Columns() const { return columns_; }
    // Column position of a field, -1 when no column shows it.
    int ColumnOfField(const std::string& fieldName) const;

    // A read-only grid refuses every edit through the grid.
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool ReadOnly() const { return readOnly_; }
    // Grids that do not sort ignore title clicks.
    void SetSortable(bool value) { sortable_ = value; }
    bool Sortable() const { return sortable_; }
    void SetStyleRule(TCellStyleRule rule) { styleRule_ = std::move(rule); }

    // The value shown at (row, column): the pending value for the pending
    // row, the stored one otherwise; null outside the table or while frozen.
    TVariant Value(int row, int column) const;
    // The same by field name (for style rules).
    TVariant ValueOfField(int row, const std::string& fieldName) const;
    // The style the cell is painted with.
    TCellStyle CellStyle(int row, int column) const;

    // The row of the dataset's current record (the pending row while
    // inserting), -1 when none.
    int CurrentRow() const;
    // The row that shows the pending insert, -1 when none.
    int PendingRow() const { return pendingRow_; }
    bool Frozen() const;
    // A dormant model shows no rows and ignores its dataset; waking resets
    // it once to the dataset's present state. Grids on pages that are not
    // shown sleep, so a calculation that re-filters a detail thousands of
    // times costs them nothing.
    void SetDormant(bool dormant);
    bool Dormant() const { return dormant_; }
    // True while a notification of the dataset is being handled: the view
    // must not move the dataset then.
    bool IsNotifying() const { return notifying_ > 0; }

    // ---- operations on the dataset (they raise its errors) ----------------
    // Makes row current: a pending edit is posted (or an unchanged one
    // dropped) first, then the dataset moves in one step.
    void MoveToRow(int row);
    // Starts a new record at the end / before the current record.
    void AppendRecord();
    void InsertRecord();
    // The column-title sort; false when the dataset cannot sort by it.
    bool SortByColumn(int column);
    // Leaving the grid: an unchanged pending record is dropped, a changed
    // one is posted (so typed values are not lost).
    void LeaveGrid();

    // ---- QAbstractTableModel -------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    // The dataset's current row changed (-1: none).
    void CurrentRowChanged(int row);
    // The dataset's state changed (browse, edit, insert, closed).
    void DataSetStateChanged();
    // Controls were disabled (true) or enabled again (false).
    void FrozenChanged(bool frozen);

  private:
    enum class TInsertPlace { End, BeforeCurrent };

    void OnNotify(const TDataNotification& notification);
    std::function<void(const TDataNotification&)> Listener();
    void HandleStateChange();
    void BeginReset();
    void EndReset();
    // Field object of a column, or nullptr (closed dataset, unknown field).
    TField* FieldOfColumn(int column) const;
    // Dataset row of a model row; -1 for the pending row.
    int DataSetRow(int row) const;
    int ModelRow(int dataSetRow) const;
    bool IsPendingValueRow(int row) const;
    QVariant DisplayValue(const TVariant& value, const TField& field, int column,
                          bool forEditing) const;
    bool ColumnEditable(int column) const;
    void WriteCell(int row, int column, const QVariant& value, int role);

    std::vector<TGridColumn> columns_;
    mutable std::vector<int> fieldIndexes_;  // field object position per column, -1 unknown
    std::unique_ptr<TDataSource> listener_;
    bool readOnly_ = false;
    bool sortable_ = true;
    TCellStyleRule styleRule_;

    int rowCount_ = 0;     // visible records as last announced
    int currentRow_ = -1;  // dataset row of the current record
    int pendingRow_ = -1;  // model row of the pending insert
    int editRow_ = -1;     // dataset row being edited
    TDataSetState lastState_ = TDataSetState::Inactive;
    TInsertPlace nextInsertPlace_ = TInsertPlace::End;
    bool resetting_ = false;
    bool dormant_ = false;
    int notifying_ = 0;
};
