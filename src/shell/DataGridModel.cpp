/*
 * Presents a dataset as a Qt table model for TDataGrid. The model owns a private TDataSource whose
 * notifications reach OnNotify, which turns the dataset's row inserts, removals, changes, resets
 * and state changes into the matching Qt model signals, while it tracks the row count, current row
 * and edited row in dataset row numbers. A record being inserted is shown as an extra pending row
 * that the dataset does not count, so DataSetRow and ModelRow translate between the two
 * numberings. Cell edits go through setData and WriteCell, which move the dataset's cursor, start
 * editing and write the field. While dormant, the listener is cut off and the model shows no rows.
 */
#include "shell/DataGridModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPersistentModelIndex>

#include "platform/FloatFormat.h"
#include "platform/NumberText.h"
#include "platform/ScopeExit.h"
#include "recordbuffer/NimbBufDataset.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"

// Shaded columns are painted in this colour.
QColor SkyBlueColor() { return QColor(0xA6, 0xCA, 0xF0); }
QColor YellowColor() { return QColor(0xFF, 0xFF, 0x00); }
QColor WindowColor() { return QGuiApplication::palette().color(QPalette::Base); }

namespace {

// Counts nested notification handling for IsNotifying.
class TNotifyingScope {
  public:
    // Increments on entry and decrements on destruction, so every return from OnNotify, or an
    // exception, restores the count.
    explicit TNotifyingScope(int& counter) : counter_(counter) { ++counter_; }
    ~TNotifyingScope() { --counter_; }
    TNotifyingScope(const TNotifyingScope&) = delete;
    TNotifyingScope& operator=(const TNotifyingScope&) = delete;

