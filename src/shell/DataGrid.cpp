/*
 * Keeps a table view and its TDataGridModel's dataset cursor in step. Dataset moves arrive as
 * CurrentRowChanged and go through FollowDataSet, while the user's row changes reach
 * currentChanged and are sent to the model's MoveToRow; following_ stops each side from echoing
 * the other. Keys, title clicks and focus loss become dataset actions, each wrapped in
 * GuardedCall. Show and hide events put the model to sleep or wake it, a frozen signal suspends
 * painting, and the column order and widths can be written out and read back as text.
 */
#include "shell/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "shell/DataGridModel.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"

TDataGrid::TDataGrid(const QString& name, TDataGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(name);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(18);
    // Design widths: room for the title, at least a short value.
    for (int column = 0; column < model_->columnCount(); ++column) {
        setColumnHidden(column, model_->Columns()[column].Hidden);
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        const int titleWidth = horizontalHeader()->fontMetrics().horizontalAdvance(title) + 20;
        // The width is the largest of 60 pixels, the title's width plus 20, and the column's own
        // Width; a title 70 pixels wide with a Width of 0 gives 90.
        setColumnWidth(column, std::max({60, titleWidth, model_->Columns()[column].Width}));
    }
    connect(model_, &TDataGridModel::CurrentRowChanged, this, &TDataGrid::FollowDataSet);
    connect(model_, &TDataGridModel::FrozenChanged, this, &TDataGrid::OnFrozenChanged);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDataGrid::OnTitleClicked);
    connect(qApp, &QApplication::focusChanged, this, &TDataGrid::OnFocusChanged);
}

TDataGrid::~TDataGrid() = default;

void TDataGrid::FollowDataSet(int row) {
    // The guard makes the setCurrentIndex call below, which reaches currentChanged, return there
    // instead of moving the dataset back.
    if (following_) return;
    following_ = true;
    if (row < 0 || row >= model_->rowCount()) {
        // A row out of range, including -1 for no current record, leaves the view with no current
        // cell.
        selectionModel()->clearCurrentIndex();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : -1;
        // Keeps the user's column; when there is none or it is hidden, takes the first visible
        // column, or the last column if every column is hidden.
        if (column < 0 || isColumnHidden(column)) {
            column = 0;
            while (column < model_->columnCount() - 1 && isColumnHidden(column)) ++column;
        }
        const QModelIndex target = model_->index(row, column);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        if (isVisible()) scrollTo(target);
    }
    following_ = false;
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moves made while following the dataset, or while the model handles a dataset notification,
    // come from the dataset itself and are not sent back.
    if (following_ || model_->IsNotifying() || !current.isValid()) return;
    // A move within the same row only changes the column, so the dataset stays where it is.
    if (previous.isValid() && current.row() == previous.row()) return;
    const int wanted = current.row();
    GuardedCall([&]() { model_->MoveToRow(wanted); });
    // The dataset may have refused the move or landed elsewhere.
    if (model_->CurrentRow() != currentIndex().row()) FollowDataSet(model_->CurrentRow());
}

