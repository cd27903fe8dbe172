// TNimbCustomBufDataset: moving through the visible records, the key ranges of
// derived datasets, and bookmarks.

#include <algorithm>

#include "platform/Error.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/NimbBufDataset.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/Gallop.h"
#include "recordbuffer/internal/KeyBuckets.h"
#include "recordbuffer/internal/RecordStore.h"

using recordbuffer_internal::CompareCells;
using recordbuffer_internal::GallopBackward;
using recordbuffer_internal::GallopForward;
using recordbuffer_internal::PartitionPoint;
using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TBufRecord;
using recordbuffer_internal::TKeyBuckets;
using recordbuffer_internal::TKeyField;

// ---- navigation ----------------------------------------------------------

// The positions [first, last) of order_ that a derived dataset's key range
// (FilterKeyRange) leaves to test; false when there is none to use.
// When bucket is set, the records to test are its entries (in the current
// order) instead of a range of order_.
// near, when given, is a record the caller starts from. When it holds the
// key, the bounds are found by galloping outwards from its position, which
// reads a few neighbours instead of two binary searches over the whole
// order: walking a filtered detail record by record otherwise paid both
// searches at every step, each a chain of cache misses on a large table.
// Otherwise they are galloped to from the cursor when there is one (see
// below); without one a binary search finds the first bound and the end of
// the (usually short) range is galloped to from there. The bounds are the
// same either way.
bool TNimbCustomBufDataset::VisibleKeyRange(size_t& first, size_t& last,
                                            std::optional<TRecordSpan>& bucket, TBufRecord* near,
                                            TKeyRangeEnds ends) const {
    bucket.reset();
    if (!Filtered() || indexes_.empty()) return false;
    std::vector<int>& cells = rangeCells_;
    std::vector<TVariant>& keys = rangeKeys_;
    cells.clear();
    keys.clear();
    if (!FilterKeyRange(cells, keys) || cells.empty() || cells.size() != keys.size()) return false;
    ResolveDeferred();
    const TBufIndex& index = CurrentIndex();
    std::vector<const TVariant*>& keyInPlan = rangeKeyInPlan_;
    keyInPlan.clear();
    bool leading = index.Sorted() && index.Plan.size() >= cells.size();
    for (size_t position = 0; leading && position < cells.size(); ++position) {
        const auto at = std::find(cells.begin(), cells.end(), index.Plan[position].Cell);
        if (at == cells.end())
            leading = false;
        else
            keyInPlan.push_back(&keys[static_cast<size_t>(at - cells.begin())]);
    }
    if (!leading) {
        bucket = KeyBucket(cells, keys);
        return true;
    }
    const auto compareToKey = [&](TBufRecord* record) {
        const TVariant* recordCells = store_->Cells(record);
        for (size_t position = 0; position < keyInPlan.size(); ++position) {
            const TKeyField& planField = index.Plan[position];
            const int result = CompareCells(recordCells[planField.Cell], *keyInPlan[position],
                                            planField.Type, planField.CaseInsensitive);
            if (result != 0) return planField.Descending ? -result : result;
        }
        return 0;
    };
    EnsurePositions();  // callers read OrderPos
    const auto before = [&](size_t position) { return compareToKey(order_[position]) < 0; };
    const auto notAfter = [&](size_t position) { return compareToKey(order_[position]) <= 0; };
    const size_t count = order_.size();
    if (near != nullptr && compareToKey(near) == 0) {
        // A walk forwards from near never looks before it, a walk backwards
        // never after it, so that end of the range is not searched.
        const size_t at = static_cast<size_t>(near->OrderPos);
        first = ends == TKeyRangeEnds::FromNear ? at : GallopBackward(at, before);
        last = ends == TKeyRangeEnds::ToNear ? at + 1 : GallopForward(at + 1, count, notAfter);
        return true;
    }
    if (current_ != nullptr && current_ != near) {
        // A detail refreshed again for the same master is asked for the
        // range its cursor already stands in, one refreshed for the master's
        // next record (masters walked in the detail's key order) for the
        // range just after it: galloped to from the cursor either way.
        const size_t at = static_cast<size_t>(current_->OrderPos);
        const int side = compareToKey(current_);
        first = side < 0 ? GallopForward(at + 1, count, before) : GallopBackward(at, before);
        last = GallopForward(side == 0 ? at + 1 : first, count, notAfter);
        return true;
    }
    first = PartitionPoint(0, count, before);
    last = GallopForward(first, count, notAfter);
    return true;
}