  private:
    int& counter_;
};

// The states in which a record is being changed.
bool IsEditingState(TDataSetState state) {
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

}  // namespace

// One cached field index per column; -1 means not yet looked up or not found.
TDataGridModel::TDataGridModel(std::vector<TGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      fieldIndexes_(columns_.size(), -1) {}

TDataGridModel::~TDataGridModel() = default;

void TDataGridModel::SetDataSource(TDataSource* source) {
    SetDataSet(source != nullptr ? source->DataSet() : nullptr);
}

void TDataGridModel::SetDataSet(TDataSet* dataSet) {
    // resetting_ is set so that EndReset, which otherwise returns early, recounts rows from the
    // new dataset and closes the reset opened here.
    beginResetModel();
    // Dropping the old listener detaches the previous dataset before the new one is attached.
    listener_.reset();
    if (dataSet != nullptr) {
        listener_ = std::make_unique<TDataSource>();
        // A dormant model attaches without a callback; SetDormant installs one on waking.
        if (!dormant_) listener_->OnNotify = Listener();
        listener_->SetDataSet(dataSet);
    }
    resetting_ = true;
    EndReset();
}

TDataSet* TDataGridModel::DataSet() const {
    // A dataset that is destroyed first detaches the listener, so the model
    // then shows nothing instead of reading freed memory.
    return listener_ != nullptr ? listener_->DataSet() : nullptr;
}

// Returns the first matching column, so a field shown twice is found at its first column; returns
// -1 when no column shows it.
int TDataGridModel::ColumnOfField(const std::string& fieldName) const {
    for (size_t column = 0; column < columns_.size(); ++column) {
        if (columns_[column].Field == fieldName) return static_cast<int>(column);
    }
    return -1;
}

// ---- notifications ---------------------------------------------------------

void TDataGridModel::SetDormant(bool dormant) {
    // A repeated value does nothing, which avoids a needless reset.
    if (dormant == dormant_) return;
    // A full reset is needed both ways: while asleep EndReset counts zero rows, and on waking a
    // full recount replaces the notifications missed while asleep.
    beginResetModel();
    dormant_ = dormant;
    // A listener that hears nothing lets the dataset skip the bookkeeping of
    // its notifications altogether.
    if (listener_ != nullptr) listener_->OnNotify = dormant_ ? nullptr : Listener();
    resetting_ = true;
    EndReset();
}

// The lambda captures this; the listener that holds it is owned by the model and destroyed with
// it.
std::function<void(const TDataNotification&)> TDataGridModel::Listener() {
    return [this](const TDataNotification& notification) { OnNotify(notification); };
}

void TDataGridModel::OnNotify(const TDataNotification& notification) {
    // A dormant model ignores notifications even if a callback is still installed.
    if (dormant_) return;
    TNotifyingScope scope(notifying_);
    switch (notification.Kind) {
        case TDataNotificationKind::BeforeInsertRow: {
            // During a reset, row-level notifications are skipped because EndReset recounts
            // everything.
            if (resetting_) return;
            // Dataset rows at or after the pending row map one further down, so the Qt insert
            // lands where the view will show the row.
            const int row = ModelRow(notification.Row);
            beginInsertRows(QModelIndex(), row, row);
            return;
        }
        case TDataNotificationKind::AfterInsertRow:
            if (resetting_) return;
            // With the pending row at model row 3, a dataset insert at row 2 maps to 2 and pushes
            // the pending row to 4; an insert at dataset row 3 maps to 4 and lands after it,
            // leaving the pending row at 3.
            if (pendingRow_ >= 0 && ModelRow(notification.Row) <= pendingRow_) ++pendingRow_;
            ++rowCount_;
            // currentRow_ and editRow_ use dataset numbers, so they shift when a row is inserted
            // at or before them.
            if (currentRow_ >= notification.Row) ++currentRow_;
            if (editRow_ >= notification.Row) ++editRow_;
            endInsertRows();
            return;
        case TDataNotificationKind::BeforeRemoveRow: {
            if (resetting_) return;
            const int row = ModelRow(notification.Row);
            beginRemoveRows(QModelIndex(), row, row);
            return;
        }
        case TDataNotificationKind::AfterRemoveRow:
            if (resetting_) return;
            // With the pending row at 3, removing dataset row 1 (model row 1) moves the pending
            // row to 2.
            if (pendingRow_ > ModelRow(notification.Row)) --pendingRow_;
            --rowCount_;
            // Removing the current record leaves no current row until the next Scrolled
            // notification sets one.
            if (currentRow_ > notification.Row)
                --currentRow_;
            else if (currentRow_ == notification.Row)
                currentRow_ = -1;
            if (editRow_ > notification.Row)
                --editRow_;
            else if (editRow_ == notification.Row)
                editRow_ = -1;
            endRemoveRows();
            return;
        case TDataNotificationKind::RowChanged: {
            if (resetting_) return;
            const int row = ModelRow(notification.Row);
            // The bounds check skips stale rows and an empty column list, where index(row, -1)
            // would be invalid.
            if (row >= 0 && row < rowCount() && !columns_.empty()) {
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
            return;
        }
        case TDataNotificationKind::BeforeReset:
            BeginReset();
            return;
        case TDataNotificationKind::AfterReset:
            EndReset();
            return;
        case TDataNotificationKind::StateChanged:
            HandleStateChange();
            return;
        case TDataNotificationKind::Scrolled:
            if (resetting_) return;
            if (DataSet()->State() == TDataSetState::Insert)
                return;  // the pending row stays current
            // Stored in dataset numbers; the signal carries the model row so the grid can select
            // it.
            currentRow_ = notification.Row;
            emit CurrentRowChanged(ModelRow(currentRow_));
            return;
        case TDataNotificationKind::ControlsDisabled:
            emit FrozenChanged(true);
            return;
        case TDataNotificationKind::ControlsEnabled:
            emit FrozenChanged(false);
            return;
    }
}

// Nested or repeated BeforeReset notifications open only one Qt reset.
void TDataGridModel::BeginReset() {
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

void TDataGridModel::EndReset() {
    if (!resetting_) return;
    // Field objects may differ after a reset, so every cached index is dropped and looked up again
    // on use.
    std::fill(fieldIndexes_.begin(), fieldIndexes_.end(), -1);
    // A dormant, detached or inactive model shows zero rows.
    const bool active = !dormant_ && DataSet() != nullptr && DataSet()->Active();
    rowCount_ = active ? DataSet()->VisibleRecordCount() : 0;
    lastState_ = DataSet() != nullptr ? DataSet()->State() : TDataSetState::Inactive;
    pendingRow_ = -1;
    editRow_ = -1;
    currentRow_ = -1;
    if (active) {
        // A dataset that is already inserting when the reset ends gets its pending row at the end,
        // after all rowCount_ rows, with no current dataset row.
        if (lastState_ == TDataSetState::Insert) {
            pendingRow_ = rowCount_;
        } else {
            currentRow_ = DataSet()->CurrentVisibleRow();
            // The edited record is the current one.
            if (lastState_ == TDataSetState::Edit) editRow_ = currentRow_;
        }
    }
    resetting_ = false;
    endResetModel();
    // The grid selects the current row again after every reset, since the reset cleared the view's
    // current index.
    emit CurrentRowChanged(CurrentRow());
    emit DataSetStateChanged();
}

void TDataGridModel::HandleStateChange() {
    const TDataSetState state = DataSet()->State();
    const TDataSetState previous = lastState_;
    // lastState_ is updated even during a reset, so the next state change compares against the
    // latest state.
    lastState_ = state;
    if (resetting_) return;
    // A pending row is added only once, when Insert first appears with no row pending.
    if (state == TDataSetState::Insert && pendingRow_ < 0 && DataSet()->Active()) {
        int row = rowCount_;
        // InsertRecord asks for the row before the current record; otherwise, or with no current
        // record, it goes at the end. With 5 rows and dataset row 2 current, an insert puts the
        // pending row at model row 2 and shows dataset rows 2..4 at model rows 3..5; an append
        // puts it at row 5.
        if (nextInsertPlace_ == TInsertPlace::BeforeCurrent) {
            const int current = DataSet()->CurrentVisibleRow();
            if (current >= 0) row = current;
        }
        // Reset at once, so a request applies to one insert only.
        nextInsertPlace_ = TInsertPlace::End;
        beginInsertRows(QModelIndex(), row, row);
        pendingRow_ = row;
        endInsertRows();
        emit CurrentRowChanged(pendingRow_);
    } else if (state != TDataSetState::Insert && pendingRow_ >= 0) {
        const int row = pendingRow_;
        beginRemoveRows(QModelIndex(), row, row);
        pendingRow_ = -1;
        endRemoveRows();
    }
    if (state == TDataSetState::Edit && previous != TDataSetState::Edit) {
        // Remembers which dataset row is being edited, so its cells show the field values.
        editRow_ = DataSet()->CurrentVisibleRow();
    }
    // When editing ends, the row's cells switch back to stored values, so the row is repainted.
    if (previous == TDataSetState::Edit && state != TDataSetState::Edit) {
        const int row = ModelRow(editRow_);
        editRow_ = -1;
        if (row >= 0 && row < rowCount() && !columns_.empty()) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    }
    emit DataSetStateChanged();
}

// ---- rows --------------------------------------------------------------------

int TDataGridModel::DataSetRow(int row) const {
    // With the pending row at 2, model rows 0 and 1 stay as they are, row 2 is the pending row
    // (-1) and row 3 maps to dataset row 2.
    if (pendingRow_ < 0 || row < pendingRow_) return row;
    if (row == pendingRow_) return -1;
    return row - 1;
}

// With the pending row at 2, dataset row 2 becomes model row 3; a negative row gives -1.
int TDataGridModel::ModelRow(int dataSetRow) const {
    if (dataSetRow < 0) return -1;
    if (pendingRow_ >= 0 && dataSetRow >= pendingRow_) return dataSetRow + 1;
    return dataSetRow;
}

int TDataGridModel::CurrentRow() const {
    // While inserting, the pending row is current whatever the dataset's cursor.
    if (pendingRow_ >= 0) return pendingRow_;
    return ModelRow(currentRow_);
}

bool TDataGridModel::Frozen() const {
    return DataSet() != nullptr && DataSet()->ControlsDisabled();
}

// These rows take their cells from the fields' current values instead of stored records: the
// pending row, and the edited row while the last known state is Edit.
bool TDataGridModel::IsPendingValueRow(int row) const {
    if (row == pendingRow_ && pendingRow_ >= 0) return true;
    return editRow_ >= 0 && lastState_ == TDataSetState::Edit && DataSetRow(row) == editRow_;
}

TField* TDataGridModel::FieldOfColumn(int column) const {
    if (DataSet() == nullptr || column < 0 || column >= static_cast<int>(columns_.size())) {
        return nullptr;
    }
    const std::string& name = columns_[column].Field;
    // The cached index is confirmed by name, since a field list changed without a reset could put
    // another field at that index.
    const int cached = fieldIndexes_[column];
    if (cached >= 0 && cached < DataSet()->FieldCount() &&
        DataSet()->Fields(cached).FieldName() == name) {
        return &DataSet()->Fields(cached);
    }
    TField* field = DataSet()->FindField(name);
    // A missing field is cached as -1, so it is searched for again on every call.
    fieldIndexes_[column] = field != nullptr ? field->Index() : -1;
    return field;
}

// ---- values ------------------------------------------------------------------

TVariant TDataGridModel::Value(int row, int column) const {
    // Every early exit gives a null TVariant, which data shows as empty.
    if (dormant_ || DataSet() == nullptr || !DataSet()->Active() || Frozen()) return TVariant();
    if (row < 0 || row >= rowCount()) return TVariant();
    const TField* field = FieldOfColumn(column);
    if (field == nullptr) return TVariant();
    // Unposted values come from the field, because the stored row still holds the old ones.
    if (IsPendingValueRow(row)) return field->Value();
    return DataSet()->ReadVisibleField(DataSetRow(row), field->Index());
}

TVariant TDataGridModel::ValueOfField(int row, const std::string& fieldName) const {
    // Fields shown in a column go through Value; other fields are found in the dataset directly,
    // with the same pending-row rule.
    const int column = ColumnOfField(fieldName);
    if (column >= 0) return Value(row, column);
    if (DataSet() == nullptr || !DataSet()->Active() || Frozen()) return TVariant();
    const TField* field = DataSet()->FindField(fieldName);
    if (field == nullptr || row < 0 || row >= rowCount()) return TVariant();
    if (IsPendingValueRow(row)) return field->Value();
    return DataSet()->ReadVisibleField(DataSetRow(row), field->Index());
}

TCellStyle TDataGridModel::CellStyle(int row, int column) const {
    TCellStyle style;
    if (column >= 0 && column < static_cast<int>(columns_.size()) && columns_[column].Shaded) {
        style.Background = SkyBlueColor();
    }
    // The style rule may override the column shading; it is never called for the pending row,
    // which keeps only the shading.
    if (styleRule_ && row != pendingRow_) styleRule_(*this, row, column, style);
    return style;
}

QVariant TDataGridModel::DisplayValue(const TVariant& value, const TField& field, int column,
                                      bool forEditing) const {
    // Null displays as nothing but edits as empty text, so the editor opens blank.
    if (value.IsNull()) return forEditing ? QVariant(QString()) : QVariant();
    switch (field.DataType()) {
        case TFieldType::Float: {
            const double number = value.ToDouble();
            // Editing uses the plain number without the display format, so the editor starts from
            // the unformatted value.
            if (forEditing) return ToQString(FloatToStr(number));
            std::string pattern = field.Display().DisplayFormat;
            // The field's own display format wins; the column's format is the fallback.
            if (pattern.empty()) pattern = columns_[column].DisplayFormat;
            return ToQString(FormatFloat(pattern, number));
        }
        case TFieldType::Boolean:
            // Booleans are drawn by their check state only.
            return QVariant();
        case TFieldType::DateTime:
            return ToQString(DateTimeFieldText(value.ToDouble()));
        default:
            return ToQString(value.ToString());
    }
}

// ---- Qt model interface --------------------------------------------------------

int TDataGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The pending row is one more than the dataset's count.
    return rowCount_ + (pendingRow_ >= 0 ? 1 : 0);
}

int TDataGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(columns_.size());
}

QVariant TDataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return QVariant();
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::CheckStateRole: {
            if (DataSet() == nullptr || !DataSet()->Active() || Frozen()) return QVariant();
            const TField* field = FieldOfColumn(column);
            if (field == nullptr) return QVariant();
            const TVariant value = Value(row, column);
            // A Boolean answers only CheckStateRole and counts as checked when its value is
            // non-null and non-zero; other fields answer that role with nothing, so they get no
            // check box.
            if (field->DataType() == TFieldType::Boolean) {
                if (role != Qt::CheckStateRole) return QVariant();
                const bool checked = !value.IsNull() && value.ToDouble() != 0;
                return checked ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::CheckStateRole) return QVariant();
            return DisplayValue(value, *field, column, role == Qt::EditRole);
        }
        case Qt::TextAlignmentRole: {
            const TField* field = FieldOfColumn(column);
            if (field == nullptr) return QVariant();
            switch (field->DataType()) {
                case TFieldType::Float:
                case TFieldType::Integer:
                case TFieldType::AutoInc:
                    // Numeric fields are right-aligned; everything else is left-aligned.
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        case Qt::BackgroundRole: {
            const TCellStyle style = CellStyle(row, column);
            if (style.Background) return *style.Background;
            return QVariant();
        }
        case Qt::ForegroundRole: {
            const TCellStyle style = CellStyle(row, column);
            if (style.Foreground) return *style.Foreground;
            return QVariant();
        }
        case Qt::FontRole: {
            const TCellStyle style = CellStyle(row, column);
            if (!style.Bold) return QVariant();
            QFont font;
            font.setBold(true);
            return font;
        }
        default:
            return QVariant();
    }
}

QVariant TDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) {
        // The vertical header marks the pending row with "*" and is blank elsewhere.
        if (section == pendingRow_ && pendingRow_ >= 0) return QStringLiteral("*");
        return QVariant();
    }
    if (section < 0 || section >= columnCount()) return QVariant();
    const TGridColumn& column = columns_[section];
    // The caption falls back to the field name.
    return ToQString(column.Caption.empty() ? column.Field : column.Caption);
}