void TDataGrid::OnTitleClicked(int column) {
    if (!model_->Sortable()) return;
    bool sorted = false;
    GuardedCall([&]() { sorted = model_->SortByColumn(column); });
    // A refused sort leaves the indicator as it was.
    if (!sorted) return;
    // Clicking the same column again flips the shown direction, and another column starts
    // ascending: clicks on columns 2, 2 and 5 show ascending, descending, ascending.
    sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = column;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(
        column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDataGrid::ConfirmAndDeleteCurrent() {
    TDataSet* dataSet = model_->DataSet();
    // Without an active dataset the call does nothing and asks nothing.
    if (dataSet == nullptr || !dataSet->Active()) return;
    GuardedCall([&]() {
        // An empty dataset has nothing to delete unless a record is being inserted; that record is
        // still offered for deletion.
        if (dataSet->IsEmpty() && dataSet->State() != TDataSetState::Insert) return;
        const TModalResult answer =
            Dialogs().MessageDlg("Delete record?", TMsgDlgType::Confirmation, mbOK | mbCancel);
        if (answer != TModalResult::OK) return;
        dataSet->Delete();
    });
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
    // In a read-only grid Ctrl+Delete falls through to the base view.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) &&
        !model_->ReadOnly()) {
        ConfirmAndDeleteCurrent();
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && DownAppends()) {
        GuardedCall([&]() { model_->AppendRecord(); });
        return;
    }
    // While a cell editor is open, Escape goes to the base view to close the editor; otherwise it
    // calls the dataset's Cancel.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
        TDataSet* dataSet = model_->DataSet();
        if (dataSet != nullptr && dataSet->Active()) GuardedCall([&]() { dataSet->Cancel(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TDataGrid::DownAppends() const {
    if (!appendAllowed_ || model_->ReadOnly()) return false;
    const TDataSet* dataSet = model_->DataSet();
    if (dataSet == nullptr || dataSet->State() != TDataSetState::Browse) return false;
    const int rows = model_->rowCount();
    // The pending insert row cannot be the last row here because the dataset must be browsing;
    // with 4 rows only row 3 appends.
    return rows == 0 || currentIndex().row() == rows - 1;
}

void TDataGrid::OnFocusChanged(QWidget* old, QWidget* now) {
    // A change with no old or no new focus widget is ignored.
    if (old == nullptr || now == nullptr) return;
    // The cell editor is a child of the grid, so focus moving into it does not count as leaving.
    const bool wasInside = old == this || isAncestorOf(old);
    const bool isInside = now == this || isAncestorOf(now);
    if (!wasInside || isInside) return;
    // Posting may open a message box, which moves the focus again: leave
    // the grid after the focus change has finished.
    QPointer<TDataGrid> self(this);
    QMetaObject::invokeMethod(
        this,
        [self]() {
            // The QPointer turns the queued call into nothing if the grid was destroyed in the
            // meantime.
            if (self) GuardedCall([&]() { self->model_->LeaveGrid(); });
        },
        Qt::QueuedConnection);
}

// The model sleeps only while its window is shown and the grid is not, as on a background page; a
// hidden window leaves the model awake.
void TDataGrid::UpdateDormancy() { model_->SetDormant(window()->isVisible() && !isVisible()); }

void TDataGrid::showEvent(QShowEvent* event) {
    UpdateDormancy();
    QTableView::showEvent(event);
}

void TDataGrid::hideEvent(QHideEvent* event) {
    QTableView::hideEvent(event);
    UpdateDormancy();
}

void TDataGrid::OnFrozenChanged(bool frozen) {
    // A frozen grid keeps what it showed; it repaints once when released.
    setUpdatesEnabled(!frozen);
}

std::string TDataGrid::ColumnLayout() const {
    std::string layout;
    const QHeaderView* header = horizontalHeader();
    // Walks visual positions, so the text lists columns in the order the user sees them, hidden
    // columns included; two columns give, for example, "Name:120;Qty:60".
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0) continue;
        if (!layout.empty()) layout += ';';
        layout += model_->Columns()[logical].Field + ":" + IntToStr(columnWidth(logical));
    }
    return layout;
}

bool TDataGrid::ApplyColumnLayout(const std::string& layout) {
    struct TEntry {
        int Column;
        int Width;
    };
    std::vector<TEntry> entries;
    // Every entry is parsed before anything moves, so a malformed entry returns false and leaves
    // the header untouched.
    for (const std::string& item : SplitText(layout, ';')) {
        if (item.empty()) continue;
        // rfind lets a field name contain colons; the width is the text after the last one.
        const size_t colon = item.rfind(':');
        if (colon == std::string::npos) return false;
        const std::optional<int32_t> width = StrToIntStrict(item.substr(colon + 1));
        if (!width) return false;
        const int column = model_->ColumnOfField(item.substr(0, colon));
        // Fields the model no longer has are skipped without failing and take no position.
        if (column < 0) continue;
        // Widths are clamped to 8..4000, so "Qty:2" gives 8.
        entries.push_back({column, std::clamp(*width, 8, 4000)});
    }
    QHeaderView* header = horizontalHeader();
    int visual = 0;
    // Listed columns move to visual positions 0, 1, 2 and so on in listing order; unlisted columns
    // keep their relative order after them.
    for (const TEntry& entry : entries) {
        const int from = header->visualIndex(entry.Column);
        if (from >= 0 && from != visual) header->moveSection(from, visual);
        ++visual;
        setColumnWidth(entry.Column, entry.Width);
    }
    return true;
}
