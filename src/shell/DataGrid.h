#pragma once
// TDataGrid: the table view of one TDataGridModel, the window's data grid.
//
// - The view's current row follows the dataset's cursor and moves it when
//   the user picks another row (one guard against echo).
// - A click on a column title sorts the dataset by that column (the second
//   click on the same column descending), unless the grid does not sort.
// - Ctrl+Delete deletes the current record after the question "Delete
//   record?"; Insert and Ctrl+Insert... are left to the navigator bar.
// - Where appending is allowed, the Down arrow on the last row (or in an
//   empty grid) appends a record, so a grid whose navigator has no insert
//   button can still receive its first record.
// - Leaving the grid drops an unchanged pending record and posts a changed
//   one.
// - While the dataset's controls are disabled the grid does not repaint.
// - Column layouts (visual order and widths) are saved and restored as text.
//
// Every action that reaches the dataset runs through GuardedCall.

#include <QTableView>
#include <string>

class TDataGridModel;

class TDataGrid : public QTableView {
    Q_OBJECT

  public:
    TDataGrid(const QString& name, TDataGridModel* model, QWidget* parent = nullptr);
    ~TDataGrid() override;

    TDataGridModel* GridModel() const { return model_; }

    // The column layout as "Field:Width;Field:Width;..." in visual order.
    std::string ColumnLayout() const;
    // Applies a saved layout: known fields take their place and width;
    // unknown fields and malformed entries are ignored. False when the text
    // was malformed as a whole (nothing changed then).
    bool ApplyColumnLayout(const std::string& layout);

    // Lets the model sleep while the grid is hidden inside a shown window (a
    // page in the background) and wakes it when the grid is shown. Called on
    // the grid's own show and hide, and by the window when it is shown.
    void UpdateDormancy();

    // Asks "Delete record?" and deletes the current record on OK.
    void ConfirmAndDeleteCurrent();

    void SetAppendAllowed(bool value) { appendAllowed_ = value; }
    bool AppendAllowed() const { return appendAllowed_; }

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A grid hidden inside a shown window (a page in the background) lets
    // its model sleep; showing it wakes the model.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FollowDataSet(int row);
    void OnTitleClicked(int column);
    void OnFocusChanged(QWidget* old, QWidget* now);
    void OnFrozenChanged(bool frozen);
    // True when the Down arrow should append: appending allowed, the grid
    // editable, its dataset browsing and the current row the last one.
    bool DownAppends() const;

    TDataGridModel* model_;
    bool following_ = false;  // the view is being moved to the dataset's row
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    bool appendAllowed_ = false;
};
