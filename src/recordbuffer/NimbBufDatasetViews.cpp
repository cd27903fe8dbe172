// TNimbCustomBufDataset: the derived views (current order, positions and
// visible rows), the row interface of the data sources, and refresh.

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Error.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/NimbBufDataset.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/RecordStore.h"

using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TBufRecord;

// ---- derived views -------------------------------------------------------

void TNimbCustomBufDataset::InvalidateRows() const {
    ++changeStamp_;
    orderValid_ = false;
    rowsValid_ = false;
}

void TNimbCustomBufDataset::EnsureOrder() const {
    orderInUse_ = true;
    if (!orderValid_) RebuildOrder(false);
}

// Reads the current index into order_, numbering each record's position
// and, with rowsToo, its visible row as well (the same number when every
// record is visible): off the merge of an unsorted tail when there is one,
// otherwise by a walk of the index. On a large table each pass over the
// records costs a cache miss per record, so the rows of an unfiltered
// dataset are numbered in the same pass instead of a second one.
void TNimbCustomBufDataset::RebuildOrder(bool rowsToo) const {
    order_.clear();
    if (Active()) {
        TBufIndex& index = CurrentIndex();
        order_.reserve(static_cast<size_t>(recordCount_));
        if (!index.ResolveDeferred(&order_, rowsToo)) {
            for (TBufRecord* record = index.Head(); record != nullptr;
                 record = index.Next(record)) {
                const auto position = static_cast<int32_t>(order_.size());
                record->OrderPos = position;
                if (rowsToo) record->RowPos = position;
                order_.push_back(record);
            }
        }
    }
    orderValid_ = true;
    positionsValid_ = true;
}

// For a dataset just opened (no records yet): an empty order and, when every
// record will be visible, empty rows, both valid. Appends in index order then
// keep them up to date (PostNew), so a table just loaded needs no walk of its
// records before it is read.
void TNimbCustomBufDataset::StartEmptyViews() {
    if (!orderValid_) {
        order_.clear();
        orderValid_ = true;
        positionsValid_ = true;
    }
    if (!rowsValid_ && !Filtered()) {
        rows_.clear();
        rowsValid_ = true;
    }
}

void TNimbCustomBufDataset::EnsureRowNumbers() const {
    if (rowNumbersValid_) return;
    for (size_t row = 0; row < rows_.size(); ++row) rows_[row]->RowPos = static_cast<int32_t>(row);
    rowNumbersValid_ = true;
}

int TNimbCustomBufDataset::RowNumberOf(TBufRecord* record) const {
    if (!rowsValid_) return -1;
    EnsureRowNumbers();
    return record->RowPos;
}

void TNimbCustomBufDataset::EnsurePositions() const {
    EnsureOrder();
    if (positionsValid_) return;
    for (size_t position = 0; position < order_.size(); ++position) {
        order_[position]->OrderPos = static_cast<int32_t>(position);
    }
    positionsValid_ = true;
}

// Keeps the current order up to date for a posted new record, which is
// already linked into the current index. Returns true when the record went
// to the end of the order. A record the index left in its unsorted tail is
// placed here by a binary search (the place the walk would give: after
// every equal key). Anything else the order cannot follow cheaply makes it
// out of date.
bool TNimbCustomBufDataset::PlaceNewInOrder(TBufRecord* record) {
    if (!orderValid_) return false;
    TBufIndex& index = CurrentIndex();
    const bool inUse = std::exchange(orderInUse_, false);
    if (index.Tail() == record && !index.HasDeferred()) {
        if (positionsValid_) record->OrderPos = static_cast<int32_t>(order_.size());
        order_.push_back(record);
        return true;
    }
    if (!inUse) {
        orderValid_ = false;
        return false;
    }
    auto at = order_.end();
    if (index.HasDeferred()) {
        if (!index.DeferredIsOnly(record) || !index.Sorted()) {
            orderValid_ = false;
            return false;
        }
        at = std::partition_point(order_.begin(), order_.end(), [&](TBufRecord* placed) {
            return index.Compare(placed, record) <= 0;
        });
        index.PlaceDeferredBefore(record, at == order_.end() ? nullptr : *at);
    } else if (TBufRecord* successor = index.Next(record); successor != nullptr) {
        if (insertAppends_) {  // walked back a few steps at most: search from the end
            const auto back = std::find(order_.rbegin(), order_.rend(), successor);
            at = back == order_.rend() ? order_.end() : std::prev(back.base());
        } else {
            at = std::find(order_.begin(), order_.end(), successor);
        }
        if (at == order_.end()) {
            orderValid_ = false;
            return false;
        }
    }
    const bool atEnd = at == order_.end();
    order_.insert(at, record);
    if (atEnd && positionsValid_) {
        record->OrderPos = static_cast<int32_t>(order_.size() - 1);
    } else if (!atEnd) {
        positionsValid_ = false;
    }
    return atEnd;
}

