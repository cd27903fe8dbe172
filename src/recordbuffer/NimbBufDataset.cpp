#include "recordbuffer/NimbBufDataset.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Error.h"
#include "platform/TextCompare.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/RecordStore.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::CompareCells;
using recordbuffer_internal::FormatMessage;
using recordbuffer_internal::SplitFieldNames;
using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TBufRecord;
using recordbuffer_internal::TKeyField;
using recordbuffer_internal::TRecordStore;

namespace {

const char* const kDefaultOrder = "DEFAULT_ORDER";
const TVariant kNullCell;

bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& entry : names) {
        if (SameTextAscii(entry, name)) return true;
    }
    return false;
}

}  // namespace

TNimbCustomBufDataset::TNimbCustomBufDataset() = default;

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

void TNimbCustomBufDataset::CheckBrowseMode() {
    CheckActive();
    if (State() == TDataSetState::Edit || State() == TDataSetState::Insert) {
        if (Modified())
            Post();
        else
            Cancel();
    }
}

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
    try {
        Open();
    } catch (...) {
        nextAutoInc_ = -1;
        throw;
    }
}

void TNimbCustomBufDataset::Open() {
    if (Active()) return;
    CallEvent(BeforeOpen);
    OpenCursor();
    SetState(TDataSetState::Browse);
    SetModified(false);
    current_ = FirstVisibleFrom(CurrentIndex().Head());
    bof_ = true;
    eof_ = current_ == nullptr;
    ResetViews();
    CallEvent(AfterOpen);
    DoAfterScroll();
}

void TNimbCustomBufDataset::OpenCursor() {
    for (const TFieldDef& def : FieldDefs().Items()) {
        if (def.DataType == TFieldType::Unknown) {
            throw EMervaneError(
                FormatMessage("Fieldtype %s is not supported", {FieldTypeName(def.DataType)}));
        }
    }
    if (FieldCount() == 0 || !BindFields()) {
        throw EMervaneError("Missing (compatible) underlying dataset, can not open");
    }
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
    if (!hadIndexes) currentIndex_ = 0;
    // Every index needs its link slot in each record.
    maxIndexesCount_ = std::max(maxIndexesCount_, static_cast<int>(indexes_.size()));
    try {
        for (size_t slot = 1; slot < indexes_.size(); ++slot) {
            TBufIndex& index = *indexes_[slot];
            index.Plan.clear();
            if (slot == 1 && currentIndex_ != 1) continue;
            BuildIndexPlan(index);
        }
        std::unique_ptr<TNimbBufDatasetParser> parser;
        if (!filterText_.empty()) ParseFilterText(filterText_, parser);
        store_ = std::make_unique<TRecordStore>(maxIndexesCount_, FieldDefs().Count());
        filterParser_ = std::move(parser);
    } catch (...) {
        store_.reset();
        throw;
    }
    for (auto& index : indexes_) index->Clear();
    recordCount_ = 0;
    ++openSerial_;
    InvalidateRows();
}