namespace {

// The exact stored values of some cells as one map key, written into key:
// values[cells[i]] for each cell, or values[0..count) without cells.
void WriteBucketKey(std::string& key, const TVariant* values, const std::vector<int>* cells,
                    size_t count) {
    key.clear();
    for (size_t position = 0; position < count; ++position) {
        const TVariant& value = values[cells != nullptr ? (*cells)[position] : position];
        key.push_back(static_cast<char>('A' + static_cast<int>(value.Kind())));
        switch (value.Kind()) {
            case TVariant::TKind::Text:
                key += value.Text();
                break;
            case TVariant::TKind::Integer:
                key += std::to_string(value.Integer());
                break;
            case TVariant::TKind::Float:
                key += std::to_string(value.Float());
                break;
            case TVariant::TKind::Boolean:
                key.push_back(value.Boolean() ? '1' : '0');
                break;
            default:
                break;
        }
        key.push_back('\x1f');
    }
}

// True when a cell's part of the map key equals the key value's part: the
// same kind and the same written value (as WriteBucketKey writes it; the two
// change together).
bool SameBucketValue(const TVariant& cell, const TVariant& key) {
    if (cell.Kind() != key.Kind()) return false;
    switch (cell.Kind()) {
        case TVariant::TKind::Text:
            return cell.Text() == key.Text();
        case TVariant::TKind::Integer:
            return cell.Integer() == key.Integer();
        case TVariant::TKind::Float:
            return std::to_string(cell.Float()) == std::to_string(key.Float());
        case TVariant::TKind::Boolean:
            return cell.Boolean() == key.Boolean();
        default:
            return true;
    }
}

// Distinct keys answered by a walk over the records before the whole map is
// built: a walk costs about a third of building the map, and a dataset
// often asks for one key or two between changes (a detail put back on its
// master after its records were rewritten).
constexpr size_t kBucketWalksBeforeMap = 2;

}  // namespace

// The map is filled on demand: after a change the first keys asked for get
// a list of their own from a walk over the records, and only a further key
// builds the lists of all of them. Lists are never replaced while the
// records stay unchanged, so a list handed out stays valid.
TNimbCustomBufDataset::TRecordSpan TNimbCustomBufDataset::KeyBucket(
    const std::vector<int>& cells, const std::vector<TVariant>& keys) const {
    EnsurePositions();  // callers read OrderPos
    if (bucketStamp_ != changeStamp_ || bucketCells_ != cells) {
        walkedBuckets_.clear();
        if (keyBuckets_ != nullptr) keyBuckets_->Clear();
        bucketCells_ = cells;
        bucketStamp_ = changeStamp_;
        bucketsComplete_ = false;
    }
    WriteBucketKey(bucketProbe_, keys.data(), nullptr, cells.size());
    if (bucketsComplete_) return keyBuckets_->Find(bucketProbe_);
    for (const auto& [key, records] : walkedBuckets_) {
        if (key == bucketProbe_) return records;
    }
    if (walkedBuckets_.size() < kBucketWalksBeforeMap) {
        // A list's records stay where they are when the outer vector grows.
        walkedBuckets_.emplace_back(bucketProbe_, WalkForBucket(keys));
        return walkedBuckets_.back().second;
    }
    if (keyBuckets_ == nullptr) keyBuckets_ = std::make_unique<TKeyBuckets>();
    std::string key;
    for (TBufRecord* record : order_) {
        WriteBucketKey(key, store_->Cells(record), &bucketCells_, bucketCells_.size());
        keyBuckets_->Add(key, record);
    }
    keyBuckets_->Finish();
    bucketsComplete_ = true;
    return keyBuckets_->Find(bucketProbe_);
}

// The records, in the current order, whose map key equals the probe: with
// one cell, compared value by value; with several, by the written key (a
// text holding the separator can make different cells write the same key).
std::vector<TBufRecord*> TNimbCustomBufDataset::WalkForBucket(
    const std::vector<TVariant>& keys) const {
    std::vector<TBufRecord*> matching;
    if (bucketCells_.size() == 1) {
        const int cell = bucketCells_[0];
        for (TBufRecord* record : order_) {
            if (SameBucketValue(store_->Cells(record)[cell], keys[0])) matching.push_back(record);
        }
        return matching;
    }
    std::string key;
    for (TBufRecord* record : order_) {
        WriteBucketKey(key, store_->Cells(record), &bucketCells_, bucketCells_.size());
        if (key == bucketProbe_) matching.push_back(record);
    }
    return matching;
}

TBufRecord* TNimbCustomBufDataset::FirstVisibleFrom(TBufRecord* record) const {
    size_t first = 0;
    size_t last = 0;
    std::optional<TRecordSpan> bucket;
    const bool ranged =
        record != nullptr && VisibleKeyRange(first, last, bucket, record, TKeyRangeEnds::FromNear);
    if (ranged && bucket) {
        const int32_t from = record->OrderPos;
        auto at = std::partition_point(bucket->begin(), bucket->end(),
                                       [&](TBufRecord* entry) { return entry->OrderPos < from; });
        for (; at != bucket->end(); ++at) {
            if (Accepts(*at)) return *at;
        }
        return nullptr;
    }
    if (ranged) {
        for (size_t position = std::max(first, static_cast<size_t>(record->OrderPos));
             position < last; ++position) {
            if (Accepts(order_[position])) return order_[position];
        }
        return nullptr;
    }
    const TBufIndex& index = CurrentIndex();
    while (record != nullptr && !Accepts(record)) record = index.Next(record);
    return record;
}