bool TDataGridModel::ColumnEditable(int column) const {
    // A column is never editable if it is shaded, or if its field is missing, read-only or
    // AutoInc.
    if (readOnly_ || column < 0 || column >= columnCount() || columns_[column].Shaded) return false;
    const TField* field = FieldOfColumn(column);
    return field != nullptr && !field->ReadOnly() && field->DataType() != TFieldType::AutoInc;
}

Qt::ItemFlags TDataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!ColumnEditable(index.column())) return result;
    const TField* field = FieldOfColumn(index.column());
    // Booleans are toggled by check box, so they get no text editor.
    if (field != nullptr && field->DataType() == TFieldType::Boolean) {
        return result | Qt::ItemIsUserCheckable;
    }
    return result | Qt::ItemIsEditable;
}

bool TDataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !ColumnEditable(index.column())) return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    if (DataSet() == nullptr || !DataSet()->Active() || Frozen()) return false;
    const int row = index.row();
    const int column = index.column();
    // Exceptions from writing are handled by GuardedCall, whose result is returned.
    return GuardedCall([&]() { WriteCell(row, column, value, role); });
}

void TDataGridModel::WriteCell(int row, int column, const QVariant& value, int role) {
    // Moving the cursor may post a record or rebuild rows; the persistent index tells whether the
    // cell survived.
    QPersistentModelIndex target(index(row, column));
    if (row != pendingRow_) {
        MoveToRow(row);
        if (!target.isValid()) return;  // the rows were rebuilt: the cell is gone
    }
    // A browsing dataset is put into Edit before the field is written.
    if (DataSet()->State() == TDataSetState::Browse) DataSet()->Edit();
    TField* field = FieldOfColumn(column);
    if (field == nullptr) return;
    if (role == Qt::CheckStateRole) {
        // Check box changes arrive as the integer value of Qt::Checked or Qt::Unchecked.
        field->SetAsBoolean(value.toInt() == Qt::Checked);
    } else if (field->DataType() == TFieldType::Boolean) {
        field->SetAsBoolean(value.toBool());
    } else {
        // Texts are stored whole, so a typed text must fit its field.
        const std::string text = ToStdString(value.toString());
        field->CheckTypedText(text);
        field->SetAsString(text);
    }
    // The cell is refreshed at the current row rather than at row, since the move may have shifted
    // rows.
    const int shown = CurrentRow();
    if (shown >= 0 && shown < rowCount())
        emit dataChanged(this->index(shown, column), this->index(shown, column));
}

