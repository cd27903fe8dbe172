// TNimbCustomBufDataset: appending, inserting, editing, posting, cancelling and
// deleting records.

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Error.h"
#include "platform/ScopeExit.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/NimbBufDataset.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/RecordStore.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::FormatMessage;
using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TBufRecord;
using recordbuffer_internal::TKeyField;

// ---- editing -------------------------------------------------------------

void TNimbCustomBufDataset::Append() { BeginNewRecord(true); }

// Insert places the pending record before the current one; Append places it at the end.
void TNimbCustomBufDataset::Insert() { BeginNewRecord(false); }

void TNimbCustomBufDataset::BeginNewRecord(bool append) {
    CheckActive();
    // The read-only check comes before CheckBrowseMode, so a read-only dataset never posts or
    // cancels a pending edit on the way to failing.
    if (ReadOnly()) throw EMervaneError("Cannot modify a read-only dataset.");
    CheckBrowseMode();
    CallEvent(BeforeInsert);
    BeforeInsertStep();
    CallEvent(BeforeScroll);
    StartNewRecord(append);
    CallEvent(AfterInsert);
    AfterInsertStep();
    DoAfterScroll();
}

void TNimbCustomBufDataset::StartNewRecord(bool append) {
    // With no current record (an empty dataset, or every record hidden), an Insert falls back to
    // appending.
    insertAppends_ = append || current_ == nullptr;
    insertBefore_ = insertAppends_ ? nullptr : current_;
    editBuffer_.assign(static_cast<size_t>(store_->CellCount()), TVariant());
    SetModified(false);
    SetState(TDataSetState::Insert);
    // If OnNewRecord or NewRecordStep raises, the pending record is dropped and the dataset
    // returns to browse state, unmodified.
    TScopeExit dropRecord([this] {
        editBuffer_.clear();
        SetState(TDataSetState::Browse);
        SetModified(false);
    });
    CallEvent(OnNewRecord);
    NewRecordStep();
    dropRecord.Dismiss();
    // Values stored by OnNewRecord do not count as changes. An untouched new record is therefore
    // cancelled, not posted, by CheckBrowseMode.
    SetModified(false);
}

void TNimbCustomBufDataset::Edit() {
    CheckActive();
    if (State() == TDataSetState::Edit || State() == TDataSetState::Insert) return;
    if (ReadOnly()) throw EMervaneError("Cannot modify a read-only dataset.");
    // Edit with no visible record turns into Append, with Append's events instead of BeforeEdit
    // and AfterEdit.
    if (current_ == nullptr) {
        Append();
        return;
    }
    CallEvent(BeforeEdit);
    BeforeEditStep();
    const TVariant* cells = store_->Cells(current_);
    const size_t count = static_cast<size_t>(store_->CellCount());
    editBuffer_.clear();
    editBuffer_.reserve(count);
    for (size_t cell = 0; cell < count; ++cell)
        editBuffer_.push_back(recordbuffer_internal::TRecordStore::PendingCopy(cells[cell]));
    SetModified(false);
    SetState(TDataSetState::Edit);
    CallEvent(AfterEdit);
}

void TNimbCustomBufDataset::Post() {
    CheckActive();
    if (State() != TDataSetState::Edit && State() != TDataSetState::Insert) {
        throw EMervaneError(FormatMessage(
            "Operation not allowed, dataset \"%s\" is not in an edit or insert state.", {Name()}));
    }
    CallEvent(BeforePost);
    BeforePostStep();
    // A before-post step may have stored the record already (a master posted
    // first whose cascade refreshed this dataset): nothing is left to post.
    if (State() != TDataSetState::Edit && State() != TDataSetState::Insert) return;
    const bool postedEdit = State() == TDataSetState::Edit;
    if (postedEdit)
        PostEdit();
    else
        PostNew();
    SetModified(false);
    CallEvent(AfterPost);
    AfterPostStep(postedEdit);
}

bool TNimbCustomBufDataset::AppendsQuietly() const {
    return Active() && State() == TDataSetState::Browse && !ReadOnly() && !BeforeInsert &&
           !BeforeScroll && !OnNewRecord && !AfterInsert && !AfterScroll && !BeforePost &&
           !AfterPost && !NotificationsActive();
}