TBufRecord* TNimbCustomBufDataset::LastVisibleFrom(TBufRecord* record) const {
    size_t first = 0;
    size_t last = 0;
    std::optional<TRecordSpan> bucket;
    const bool ranged =
        record != nullptr && VisibleKeyRange(first, last, bucket, record, TKeyRangeEnds::ToNear);
    if (ranged && bucket) {
        const int32_t from = record->OrderPos;
        auto at = std::partition_point(bucket->begin(), bucket->end(),
                                       [&](TBufRecord* entry) { return entry->OrderPos <= from; });
        while (at != bucket->begin()) {
            --at;
            if (Accepts(*at)) return *at;
        }
        return nullptr;
    }
    if (ranged) {
        size_t position = std::min(last, static_cast<size_t>(record->OrderPos) + 1);
        while (position > first) {
            --position;
            if (Accepts(order_[position])) return order_[position];
        }
        return nullptr;
    }
    const TBufIndex& index = CurrentIndex();
    while (record != nullptr && !Accepts(record)) record = index.Prev(record);
    return record;
}

void TNimbCustomBufDataset::DoAfterScroll() {
    CallEvent(AfterScroll);
    AfterScrollStep();
}

bool TNimbCustomBufDataset::MoveLeavesNoTrace() const {
    return !BeforeScroll && !AfterScroll && !NotificationsActive() &&
           AfterScrollStepLeavesNoTrace();
}

bool TNimbCustomBufDataset::RefreshLeavesNoTrace() const {
    const bool filterText = filterParser_ != nullptr && filterParser_->HasExpression();
    return State() == TDataSetState::Browse && !OnFilterRecord && !filterText &&
           RecordTestsAreQuiet() && MoveLeavesNoTrace();
}

void TNimbCustomBufDataset::MoveTo(TBufRecord* record) {
    CallEvent(BeforeScroll);
    current_ = record;
    eof_ = bof_ = false;
    if (NotificationsActive()) Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
    DoAfterScroll();
}

void TNimbCustomBufDataset::First() {
    CheckBrowsable();
    ResolveDeferred();
    TBufRecord* target = FirstVisibleFrom(CurrentIndex().Head());
    CallEvent(BeforeScroll);
    current_ = target;
    bof_ = true;
    eof_ = target == nullptr;
    if (NotificationsActive()) Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
    DoAfterScroll();
}

void TNimbCustomBufDataset::Last() {
    CheckBrowsable();
    ResolveDeferred();
    TBufRecord* target = LastVisibleFrom(CurrentIndex().Tail());
    CallEvent(BeforeScroll);
    current_ = target;
    eof_ = true;
    bof_ = target == nullptr;
    if (NotificationsActive()) Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
    DoAfterScroll();
}

void TNimbCustomBufDataset::Next() {
    CheckBrowsable();
    if (current_ == nullptr || eof_) {
        eof_ = true;
        return;
    }
    ResolveDeferred();
    TBufRecord* target = FirstVisibleFrom(CurrentIndex().Next(current_));
    if (target == nullptr) {
        eof_ = true;
        bof_ = false;
        return;
    }
    MoveTo(target);
}

void TNimbCustomBufDataset::Prior() {
    CheckBrowsable();
    if (current_ == nullptr || bof_) {
        bof_ = true;
        return;
    }
    ResolveDeferred();
    TBufRecord* target = LastVisibleFrom(CurrentIndex().Prev(current_));
    if (target == nullptr) {
        bof_ = true;
        eof_ = false;
        return;
    }
    MoveTo(target);
}

bool TNimbCustomBufDataset::IsEmpty() const { return !Active() || current_ == nullptr; }

int TNimbCustomBufDataset::RecNo() const {
    if (!Active() || State() == TDataSetState::Insert || current_ == nullptr) return 0;
    EnsurePositions();
    return current_->OrderPos + 1;
}

void TNimbCustomBufDataset::SetRecNo(int recNo) {
    CheckBrowsable();
    EnsureOrder();
    if (recNo < 1 || recNo > static_cast<int>(order_.size())) {
        throw EMervaneError("Could not find the requested record.");
    }
    MoveTo(order_[recNo - 1]);
}

// ---- bookmarks -----------------------------------------------------------

TBookmark TNimbCustomBufDataset::GetBookmark() const {
    if (!Active() || current_ == nullptr) return TBookmark();
    return TBookmark{current_, current_->Generation, openSerial_};
}

bool TNimbCustomBufDataset::BookmarkValid(const TBookmark& bookmark) const {
    if (!Active() || bookmark.IsEmpty() || bookmark.OpenSerial != openSerial_) return false;
    return store_->IsLive(bookmark.Record, bookmark.Generation);
}

void TNimbCustomBufDataset::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowsable();
    if (!BookmarkValid(bookmark)) throw EMervaneError("Could not find the requested record.");
    ResolveDeferred();
    MoveTo(static_cast<TBufRecord*>(const_cast<void*>(bookmark.Record)));
}
