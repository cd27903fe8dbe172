// TNimbCustomBufDataset: set-up, opening and closing, and the cells of the
// active record. Navigation, views, editing, search and indexes are in the
// NimbBufDataset*.cpp files beside this one.

#include "recordbuffer/NimbBufDataset.h"

#include <algorithm>
#include <utility>

#include "platform/Error.h"
#include "platform/ScopeExit.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/KeyBuckets.h"
#include "recordbuffer/internal/RecordStore.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::FormatMessage;
using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TRecordStore;

namespace {

// The shared null value that ActiveCell returns by reference whenever no stored or pending cell
// applies, so every caller gets a reference that stays valid.
const TVariant kNullCell;

}  // namespace

TNimbCustomBufDataset::TNimbCustomBufDataset() = default;

// Defaulted here rather than in the header: the unique_ptr members hold record store, index and
// parser types that are only complete through this file's includes.
TNimbCustomBufDataset::~TNimbCustomBufDataset() = default;

// ---- checks ------------------------------------------------------------

void TNimbCustomBufDataset::CheckActive() const {
    if (!Active()) throw EMervaneError("Operation cannot be performed on an inactive dataset");
}

void TNimbCustomBufDataset::CheckInactive() const {
    if (Active()) throw EMervaneError("Operation cannot be performed on an active dataset");
}

void TNimbCustomBufDataset::CheckBrowsable() {
    CheckActive();
    CheckBrowseMode();
}

// A pending edit or insert is posted when modified and cancelled when not. If Post raises, the
// exception propagates and the record stays pending.
void TNimbCustomBufDataset::CheckBrowseMode() {
    CheckActive();
    if (State() == TDataSetState::Edit || State() == TDataSetState::Insert) {
        if (Modified())
            Post();
        else
            Cancel();
    }
}

// The count is the number of link slots per record that OpenCursor sizes the record store with,
// which is why it can only change while the dataset is closed.
void TNimbCustomBufDataset::SetMaxIndexesCount(int count) {
    CheckInactive();
    if (count < 2) throw EMervaneError("The minimum amount of indexes is 1");
    maxIndexesCount_ = count;
}

void TNimbCustomBufDataset::ApplyUpdates() {
    throw EMervaneError("Applying updates is not supported by this TDataset descendent");
}

// ---- opening and closing -------------------------------------------------

void TNimbCustomBufDataset::CreateDataset() {
    CheckInactive();
    // When either the field objects or the definitions are missing, the absent side is derived
    // from the other and numbering starts at 1. When both exist, numbering is left as it was.
    if (FieldCount() == 0 || FieldDefs().Count() == 0) {
        if (FieldDefs().Count() > 0)
            CreateFieldsFromDefs();
        else if (FieldCount() > 0)
            FieldDefsFromFields();
        else {
            throw EMervaneError(
                "Can not create a dataset when there are no fielddefinitions or fields defined");
        }
        nextAutoInc_ = 1;
    }
    // If Open raises, the guard switches numbering off again. Dismiss keeps it on after a
    // successful open.
    TScopeExit numberingOff([this] { nextAutoInc_ = -1; });
    Open();
    numberingOff.Dismiss();
}

void TNimbCustomBufDataset::Open() {
    if (Active()) return;
    CallEvent(BeforeOpen);
    OpenCursor();
    SetState(TDataSetState::Browse);
    SetModified(false);
    // OpenCursor has just cleared every index, so this walk normally finds no record: eof_ ends
    // true and bof_ is always true.
    current_ = FirstVisibleFrom(CurrentIndex().Head());
    bof_ = true;
    eof_ = current_ == nullptr;
    ResetViews();
    StartEmptyViews();
    CallEvent(AfterOpen);
    DoAfterScroll();
}