void TNimbCustomBufDataset::AppendQuietly() { StartNewRecord(true); }

// Nothing is checked here: the caller must have begun the record with AppendQuietly and must hold
// AppendsQuietly.
void TNimbCustomBufDataset::PostQuietly() {
    PostNew();
    SetModified(false);
}

void TNimbCustomBufDataset::ReserveForAppends(size_t count) {
    // Only views that are currently valid get room, since invalid ones are rebuilt from scratch on
    // their next read anyway.
    if (orderValid_) order_.reserve(order_.size() + count);
    if (rowsValid_) rows_.reserve(rows_.size() + count);
}

bool TNimbCustomBufDataset::EditsQuietly(const std::vector<TField*>& fields) const {
    if (!Active() || State() != TDataSetState::Browse || ReadOnly() || current_ == nullptr ||
        BeforeEdit || AfterEdit || BeforePost || AfterPost || AfterScroll ||
        NotificationsActive() || !EditStepsAreQuiet()) {
        return false;
    }
    // A filter that tests nothing but what the derived dataset's record test
    // reads accepts a record before and after the edit alike when that test
    // reads none of the fields.
    const bool filterTests = OnFilterRecord || (filterParser_ && filterParser_->HasExpression());
    // A filter with its own tests could accept the record differently after the edit, so quiet
    // edits are refused while filtered.
    if (Filtered() && filterTests) return false;
    for (const TField* field : fields) {
        const int cell = field->FieldDefIndex();
        if (field->DataSet() != this || cell < 0 || field->ReadOnly()) return false;
        if (Filtered() && RecordTestReads(cell)) return false;
        // A cell used by the key map would require a changeStamp_ bump and a rebuild, which a
        // quiet store does not do.
        if (std::find(bucketCells_.begin(), bucketCells_.end(), cell) != bucketCells_.end())
            return false;
        // Any index plan reading the cell rules it out, because the record might have to move. A
        // non-current field-list index has an empty plan and never matches.
        for (const auto& index : indexes_) {
            const std::vector<TKeyField>& plan = index->Plan;
            if (std::any_of(plan.begin(), plan.end(),
                            [cell](const TKeyField& key) { return key.Cell == cell; }))
                return false;
        }
    }
    return true;
}

// What Edit, the stores and Post leave when nothing can see them: the cells
// hold the converted values and the state is browse again. No index or key
// map reads the cells and no filter test, so no record moves or hides and
// the views stay valid. A value the field refuses raises before anything
// changes.
void TNimbCustomBufDataset::StoreQuietly(const std::vector<TField*>& fields,
                                         const std::vector<TVariant>& values) {
    if (values.size() != fields.size())
        throw EMervaneError("Quiet store: " + std::to_string(fields.size()) + " fields, " +
                            std::to_string(values.size()) + " values.");
    std::vector<TVariant>& stored = quietStores_;  // kept: no allocation per record
    stored.clear();
    // Every value is converted before any cell is written, so a text, or a value the field
    // refuses, raises with the record untouched.
    for (size_t index = 0; index < fields.size(); ++index) {
        if (values[index].IsText())
            throw EMervaneError("A text cannot be stored quietly into field " +
                                fields[index]->DisplayName() + ".");
        stored.push_back(fields[index]->ConvertForStore(values[index]));
    }
    QuietEditStep();
    TVariant* cells = store_->Cells(current_);
    for (size_t index = 0; index < fields.size(); ++index) {
        TVariant& cell = cells[fields[index]->FieldDefIndex()];
        cell = std::move(stored[index]);
        store_->ShareText(cell);  // as Post does with every cell a record takes
    }
    stored.clear();
    SetModified(false);
}

void TNimbCustomBufDataset::LinkNewRecord(TBufRecord* record) {
    // Inserting before a record needs the deferred index work resolved first. Appends link at the
    // end and skip this.
    if (!insertAppends_) ResolveAllDeferred();
    for (size_t slot = 0; slot < indexes_.size(); ++slot) {
        if (slot == 1 && currentIndex_ != 1) continue;  // kept only while current
        TBufIndex& index = *indexes_[slot];
        // The record is linked at the end or before insertBefore_. A sorted index then moves it to
        // its key's place.
        if (insertAppends_) {
            index.LinkAtEnd(record);
            if (index.Sorted()) index.PlaceAppended(record);
        } else {
            index.LinkBefore(record, insertBefore_);
            if (index.Sorted()) index.PlacePosted(record);
        }
    }
}