// Keeps the current order up to date for an edited record that moved in the
// current index.
void TNimbCustomBufDataset::PlaceMovedInOrder(TBufRecord* record) {
    if (!orderValid_) return;
    positionsValid_ = false;
    if (!std::exchange(orderInUse_, false)) {
        orderValid_ = false;
        return;
    }
    const auto old = std::find(order_.begin(), order_.end(), record);
    if (old == order_.end()) {
        orderValid_ = false;
        return;
    }
    order_.erase(old);
    TBufRecord* successor = CurrentIndex().Next(record);
    const auto at =
        successor == nullptr ? order_.end() : std::find(order_.begin(), order_.end(), successor);
    if (successor != nullptr && at == order_.end()) {
        orderValid_ = false;
        return;
    }
    order_.insert(at, record);
}

// Keeps the current order up to date for a record about to be deleted.
void TNimbCustomBufDataset::RemoveFromOrder(TBufRecord* record) {
    if (!orderValid_) return;
    const bool inUse = std::exchange(orderInUse_, false);
    if (!order_.empty() && order_.back() == record) {
        order_.pop_back();
        return;
    }
    positionsValid_ = false;
    const auto at = inUse ? std::find(order_.begin(), order_.end(), record) : order_.end();
    if (at == order_.end()) {
        orderValid_ = false;
        return;
    }
    order_.erase(at);
}

void TNimbCustomBufDataset::EnsureRows() const {
    if (rowsValid_) return;
    if (!Filtered()) {  // every record is visible, in the current order
        orderInUse_ = true;
        // With the order at hand the rows are numbered only when a row
        // number is asked for (EnsureRowNumbers): many re-reads of a large
        // table's rows (a detail's filtering switched off to copy or save it)
        // only count or read them.
        if (orderValid_) {
            rowNumbersValid_ = false;
        } else {
            RebuildOrder(true);  // numbers the rows in the same walk
            rowNumbersValid_ = true;
        }
        rows_ = order_;
        rowsValid_ = true;
        return;
    }
    rowNumbersValid_ = true;
    EnsureOrder();
    size_t first = 0;
    size_t last = order_.size();
    std::optional<TRecordSpan> bucket;
    const bool ranged = VisibleKeyRange(first, last, bucket);
    std::vector<TBufRecord*> rows;
    if (bucket) {
        for (TBufRecord* record : order_) record->RowPos = -1;
        for (TBufRecord* record : *bucket) {
            if (!Accepts(record)) continue;
            record->RowPos = static_cast<int32_t>(rows.size());
            rows.push_back(record);
        }
        rows_ = std::move(rows);
        rowsValid_ = true;
        return;
    }
    rows.reserve(ranged ? last - first : order_.size());
    for (size_t position = 0; position < order_.size(); ++position) {
        TBufRecord* record = order_[position];
        const bool candidate = !ranged || (position >= first && position < last);
        if (candidate && Accepts(record)) {
            record->RowPos = static_cast<int32_t>(rows.size());
            rows.push_back(record);
        } else {
            record->RowPos = -1;
        }
    }
    rows_ = std::move(rows);
    rowsValid_ = true;
}

// The visible rows are read again only when a filter decides them: its test
// may depend on anything. Every change keeps the rows of an unfiltered
// dataset (all records, in the current order) up to date or marks them out
// of date itself, and reading them again would be a pass over every record.
void TNimbCustomBufDataset::FilteredRowsMayHaveChanged() const {
    if (Filtered()) rowsValid_ = false;
}

// The order of the current index is kept: re-reading changes only which
// records are visible. Index changes invalidate the order themselves.
void TNimbCustomBufDataset::ResetViews() {
    FilteredRowsMayHaveChanged();
    if (!NotificationsActive()) return;
    Notify(TDataNotificationKind::BeforeReset);
    Notify(TDataNotificationKind::AfterReset);
    Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
}

// While the controls were off every change kept the order up to date or
// marked it out of date.
void TNimbCustomBufDataset::ControlsReenabled() {
    ++changeStamp_;
    FilteredRowsMayHaveChanged();
}

int TNimbCustomBufDataset::VisibleRecordCount() const {
    if (!Active()) return 0;
    EnsureRows();
    return static_cast<int>(rows_.size());
}

TVariant TNimbCustomBufDataset::ReadVisibleField(int row, int fieldIndex) const {
    return VisibleCell(row, fieldIndex);
}