// ---- operations ----------------------------------------------------------------

void TDataGridModel::MoveToRow(int row) {
    if (dormant_ || DataSet() == nullptr || !DataSet()->Active()) return;
    // The pending row is already current, so nothing moves.
    if (row == pendingRow_ && pendingRow_ >= 0) return;
    QPersistentModelIndex target(index(row, 0));
    // A pending record is settled with CheckBrowseMode before the move. That can add or remove
    // rows, so the target is read again from the persistent index, and a vanished row stops the
    // move.
    if (IsEditingState(DataSet()->State())) {
        DataSet()->CheckBrowseMode();
        if (!target.isValid()) return;
        row = target.row();
    }
    const int dataSetRow = DataSetRow(row);
    // Moves to the pending row or to the record already current are skipped.
    if (dataSetRow < 0 || dataSetRow == DataSet()->CurrentVisibleRow()) return;
    DataSet()->MoveToVisibleRow(dataSetRow);
}

void TDataGridModel::AppendRecord() {
    if (DataSet() == nullptr) return;
    // Clears any earlier insert request, so the pending row goes at the end.
    nextInsertPlace_ = TInsertPlace::End;
    DataSet()->Append();
}

void TDataGridModel::InsertRecord() {
    if (DataSet() == nullptr) return;
    nextInsertPlace_ = TInsertPlace::BeforeCurrent;
    // The request is reset on return or on exception, so it cannot affect a later Append.
    TScopeExit atEnd([this] { nextInsertPlace_ = TInsertPlace::End; });
    DataSet()->Insert();
}

bool TDataGridModel::SortByColumn(int column) {
    if (!sortable_ || DataSet() == nullptr || !DataSet()->Active()) return false;
    if (column < 0 || column >= columnCount()) return false;
    // Only a TNimbCustomBufDataset can sort here; other datasets report false, and the grid then
    // leaves its indicator unchanged.
    auto* buffer = dynamic_cast<TNimbCustomBufDataset*>(DataSet());
    if (buffer == nullptr) return false;
    return buffer->SortByField(columns_[column].Field);
}

void TDataGridModel::LeaveGrid() {
    if (DataSet() == nullptr || !DataSet()->Active()) return;
    // Only a dataset in Edit or Insert is asked to settle its record; a browsing dataset is left
    // alone.
    if (IsEditingState(DataSet()->State())) DataSet()->CheckBrowseMode();
}