void TNimbCustomBufDataset::PostNew() {
    const bool announce = NotificationsActive();
    // Rows and row numbers are made valid before the change, so the row notifications carry
    // correct positions.
    if (announce) {
        EnsureRows();
        EnsureRowNumbers();
    }
    // The number is taken only here, at post. For example, with nextAutoInc_ at 5 the record gets
    // 5 and the counter moves to 6; any value the field already held is overwritten.
    if (autoIncDef_ >= 0) editBuffer_[autoIncDef_] = TVariant(static_cast<int64_t>(nextAutoInc_++));
    // Bumping the stamp makes the key map out of date, because a record is being added.
    ++changeStamp_;
    TBufRecord* record = store_->Allocate();
    TVariant* cells = store_->Cells(record);
    for (size_t cell = 0; cell < editBuffer_.size(); ++cell) {
        cells[cell] = std::move(editBuffer_[cell]);
        store_->ShareText(cells[cell]);
    }
    editBuffer_.clear();
    LinkNewRecord(record);
    ++recordCount_;
    current_ = record;
    eof_ = bof_ = false;
    SetState(TDataSetState::Browse);

    // When PlaceNewInOrder returns true and the order is valid, an accepted record becomes the new
    // last row. Any other case goes through PublishChange or leaves the rows out of date.
    const bool atEnd = PlaceNewInOrder(record);
    if (announce) {
        if (atEnd && orderValid_) {
            // A record the filter rejects gets no row and sends no row notification.
            if (Accepts(record)) {
                const int row = static_cast<int>(rows_.size());
                Notify(TDataNotificationKind::BeforeInsertRow, row);
                record->RowPos = row;
                rows_.push_back(record);
                Notify(TDataNotificationKind::AfterInsertRow, row);
            }
        } else {
            PublishChange(record, -1, true);
        }
        Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
        return;
    }
    if (rowsValid_ && atEnd && orderValid_) {
        if (Accepts(record)) {
            record->RowPos = static_cast<int32_t>(rows_.size());
            rows_.push_back(record);
        }
    } else {
        rowsValid_ = false;
    }
}

// A cell beyond the buffer counts as unchanged.
bool TNimbCustomBufDataset::EditChangesCell(const TVariant* cells, int cell) const {
    const size_t at = static_cast<size_t>(cell);
    return at < editBuffer_.size() && !(cells[at] == editBuffer_[at]);
}

void TNimbCustomBufDataset::PostEdit() {
    const bool announce = NotificationsActive();
    if (announce) EnsureRows();
    TBufRecord* record = current_;
    // oldRow is -1 when the record is hidden or the rows are not valid. It is read before the
    // cells change.
    const int oldRow = RowNumberOf(record);
    ResolveAllDeferred();
    TVariant* cells = store_->Cells(record);
    // Cells are compared before the buffer overwrites them. A change in any key-map cell
    // invalidates the map through the stamp.
    for (const int cell : bucketCells_) {
        if (EditChangesCell(cells, cell)) ++changeStamp_;
    }
    // Only an index whose key the edit changed can need the record moved;
    // the others keep it in place without reading its neighbours.
    std::vector<size_t> rekeyed;
    // Slot 0 is the order of appending, which no edit changes. Slot 1 is skipped unless it is
    // current.
    for (size_t slot = 1; slot < indexes_.size(); ++slot) {
        if (slot == 1 && currentIndex_ != 1) continue;
        const std::vector<TKeyField>& plan = indexes_[slot]->Plan;
        if (std::any_of(plan.begin(), plan.end(),
                        [&](const TKeyField& key) { return EditChangesCell(cells, key.Cell); })) {
            rekeyed.push_back(slot);
        }
    }
    for (size_t cell = 0; cell < editBuffer_.size(); ++cell) {
        cells[cell] = std::move(editBuffer_[cell]);
        store_->ShareText(cells[cell]);
    }
    editBuffer_.clear();
    bool movedInCurrent = false;
    for (const size_t slot : rekeyed) {
        // Only indexes whose key cells changed are asked to reposition the record. A move in the
        // current index also moves it in order_.
        const bool moved = indexes_[slot]->PlacePosted(record);
        if (moved && static_cast<int>(slot) == currentIndex_) movedInCurrent = true;
    }
    SetState(TDataSetState::Browse);
    if (movedInCurrent) {
        ++changeStamp_;
        PlaceMovedInOrder(record);
    }
    if (announce) {
        PublishChange(record, oldRow, false);
        Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
        return;
    }
    if (!rowsValid_) return;
    // The rows become out of date when the record moved, or when the filter's verdict flipped. For
    // example, a record that was row 3 before (oldRow 3) but is rejected now.
    if (movedInCurrent || (Filtered() && Accepts(record) != (oldRow >= 0))) rowsValid_ = false;
}