const TVariant& TNimbCustomBufDataset::VisibleCell(int row, int fieldIndex) const {
    static const TVariant null;
    if (!Active() || fieldIndex < 0 || fieldIndex >= FieldCount()) return null;
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return null;
    const int cell = Fields(fieldIndex).FieldDefIndex();
    if (cell < 0) return null;
    return store_->Cells(rows_[static_cast<size_t>(row)])[cell];
}

const TVariant* TNimbCustomBufDataset::VisibleRowCells(int row) const {
    if (!Active()) return nullptr;
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return store_->Cells(rows_[static_cast<size_t>(row)]);
}

int TNimbCustomBufDataset::CurrentVisibleRow() const {
    if (!Active() || current_ == nullptr) return -1;
    EnsureRows();
    return RowNumberOf(current_);
}

void TNimbCustomBufDataset::MoveToVisibleRow(int row) {
    CheckBrowsable();
    ResolveDeferred();
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        throw EMervaneError("Could not find the requested record.");
    }
    MoveTo(rows_[row]);
}

namespace {
bool EqualExcept(const std::vector<TBufRecord*>& left, const std::vector<TBufRecord*>& right,
                 const TBufRecord* skipped) {
    size_t a = 0, b = 0;
    while (true) {
        while (a < left.size() && left[a] == skipped) ++a;
        while (b < right.size() && right[b] == skipped) ++b;
        if (a == left.size() || b == right.size()) return a == left.size() && b == right.size();
        if (left[a] != right[b]) return false;
        ++a;
        ++b;
    }
}
}  // namespace

// Tells the data sources how a posted record changed the visible rows.
// Requires rows_ to hold the rows as they were before the post (valid);
// oldRow is the record's row then (-1 when new or hidden).
void TNimbCustomBufDataset::PublishChange(TBufRecord* record, int oldRow, bool wasNew) {
    EnsureRowNumbers();
    EnsureOrder();
    std::vector<TBufRecord*> fresh;
    fresh.reserve(order_.size());
    for (TBufRecord* candidate : order_) {
        if (candidate == record ? Accepts(record) : candidate->RowPos >= 0)
            fresh.push_back(candidate);
    }
    const auto found = std::find(fresh.begin(), fresh.end(), record);
    const int newRow = found == fresh.end() ? -1 : static_cast<int>(found - fresh.begin());
    const auto renumber = [this]() {
        for (TBufRecord* candidate : order_) candidate->RowPos = -1;
        for (size_t row = 0; row < rows_.size(); ++row)
            rows_[row]->RowPos = static_cast<int32_t>(row);
        rowNumbersValid_ = true;
    };
    const bool othersSame = EqualExcept(rows_, fresh, record);
    if (!othersSame) {
        Notify(TDataNotificationKind::BeforeReset);
        rows_ = std::move(fresh);
        renumber();
        Notify(TDataNotificationKind::AfterReset);
        return;
    }
    if (!wasNew && oldRow >= 0 && oldRow == newRow) {
        Notify(TDataNotificationKind::RowChanged, newRow);
        return;
    }
    if (oldRow >= 0) {
        Notify(TDataNotificationKind::BeforeRemoveRow, oldRow);
        rows_.erase(rows_.begin() + oldRow);
        renumber();
        Notify(TDataNotificationKind::AfterRemoveRow, oldRow);
    }
    if (newRow >= 0) {
        Notify(TDataNotificationKind::BeforeInsertRow, newRow);
        rows_ = std::move(fresh);
        renumber();
        Notify(TDataNotificationKind::AfterInsertRow, newRow);
    }
}

// ---- refresh -------------------------------------------------------------

void TNimbCustomBufDataset::Refresh() { ReReadVisible(); }

void TNimbCustomBufDataset::RefreshThenFirst() {
    const bool filterText = filterParser_ != nullptr && filterParser_->HasExpression();
    if (NotificationsActive() || BeforeScroll || OnFilterRecord || filterText ||
        !RecordTestsAreQuiet()) {
        Refresh();
        First();
        return;
    }
    CheckActive();
    CheckBrowseMode();
    ResolveDeferred();
    FilteredRowsMayHaveChanged();
    First();
}

void TNimbCustomBufDataset::ReReadVisible() {
    CheckActive();
    CheckBrowseMode();
    ResolveDeferred();
    const TBufIndex& index = CurrentIndex();
    if (current_ != nullptr) {
        TBufRecord* target = FirstVisibleFrom(current_);
        if (target == nullptr) target = LastVisibleFrom(index.Prev(current_));
        current_ = target;
    } else {
        current_ = FirstVisibleFrom(index.Head());
    }
    eof_ = bof_ = current_ == nullptr;
    ResetViews();
}