void TNimbCustomBufDataset::Close() {
    if (!Active()) return;
    CallEvent(BeforeClose);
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

const TVariant& TNimbCustomBufDataset::ActiveCell(int defIndex) const {
    switch (State()) {
        case TDataSetState::Edit:
        case TDataSetState::Insert:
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
    editBuffer_.at(defIndex) = std::move(value);
    SetModified(true);
}

// ---- indexes: internals --------------------------------------------------

void TNimbCustomBufDataset::EnsureBuiltInIndexes() {
    if (!indexes_.empty()) return;
    auto defaultOrder = std::make_unique<TBufIndex>(&store_, 0);
    defaultOrder->Name = kDefaultOrder;
    indexes_.push_back(std::move(defaultOrder));
    indexes_.push_back(std::make_unique<TBufIndex>(&store_, 1));
    currentIndex_ = 0;
}

TBufIndex& TNimbCustomBufDataset::CurrentIndex() const { return *indexes_.at(currentIndex_); }

void TNimbCustomBufDataset::BuildIndexPlan(TBufIndex& index) const {
    const std::vector<std::string> names = SplitFieldNames(index.Fields);
    if (names.empty()) throw EMervaneError("There are no fields selected to base the index on");
    const std::vector<std::string> descending = SplitFieldNames(index.DescFields);
    const std::vector<std::string> caseInsensitive = SplitFieldNames(index.CaseInsFields);
    std::vector<TKeyField> plan;
    for (const std::string& name : names) {
        const TField& field = FieldByName(name);
        if (field.DataType() == TFieldType::Unknown || !field.IsBound()) {
            throw EMervaneError(
                FormatMessage("Field \"%s\" has an invalid field type (%s) to base index on.",
                              {field.FieldName(), FieldTypeName(field.DataType())}));
        }
        TKeyField key;
        key.Cell = field.FieldDefIndex();
        key.Type = field.DataType();
        key.Descending = (index.Options & ixDescending) != 0 || ContainsName(descending, name);
        key.CaseInsensitive = ContainsName(caseInsensitive, name);
        plan.push_back(key);
    }
    index.Plan = std::move(plan);
}

void TNimbCustomBufDataset::ResolveDeferred() const {
    if (!indexes_.empty()) CurrentIndex().ResolveDeferred();
}

void TNimbCustomBufDataset::ResolveAllDeferred() const {
    for (const auto& index : indexes_) index->ResolveDeferred();
}

// ---- filter --------------------------------------------------------------

void TNimbCustomBufDataset::ParseFilterText(const std::string& text,
                                            std::unique_ptr<TNimbBufDatasetParser>& parser) {
    std::vector<TFilterField> fields;
    for (int index = 0; index < FieldCount(); ++index) {
        const TField& field = Fields(index);
        if (!field.IsBound()) continue;
        fields.push_back(
            TFilterField{field.FieldName(), field.DataType(), field.Size(), field.FieldDefIndex()});
    }
    auto fresh = std::make_unique<TNimbBufDatasetParser>(
        std::move(fields), (FilterOptions() & foNoPartialCompare) == 0,
        (FilterOptions() & foCaseInsensitive) != 0);
    fresh->ParseExpression(text);
    parser = std::move(fresh);
}

bool TNimbCustomBufDataset::Accepts(TBufRecord* record) const {
    if (!Filtered()) return true;
    // The record test runs in filter state, with the tested record as the
    // record every field reads.
    auto* self = const_cast<TNimbCustomBufDataset*>(this);
    TBufRecord* const savedRecord = filterRecord_;
    const TDataSetState savedState = State();
    const auto restore = [&]() {
        self->filterRecord_ = savedRecord;
        self->SetState(savedState);
    };
    self->filterRecord_ = record;
    self->SetState(TDataSetState::Filter);
    bool accept = true;
    try {
        if (OnFilterRecord) OnFilterRecord(*self, accept);
        if (accept && filterParser_ != nullptr && filterParser_->HasExpression()) {
            accept = filterParser_->Evaluate(store_->Cells(record));
        }
        if (accept) accept = self->AcceptRecordStep();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return accept;
}

void TNimbCustomBufDataset::SetFilter(const std::string& text) {
    if (text == filterText_) return;
    if (!Active()) {
        filterText_ = text;
        return;
    }
    std::unique_ptr<TNimbBufDatasetParser> parser;
    if (!text.empty()) ParseFilterText(text, parser);
    filterParser_ = std::move(parser);
    filterText_ = text;
    if (Filtered()) ReReadVisible();
}

void TNimbCustomBufDataset::SetFiltered(bool value) {
    if (value == filtered_) return;
    filtered_ = value;
    if (Active()) ReReadVisible();
}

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
// Otherwise one binary search finds the first bound and the end of the
// (usually short) range is galloped to from there. The bounds are the same
// either way.
bool TNimbCustomBufDataset::VisibleKeyRange(size_t& first, size_t& last,
                                            const std::vector<TBufRecord*>*& bucket,
                                            TBufRecord* near) const {
    bucket = nullptr;
    if (!Filtered() || indexes_.empty()) return false;
    std::vector<int> cells;
    std::vector<TVariant> keys;
    if (!FilterKeyRange(cells, keys) || cells.empty() || cells.size() != keys.size()) return false;
    ResolveDeferred();
    const TBufIndex& index = CurrentIndex();
    std::vector<const TVariant*> keyInPlan;
    bool leading = index.Sorted() && index.Plan.size() >= cells.size();
    for (size_t position = 0; leading && position < cells.size(); ++position) {
        const auto at = std::find(cells.begin(), cells.end(), index.Plan[position].Cell);
        if (at == cells.end())
            leading = false;
        else
            keyInPlan.push_back(&keys[static_cast<size_t>(at - cells.begin())]);
    }
    if (!leading) {
        bucket = &KeyBucket(cells, keys);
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
    const auto before = [&](TBufRecord* record) { return compareToKey(record) < 0; };
    const auto notAfter = [&](TBufRecord* record) { return compareToKey(record) <= 0; };
    const size_t count = order_.size();
    // The first position not before the key, galloping backwards from a
    // position that is not before it.
    const auto lowerFrom = [&](size_t from) {
        size_t high = from;
        size_t step = 1;
        while (step <= high && !before(order_[high - step])) {
            high -= step;
            step *= 2;
        }
        const size_t low = step <= high ? high - step + 1 : 0;
        return static_cast<size_t>(
            std::partition_point(order_.begin() + low, order_.begin() + high, before) -
            order_.begin());
    };
    // The first position after the key, galloping forwards from a position
    // with nothing after the key before it.
    const auto upperFrom = [&](size_t from) {
        size_t low = from;
        size_t step = 1;
        while (step <= count - low && notAfter(order_[low + step - 1])) {
            low += step;
            step *= 2;
        }
        const size_t high = std::min(count, low + step - 1);
        return static_cast<size_t>(
            std::partition_point(order_.begin() + low, order_.begin() + high, notAfter) -
            order_.begin());
    };
    if (near != nullptr && compareToKey(near) == 0) {
        const size_t at = static_cast<size_t>(near->OrderPos);
        first = lowerFrom(at);
        last = upperFrom(at + 1);
        return true;
    }
    first = static_cast<size_t>(std::partition_point(order_.begin(), order_.end(), before) -
                                order_.begin());
    last = upperFrom(first);
    return true;
}

namespace {

// The exact stored values of some cells as one map key.
std::string BucketKey(const TVariant* values, const std::vector<int>* cells) {
    std::string key;
    const size_t count = cells != nullptr ? cells->size() : 0;
    for (size_t position = 0; position < count; ++position) {
        const TVariant& value = values[(*cells)[position]];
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
    return key;
}

}  // namespace

const std::vector<TBufRecord*>& TNimbCustomBufDataset::KeyBucket(
    const std::vector<int>& cells, const std::vector<TVariant>& keys) const {
    static const std::vector<TBufRecord*> kNone;
    EnsurePositions();  // callers read OrderPos
    if (bucketStamp_ != changeStamp_ || bucketCells_ != cells) {
        buckets_.clear();
        bucketCells_ = cells;
        for (TBufRecord* record : order_) {
            buckets_[BucketKey(store_->Cells(record), &bucketCells_)].push_back(record);
        }
        bucketStamp_ = changeStamp_;
    }
    std::vector<int> positions(cells.size());
    for (size_t position = 0; position < cells.size(); ++position)
        positions[position] = static_cast<int>(position);
    const auto found = buckets_.find(BucketKey(keys.data(), &positions));
    return found == buckets_.end() ? kNone : found->second;
}

TBufRecord* TNimbCustomBufDataset::FirstVisibleFrom(TBufRecord* record) const {
    size_t first = 0;
    size_t last = 0;
    const std::vector<TBufRecord*>* bucket = nullptr;
    const bool ranged = record != nullptr && VisibleKeyRange(first, last, bucket, record);
    if (ranged && bucket != nullptr) {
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
    const std::vector<TBufRecord*>* bucket = nullptr;
    const bool ranged = record != nullptr && VisibleKeyRange(first, last, bucket, record);
    if (ranged && bucket != nullptr) {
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

// ---- derived views -------------------------------------------------------

void TNimbCustomBufDataset::InvalidateRows() const {
    ++changeStamp_;
    orderValid_ = false;
    rowsValid_ = false;
}

void TNimbCustomBufDataset::EnsureOrder() const {
    orderInUse_ = true;
    if (orderValid_) return;
    order_.clear();
    if (Active()) {
        ResolveDeferred();
        const TBufIndex& index = CurrentIndex();
        order_.reserve(static_cast<size_t>(recordCount_));
        for (TBufRecord* record = index.Head(); record != nullptr; record = index.Next(record)) {
            record->OrderPos = static_cast<int32_t>(order_.size());
            order_.push_back(record);
        }
    }
    orderValid_ = true;
    positionsValid_ = true;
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
    EnsureOrder();
    size_t first = 0;
    size_t last = order_.size();
    const std::vector<TBufRecord*>* bucket = nullptr;
    const bool ranged = VisibleKeyRange(first, last, bucket);
    std::vector<TBufRecord*> rows;
    if (bucket != nullptr) {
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

// The order of the current index is kept: re-reading changes only which
// records are visible. Index changes invalidate the order themselves.
void TNimbCustomBufDataset::ResetViews() {
    rowsValid_ = false;
    if (!NotificationsActive()) return;
    Notify(TDataNotificationKind::BeforeReset);
    Notify(TDataNotificationKind::AfterReset);
    Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
}

void TNimbCustomBufDataset::ControlsReenabled() { InvalidateRows(); }

int TNimbCustomBufDataset::VisibleRecordCount() const {
    if (!Active()) return 0;
    EnsureRows();
    return static_cast<int>(rows_.size());
}

TVariant TNimbCustomBufDataset::ReadVisibleField(int row, int fieldIndex) const {
    if (!Active() || fieldIndex < 0 || fieldIndex >= FieldCount()) return TVariant();
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return TVariant();
    const int cell = Fields(fieldIndex).FieldDefIndex();
    if (cell < 0) return TVariant();
    return store_->Cells(rows_[row])[cell];
}

int TNimbCustomBufDataset::CurrentVisibleRow() const {
    if (!Active() || current_ == nullptr) return -1;
    EnsureRows();
    return current_->RowPos;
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

// ---- editing -------------------------------------------------------------

void TNimbCustomBufDataset::Append() { BeginNewRecord(true); }

void TNimbCustomBufDataset::Insert() { BeginNewRecord(false); }

void TNimbCustomBufDataset::BeginNewRecord(bool append) {
    CheckActive();
    if (ReadOnly()) throw EMervaneError("Cannot modify a read-only dataset.");
    CheckBrowseMode();
    CallEvent(BeforeInsert);
    BeforeInsertStep();
    CallEvent(BeforeScroll);
    insertAppends_ = append || current_ == nullptr;
    insertBefore_ = insertAppends_ ? nullptr : current_;
    editBuffer_.assign(static_cast<size_t>(store_->CellCount()), TVariant());
    SetModified(false);
    SetState(TDataSetState::Insert);
    try {
        CallEvent(OnNewRecord);
        NewRecordStep();
    } catch (...) {
        editBuffer_.clear();
        SetState(TDataSetState::Browse);
        SetModified(false);
        throw;
    }
    SetModified(false);
    CallEvent(AfterInsert);
    AfterInsertStep();
    DoAfterScroll();
}

void TNimbCustomBufDataset::Edit() {
    CheckActive();
    if (State() == TDataSetState::Edit || State() == TDataSetState::Insert) return;
    if (ReadOnly()) throw EMervaneError("Cannot modify a read-only dataset.");
    if (current_ == nullptr) {
        Append();
        return;
    }
    CallEvent(BeforeEdit);
    BeforeEditStep();
    const TVariant* cells = store_->Cells(current_);
    editBuffer_.assign(cells, cells + store_->CellCount());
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

void TNimbCustomBufDataset::LinkNewRecord(TBufRecord* record) {
    if (!insertAppends_) ResolveAllDeferred();
    for (size_t slot = 0; slot < indexes_.size(); ++slot) {
        if (slot == 1 && currentIndex_ != 1) continue;  // kept only while current
        TBufIndex& index = *indexes_[slot];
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
    if (announce) EnsureRows();
    if (autoIncDef_ >= 0) editBuffer_[autoIncDef_] = TVariant(static_cast<int64_t>(nextAutoInc_++));
    ++changeStamp_;
    TBufRecord* record = store_->Allocate();
    TVariant* cells = store_->Cells(record);
    for (size_t cell = 0; cell < editBuffer_.size(); ++cell)
        cells[cell] = std::move(editBuffer_[cell]);
    editBuffer_.clear();
    LinkNewRecord(record);
    ++recordCount_;
    current_ = record;
    eof_ = bof_ = false;
    SetState(TDataSetState::Browse);

    const bool atEnd = PlaceNewInOrder(record);
    if (announce) {
        if (atEnd && orderValid_) {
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

bool TNimbCustomBufDataset::EditChangesCell(const TVariant* cells, int cell) const {
    const size_t at = static_cast<size_t>(cell);
    return at < editBuffer_.size() && !(cells[at] == editBuffer_[at]);
}

void TNimbCustomBufDataset::PostEdit() {
    const bool announce = NotificationsActive();
    if (announce) EnsureRows();
    TBufRecord* record = current_;
    const int oldRow = rowsValid_ ? record->RowPos : -1;
    ResolveAllDeferred();
    TVariant* cells = store_->Cells(record);
    for (const int cell : bucketCells_) {
        if (EditChangesCell(cells, cell)) ++changeStamp_;
    }
    // Only an index whose key the edit changed can need the record moved;
    // the others keep it in place without reading its neighbours.
    std::vector<size_t> rekeyed;
    for (size_t slot = 1; slot < indexes_.size(); ++slot) {
        if (slot == 1 && currentIndex_ != 1) continue;
        const std::vector<TKeyField>& plan = indexes_[slot]->Plan;
        if (std::any_of(plan.begin(), plan.end(),
                        [&](const TKeyField& key) { return EditChangesCell(cells, key.Cell); })) {
            rekeyed.push_back(slot);
        }
    }
    for (size_t cell = 0; cell < editBuffer_.size(); ++cell)
        cells[cell] = std::move(editBuffer_[cell]);
    editBuffer_.clear();
    bool movedInCurrent = false;
    for (const size_t slot : rekeyed) {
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
    if (movedInCurrent || (Filtered() && Accepts(record) != (oldRow >= 0))) rowsValid_ = false;
}

void TNimbCustomBufDataset::Cancel() {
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
    if (State() == TDataSetState::Edit) {
        editBuffer_.clear();
        SetModified(false);
        SetState(TDataSetState::Browse);
    }
    TBufRecord* record = current_;
    ResolveAllDeferred();
    const bool announce = NotificationsActive();
    if (announce) EnsureRows();
    const int row = rowsValid_ ? record->RowPos : -1;

    TBufIndex& index = CurrentIndex();
    bool forward = true;
    TBufRecord* target = FirstVisibleFrom(index.Next(record));
    if (target == nullptr) {
        forward = false;
        target = LastVisibleFrom(index.Prev(record));
    }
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
    store_->Free(record);
    current_ = target;
    eof_ = !forward || target == nullptr;
    bof_ = target == nullptr;
    if (announce && row >= 0) Notify(TDataNotificationKind::AfterRemoveRow, row);
    CallEvent(AfterDelete);
    AfterDeleteStep();
    if (NotificationsActive()) Notify(TDataNotificationKind::Scrolled, CurrentVisibleRow());
    DoAfterScroll();
}

// ---- searching -----------------------------------------------------------

TBufRecord* TNimbCustomBufDataset::FindFirstMatch(const std::vector<int>& defIndexes,
                                                  const std::vector<TVariant>& keys,
                                                  TLocateOptions options) const {
    const bool caseInsensitive = (options & loCaseInsensitive) != 0;
    const bool partial = (options & loPartialKey) != 0;
    std::vector<TFieldType> types;
    for (int cell : defIndexes) types.push_back(FieldDefs()[cell].DataType);
    const auto matches = [&](TBufRecord* record) {
        const TVariant* cells = store_->Cells(record);
        for (size_t key = 0; key < defIndexes.size(); ++key) {
            size_t partialChars = 0;
            if (partial && IsTextFieldType(types[key]) && keys[key].IsText()) {
                partialChars = recordbuffer_internal::Utf8Length(keys[key].Text());
                if (partialChars == 0) continue;  // an empty partial key matches any text
            }
            if (CompareCells(cells[defIndexes[key]], keys[key], types[key], caseInsensitive,
                             partialChars) != 0) {
                return false;
            }
        }
        return true;
    };

    ResolveDeferred();
    const TBufIndex& index = CurrentIndex();
    // A binary search is possible when the index's leading key fields are
    // exactly the searched fields and index equality includes the searched
    // equality (a case-insensitive search needs case-insensitive key fields).
    bool ordered = index.Sorted() && !partial && index.Plan.size() >= defIndexes.size();
    std::vector<const TVariant*> keyInPlan;
    for (size_t position = 0; ordered && position < defIndexes.size(); ++position) {
        const TKeyField& planField = index.Plan[position];
        const auto at = std::find(defIndexes.begin(), defIndexes.end(), planField.Cell);
        if (at == defIndexes.end()) {
            ordered = false;
            break;
        }
        if (caseInsensitive && IsTextFieldType(planField.Type) && !planField.CaseInsensitive) {
            ordered = false;
        }
        keyInPlan.push_back(&keys[at - defIndexes.begin()]);
    }
    // An exact, case-sensitive search on text keys matches exactly the
    // records whose stored texts are byte-equal to the keys (the locale
    // comparison ranks only byte-equal texts equal), so the value-to-records
    // map answers it without a walk over every record; its entries are in
    // the current order, so the first accepted one is the scan's answer.
    bool exactText = !ordered && !caseInsensitive && !partial;
    for (size_t key = 0; exactText && key < defIndexes.size(); ++key) {
        exactText = IsTextFieldType(types[key]) && keys[key].IsText();
    }
    if (exactText) {
        for (TBufRecord* record : KeyBucket(defIndexes, keys)) {
            if (Accepts(record)) return record;
        }
        return nullptr;
    }
    if (!ordered) {
        for (TBufRecord* record = index.Head(); record != nullptr; record = index.Next(record)) {
            if (matches(record) && Accepts(record)) return record;
        }
        return nullptr;
    }
    const auto compareToKey = [&](TBufRecord* record) {
        const TVariant* cells = store_->Cells(record);
        for (size_t position = 0; position < keyInPlan.size(); ++position) {
            const TKeyField& planField = index.Plan[position];
            int result = CompareCells(cells[planField.Cell], *keyInPlan[position], planField.Type,
                                      planField.CaseInsensitive);
            if (result != 0) return planField.Descending ? -result : result;
        }
        return 0;
    };
    EnsureOrder();
    auto at = std::partition_point(order_.begin(), order_.end(),
                                   [&](TBufRecord* record) { return compareToKey(record) < 0; });
    for (; at != order_.end() && compareToKey(*at) == 0; ++at) {
        if (matches(*at) && Accepts(*at)) return *at;
    }
    return nullptr;
}

bool TNimbCustomBufDataset::Locate(std::string_view keyFields,
                                   const std::vector<TVariant>& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    const std::vector<std::string> names = SplitFieldNames(keyFields);
    std::vector<TVariant> values = keyValues;
    if (values.size() == 1 && values[0].Kind() == TVariant::TKind::Array)
        values = values[0].Items();
    std::vector<int> cells;
    std::vector<TVariant> keys;
    for (size_t position = 0; position < names.size(); ++position) {
        const TField& field = FieldByName(names[position]);
        if (!field.IsBound()) {
            throw EMervaneError("Missing (compatible) underlying dataset, can not open");
        }
        cells.push_back(field.FieldDefIndex());
        const TVariant value = position < values.size() ? values[position] : TVariant();
        if (IsTextFieldType(field.DataType()) || value.IsNull()) {
            keys.push_back(value.IsNull() ? TVariant() : TVariant(value.ToString()));
            continue;
        }
        try {
            keys.push_back(field.ConvertForStore(value));
        } catch (const EMervaneError&) {
            return false;  // a value the field cannot hold matches no record
        }
    }
    if (names.empty() || recordCount_ == 0) return false;
    TBufRecord* found = FindFirstMatch(cells, keys, options);
    if (found == nullptr) return false;
    MoveTo(found);
    return true;
}

TVariant TNimbCustomBufDataset::Lookup(std::string_view keyFields,
                                       const std::vector<TVariant>& keyValues,
                                       std::string_view resultFields) {
    CheckActive();
    CheckBrowseMode();
    std::vector<const TField*> results;
    for (const std::string& name : SplitFieldNames(resultFields))
        results.push_back(&FieldByName(name));
    const TBookmark remembered = GetBookmark();
    if (!Locate(keyFields, keyValues, 0)) return TVariant();
    TVariant value;
    if (results.size() == 1) {
        value = results[0]->Value();
    } else {
        std::vector<TVariant> items;
        for (const TField* field : results) items.push_back(field->Value());
        value = TVariant::Array(std::move(items));
    }
    if (BookmarkValid(remembered)) GotoBookmark(remembered);
    return value;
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

// ---- refresh -------------------------------------------------------------

void TNimbCustomBufDataset::Refresh() { ReReadVisible(); }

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

// ---- indexes: operations -------------------------------------------------

std::string TNimbCustomBufDataset::IndexFieldNames() const {
    if (indexes_.empty() || currentIndex_ != 1) return std::string();
    return indexes_[1]->Fields;
}

std::string TNimbCustomBufDataset::IndexName() const {
    if (indexes_.empty()) return std::string();
    return CurrentIndex().Name;
}

void TNimbCustomBufDataset::SetIndexName(const std::string& name) {
    int target = -1;
    if (name.empty()) {
        target = 0;
    } else {
        for (size_t slot = 0; slot < indexes_.size(); ++slot) {
            if (slot != 1 && SameTextAscii(indexes_[slot]->Name, name)) {
                target = static_cast<int>(slot);
                break;
            }
        }
    }
    if (target < 0) return;
    EnsureBuiltInIndexes();
    if (!Active()) {
        currentIndex_ = target;
        return;
    }
    CheckBrowseMode();
    indexes_[target]->ResolveDeferred();
    currentIndex_ = target;
    InvalidateRows();
    ReReadVisible();
}

void TNimbCustomBufDataset::SetIndexFieldNames(const std::string& fields) {
    if (Trim(fields).empty()) {
        SetIndexName(std::string());
        return;
    }
    if (!Active()) {
        if (SplitFieldNames(fields).empty()) {
            throw EMervaneError("There are no fields selected to base the index on");
        }
        EnsureBuiltInIndexes();
        indexes_[1]->Fields = fields;
        currentIndex_ = 1;
        return;
    }
    CheckBrowseMode();
    TBufIndex trial(&store_, 1);
    trial.Fields = fields;
    BuildIndexPlan(trial);  // raises before anything changes
    TBufIndex& fieldList = *indexes_[1];
    fieldList.Fields = fields;
    fieldList.DescFields.clear();
    fieldList.CaseInsFields.clear();
    fieldList.Options = 0;
    fieldList.Plan = std::move(trial.Plan);
    fieldList.BuildFrom(*indexes_[0]);
    currentIndex_ = 1;
    InvalidateRows();
    ReReadVisible();
}

void TNimbCustomBufDataset::AddIndex(const std::string& name, const std::string& fields,
                                     TIndexOptions options, const std::string& descFields,
                                     const std::string& caseInsFields) {
    if (SplitFieldNames(fields).empty()) {
        throw EMervaneError("There are no fields selected to base the index on");
    }
    const size_t builtIns = indexes_.empty() ? 2 : 0;
    const int newCount = static_cast<int>(indexes_.size() + builtIns + 1);
    if (Active() && newCount > maxIndexesCount_) {
        throw EMervaneError("The maximum amount of indexes is reached");
    }
    auto index = std::make_unique<TBufIndex>(&store_, newCount - 1);
    index->Name = name;
    index->Fields = fields;
    index->DescFields = descFields;
    index->CaseInsFields = caseInsFields;
    index->Options = options;
    if (Active()) {
        BuildIndexPlan(*index);
        index->BuildFrom(*indexes_[0]);
    }
    EnsureBuiltInIndexes();
    indexes_.push_back(std::move(index));
    if (!Active() && maxIndexesCount_ < newCount) maxIndexesCount_ = newCount;
}

bool TNimbCustomBufDataset::SortByField(const std::string& fieldName) {
    if (FindField(fieldName) == nullptr) return false;
    const std::string current = IndexName();
    IndexDefs();
    const std::string ascending = fieldName + "__IdxA";
    const std::string descending = fieldName + "__IdxD";
    const std::string target = current == ascending ? descending : ascending;
    if (indexDefs_.IndexOf(target) < 0) {
        if (target == ascending)
            AddIndex(target, fieldName);
        else
            AddIndex(target, fieldName, ixDescending, fieldName);
    }
    SetIndexName(target);
    return true;
}

const TIndexDefs& TNimbCustomBufDataset::IndexDefs() const {
    indexDefs_.items_.clear();
    for (const auto& index : indexes_) {
        indexDefs_.items_.push_back(TIndexDef{index->Name, index->Fields, index->DescFields,
                                              index->CaseInsFields, index->Options});
    }
    return indexDefs_;
}

int TIndexDefs::IndexOf(std::string_view name) const {
    for (size_t index = 0; index < items_.size(); ++index) {
        if (SameTextAscii(items_[index].Name, name)) return static_cast<int>(index);
    }
    return -1;
}