void TNimbCustomBufDataset::Cancel() {
    // Outside edit or insert state, Cancel does nothing and raises no events. Cancelling an insert
    // consumes no number, because numbering happens at post.
    if (State() != TDataSetState::Edit && State() != TDataSetState::Insert) return;
    CallEvent(BeforeCancel);
    editBuffer_.clear();
    SetModified(false);
    SetState(TDataSetState::Browse);
    CallEvent(AfterCancel);
}

void TNimbCustomBufDataset::Delete() {
    CheckActive();
    if (ReadOnly()) throw EMervaneError("Cannot modify a read-only dataset.");
    // In insert state, Delete only cancels the pending record; no stored record is removed.
    if (State() == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (current_ == nullptr) {
        throw EMervaneError("Cannot perform this operation on an empty dataset");
    }
    CallEvent(BeforeDelete);
    BeforeDeleteStep();
    CallEvent(BeforeScroll);
    // A pending edit is discarded, not posted, before its record is deleted.
    if (State() == TDataSetState::Edit) {
        editBuffer_.clear();
        SetModified(false);
        SetState(TDataSetState::Browse);
    }
    TBufRecord* record = current_;
    ResolveAllDeferred();
    const bool announce = NotificationsActive();
    if (announce) EnsureRows();
    const int row = RowNumberOf(record);

    TBufIndex& index = CurrentIndex();
    bool forward = true;
    // The cursor moves to the next visible record, or, when there is none, to the previous one.
    // forward records which of the two was taken.
    TBufRecord* target = FirstVisibleFrom(index.Next(record));
    if (target == nullptr) {
        forward = false;
        target = LastVisibleFrom(index.Prev(record));
    }
    // wasLastRow is computed before unlinking, while row still refers to the old rows_.
    const bool wasLastRow = rowsValid_ && row >= 0 && row + 1 == static_cast<int>(rows_.size());
    if (announce && row >= 0) Notify(TDataNotificationKind::BeforeRemoveRow, row);
    for (size_t slot = 0; slot < indexes_.size(); ++slot) {
        if (slot == 1 && currentIndex_ != 1) continue;
        indexes_[slot]->Unlink(record);
    }
    --recordCount_;
    ++changeStamp_;
    RemoveFromOrder(record);
    if (rowsValid_) {
        if (row < 0) {
            // a hidden record: the visible rows stay as they are
        } else if (wasLastRow) {
            rows_.pop_back();
        } else if (announce) {
            rows_.erase(rows_.begin() + row);
            for (size_t later = static_cast<size_t>(row); later < rows_.size(); ++later) {
                rows_[later]->RowPos = static_cast<int32_t>(later);
            }
        } else {
            rowsValid_ = false;
        }
    }
    // The block is freed only after it has left every index and view.
    store_->Free(record);
    current_ = target;
    // For example, deleting the last of three visible records moves to the second: eof_ true, bof_
    // false. Deleting the only record leaves both flags true.
    eof_ = !forward || target == nullptr;
    bof_ = target == nullptr;
    if (announce && row >= 0) Notify(TDataNotificationKind::AfterRemoveRow, row);
    CallEvent(AfterDelete);
    AfterDeleteStep();
    // NotificationsActive is read again because the AfterDelete handlers may have changed it.
    if (NotificationsActive()) Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
    DoAfterScroll();
}