void TNimbCustomBufDataset::OpenCursor() {
    // Every definition is checked before anything is built, so an unsupported type raises while
    // the dataset is still untouched.
    for (const TFieldDef& def : FieldDefs().Items()) {
        if (def.DataType == TFieldType::Unknown) {
            throw EMervaneError(
                FormatMessage("Fieldtype %s is not supported", {FieldTypeName(def.DataType)}));
        }
    }
    if (FieldCount() == 0 || !BindFields()) {
        throw EMervaneError("Missing (compatible) underlying dataset, can not open");
    }
    // The first AutoInc field in field order is found only while numbering is on. It is kept as a
    // definition index because cells are addressed by definition position.
    autoIncDef_ = -1;
    if (nextAutoInc_ >= 0) {
        for (int index = 0; index < FieldCount(); ++index) {
            if (Fields(index).DataType() == TFieldType::AutoInc) {
                autoIncDef_ = Fields(index).FieldDefIndex();
                break;
            }
        }
    }
    const bool hadIndexes = !indexes_.empty();
    EnsureBuiltInIndexes();
    // Only the very first open selects "DEFAULT_ORDER". A reopen keeps the index chosen earlier.
    if (!hadIndexes) currentIndex_ = 0;
    // Every index needs its link slot in each record.
    maxIndexesCount_ = std::max(maxIndexesCount_, static_cast<int>(indexes_.size()));
    // If plan building, filter parsing or store creation raises, the guard drops the store, so a
    // failing Open leaves the dataset closed with no store behind.
    TScopeExit noStore([this] { store_.reset(); });
    for (size_t slot = 1; slot < indexes_.size(); ++slot) {
        TBufIndex& index = *indexes_[slot];
        index.Plan.clear();
        // The field-list index gets a plan only while it is current. Otherwise its plan stays
        // empty, matching LinkNewRecord and PostEdit, which skip slot 1 in that case.
        if (slot == 1 && currentIndex_ != 1) continue;
        BuildIndexPlan(index);
    }
    std::unique_ptr<TNimbBufDatasetParser> parser;
    // The filter is parsed into a local parser and adopted only after the store exists, so a parse
    // error leaves filterParser_ as it was.
    if (!filterText_.empty()) ParseFilterText(filterText_, parser);
    store_ = std::make_unique<TRecordStore>(maxIndexesCount_, FieldDefs().Count());
    filterParser_ = std::move(parser);
    noStore.Dismiss();
    for (auto& index : indexes_) index->Clear();
    recordCount_ = 0;
    ++openSerial_;
    InvalidateRows();
}

void TNimbCustomBufDataset::Close() {
    if (!Active()) return;
    CallEvent(BeforeClose);
    // The flag is read once so that BeforeReset and AfterReset are always sent as a pair.
    const bool announce = NotificationsActive();
    if (announce) Notify(TDataNotificationKind::BeforeReset);
    editBuffer_.clear();
    SetState(TDataSetState::Inactive);
    SetModified(false);
    for (auto& index : indexes_) index->Clear();
    order_.clear();
    rows_.clear();
    InvalidateRows();
    current_ = nullptr;
    filterRecord_ = nullptr;
    store_.reset();
    filterParser_.reset();
    recordCount_ = 0;
    nextAutoInc_ = -1;
    autoIncDef_ = -1;
    eof_ = bof_ = true;
    if (announce) Notify(TDataNotificationKind::AfterReset);
    CallEvent(AfterClose);
}

// ---- record access -------------------------------------------------------

const TVariant* TNimbCustomBufDataset::CurrentRecordCells() const {
    return current_ != nullptr && store_ != nullptr ? store_->Cells(current_) : nullptr;
}

void TNimbCustomBufDataset::AppendFieldValuesWhileOpen(std::vector<TVariant>& values) const {
    // Stored cells are read only in browse state. In every other state each field's own Value is
    // taken, for example the edit buffer's value during Edit.
    const TVariant* cells = State() == TDataSetState::Browse ? CurrentRecordCells() : nullptr;
    for (int index = 0; index < FieldCount(); ++index) {
        const TField& field = Fields(index);
        const int cell = field.FieldDefIndex();
        // A field without a stored cell (definition index below zero) also falls back to its own
        // Value.
        if (cells != nullptr && cell >= 0)
            values.push_back(TRecordStore::PendingCopy(cells[cell]));
        else
            values.push_back(field.Value());
    }
}

const TVariant& TNimbCustomBufDataset::ActiveCell(int defIndex) const {
    switch (State()) {
        case TDataSetState::Edit:
        case TDataSetState::Insert:
            // The edit buffer is bounds-checked, so an index outside it reads as null instead of
            // failing.
            if (defIndex >= 0 && defIndex < static_cast<int>(editBuffer_.size())) {
                return editBuffer_[defIndex];
            }
            return kNullCell;
        case TDataSetState::Filter:
            if (filterRecord_ != nullptr) return store_->Cells(filterRecord_)[defIndex];
            return kNullCell;
        case TDataSetState::Browse:
            if (current_ != nullptr) return store_->Cells(current_)[defIndex];
            return kNullCell;
        case TDataSetState::Inactive:
            break;
    }
    return kNullCell;
}

void TNimbCustomBufDataset::StoreCell(int defIndex, TVariant value) {
    // at() raises std::out_of_range when there is no pending record, for example in browse state
    // where the buffer is empty.
    editBuffer_.at(defIndex) = std::move(value);
    SetModified(true);
}

void TNimbCustomBufDataset::StoreTextCell(int defIndex, std::string_view text) {
    editBuffer_.at(defIndex) = store_->TextCell(text);
    SetModified(true);
}
