#include "recordbuffer/internal/BufIndex.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextCompare.h"
#include "recordbuffer/internal/TextUtil.h"

namespace recordbuffer_internal {

namespace {
// How far an appended record is walked before it joins the unsorted tail.
constexpr int kAppendWalkLimit = 32;

template <typename T>
int Order(T left, T right) {
    return (left > right) - (left < right);
}

// -1, 0 or 1. Index keys and filter ranges compare texts all the time: with
// no collation locale taken, letter case counting, the order is that of the
// bytes, compared here without the general routine's calls.
int CompareTexts(std::string_view left, std::string_view right, bool caseInsensitive) {
    if (caseInsensitive) return Order(CompareLocaleText(left, right), 0);
    if (!LocaleComparesBytes()) return Order(CompareLocaleStr(left, right), 0);
    const size_t common = std::min(left.size(), right.size());
    const int result = common == 0 ? 0 : std::memcmp(left.data(), right.data(), common);
    if (result != 0) return Order(result, 0);
    return Order(left.size(), right.size());
}
}  // namespace

int CompareCells(const TVariant& left, const TVariant& right, TFieldType type, bool caseInsensitive,
                 size_t partialChars) {
    const bool leftNull = left.IsNull();
    const bool rightNull = right.IsNull();
    if (leftNull || rightNull) return Order(int(!leftNull), int(!rightNull));
    switch (type) {
        case TFieldType::String:
        case TFieldType::FixedChar: {
            if (!left.IsText() || !right.IsText()) break;
            if (partialChars > 0 && !left.Text().empty()) {
                const std::string cut = Utf8Substring(left.Text(), 0, partialChars);
                return CompareTexts(cut, right.Text(), caseInsensitive);
            }
            return CompareTexts(left.Text(), right.Text(), caseInsensitive);
        }
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            if (left.Kind() == TVariant::TKind::Integer &&
                right.Kind() == TVariant::TKind::Integer) {
                return Order(left.Integer(), right.Integer());
            }
            break;
        case TFieldType::Boolean:
            if (left.Kind() == TVariant::TKind::Boolean &&
                right.Kind() == TVariant::TKind::Boolean) {
                return Order(int(left.Boolean()), int(right.Boolean()));
            }
            break;
        default:
            break;
    }
    return Order(left.ToDouble(), right.ToDouble());
}

int TBufIndex::Compare(TBufRecord* left, TBufRecord* right) const {
    const TVariant* leftCells = (*store_)->Cells(left);
    const TVariant* rightCells = (*store_)->Cells(right);
    for (const TKeyField& key : Plan) {
        int result =
            CompareCells(leftCells[key.Cell], rightCells[key.Cell], key.Type, key.CaseInsensitive);
        if (result != 0) return key.Descending ? -result : result;
    }
    return 0;
}

void TBufIndex::Clear() {
    head_ = tail_ = deferredFrom_ = nullptr;
    DropTailEntries();
}

void TBufIndex::LinkBefore(TBufRecord* record, TBufRecord* before) {
    if (before == nullptr) {
        LinkAtEnd(record);
        return;
    }
    TBufRecord* previous = Prev(before);
    SetLinks(record, previous, before);
    SetPrev(before, record);
    if (previous != nullptr)
        SetNext(previous, record);
    else
        head_ = record;
}

void TBufIndex::LinkAfter(TBufRecord* record, TBufRecord* after) {
    LinkBefore(record, after == nullptr ? head_ : Next(after));
}

void TBufIndex::Unlink(TBufRecord* record) {
    // The gathered entries are the tail as appended; a record taken out of
    // the list while it has a tail makes them unsure. A guard: today every
    // unlink of an index with a tail resolves or drops the tail first.
    if (tailGathered_) DropTailEntries();
    TBufRecord* previous = Prev(record);
    TBufRecord* next = Next(record);
    if (deferredFrom_ == record) deferredFrom_ = next;
    if (previous != nullptr)
        SetNext(previous, next);
    else
        head_ = next;
    if (next != nullptr)
        SetPrev(next, previous);
    else
        tail_ = previous;
    SetLinks(record, nullptr, nullptr);
}

void TBufIndex::BuildFrom(const TBufIndex& source, std::vector<TBufRecord*>* order, bool rowsToo) {
    Clear();
    if (!Sorted()) {
        for (TBufRecord* record = source.Head(); record != nullptr; record = source.Next(record))
            LinkInOrder(record, order, rowsToo);
        return;
    }
    if (source.Head() == nullptr) return;
    for (TBufRecord* record : SortedChain(source, source.Head()))
        LinkInOrder(record, order, rowsToo);
}

void TBufIndex::PlaceAppended(TBufRecord* record) {
    if (deferredFrom_ != nullptr) {  // joins the unsorted tail
        GatherTailEntry(record);
        return;
    }
    TBufRecord* before = Prev(record);
    int steps = 0;
    while (before != nullptr && Compare(before, record) > 0) {
        if (++steps > kAppendWalkLimit) {
            deferredFrom_ = record;
            DropTailEntries();
            tailGathered_ = true;
            tailRunStarts_.push_back(0);
            GatherTailEntry(record);
            return;
        }
        before = Prev(before);
    }
    if (steps == 0) return;
    Unlink(record);
    LinkAfter(record, before);
}

bool TBufIndex::PlacePosted(TBufRecord* record) {
    TBufRecord* before = Prev(record);
    bool moved = false;
    while (before != nullptr && Compare(before, record) > 0) {
        before = Prev(before);
        moved = true;
    }
    if (moved) {
        Unlink(record);
        LinkAfter(record, before);
        return true;
    }
    TBufRecord* after = Next(record);
    while (after != nullptr && Compare(after, record) < 0) {
        after = Next(after);
        moved = true;
    }
    if (moved) {
        Unlink(record);
        LinkBefore(record, after);
    }
    return moved;
}

void TBufIndex::PlaceDeferredBefore(TBufRecord* record, TBufRecord* successor) {
    deferredFrom_ = nullptr;
    DropTailEntries();
    if (successor == nullptr) return;
    Unlink(record);
    LinkBefore(record, successor);
}

bool TBufIndex::ResolveDeferred(std::vector<TBufRecord*>* order, bool rowsToo) {
    if (deferredFrom_ == nullptr) return false;
    TBufRecord* tailFirst = deferredFrom_;
    deferredFrom_ = nullptr;
    std::vector<TBufRecord*> right;
    if (tailGathered_) {
        right = SortEntries(tailEntries_, std::move(tailRunStarts_));
        DropTailEntries();
    } else {
        right = SortedChain(*this, tailFirst);
    }
    // Detach the sorted tail from the records in place.
    TBufRecord* left = Prev(tailFirst) != nullptr ? head_ : nullptr;
    if (left != nullptr) SetNext(Prev(tailFirst), nullptr);
    // Merge: on equal keys the records already in place come first. Each
    // record is linked, and numbered for the caller's order, in this one
    // pass in the new order.
    head_ = tail_ = nullptr;
    size_t next = 0;
    while (left != nullptr || next < right.size()) {
        if (left == nullptr || (next < right.size() && Compare(right[next], left) < 0)) {
            LinkInOrder(right[next++], order, rowsToo);
        } else {
            TBufRecord* taken = left;
            left = Next(left);
            LinkInOrder(taken, order, rowsToo);
        }
    }
    return true;
}

namespace {

using TSortEntry = TBufIndex::TSortEntry;

// Merges the neighbouring sorted runs of entries (runStarts: where each run
// begins, in increasing order) pairwise until one run is left. Each level is
// one sequential pass; on equal keys the earlier run's entry comes first, so
// the result is the stable sort's.
template <typename TBefore>
void MergeRuns(std::vector<TSortEntry>& entries, std::vector<size_t> runStarts,
               const TBefore& before) {
    std::vector<TSortEntry> merged(entries.size());
    runStarts.push_back(entries.size());
    while (runStarts.size() > 2) {
        std::vector<size_t> mergedStarts;
        for (size_t run = 0; run + 1 < runStarts.size(); run += 2) {
            const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(runStarts[run]);
            const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(runStarts[run + 1]);
            const auto end = run + 2 < runStarts.size()
                                 ? entries.begin() + static_cast<std::ptrdiff_t>(runStarts[run + 2])
                                 : middle;
            std::merge(std::make_move_iterator(begin), std::make_move_iterator(middle),
                       std::make_move_iterator(middle), std::make_move_iterator(end),
                       merged.begin() + static_cast<std::ptrdiff_t>(runStarts[run]), before);
            mergedStarts.push_back(runStarts[run]);
        }
        mergedStarts.push_back(entries.size());
        entries.swap(merged);
        runStarts = std::move(mergedStarts);
    }
}

}  // namespace

bool TBufIndex::Before(const TSortEntry& left, const TSortEntry& right) const {
    const TKeyField& lead = Plan.front();
    const int result = CompareCells(left.Key, right.Key, lead.Type, lead.CaseInsensitive);
    if (result != 0) return (lead.Descending ? -result : result) < 0;
    return Plan.size() > 1 && Compare(left.Record, right.Record) < 0;
}

// A stable merge sort over an array that holds a copy of each record's first
// key next to the record. The merges then read the array sequentially instead
// of jumping between records, which on large tables is several times faster;
// the other key fields are read from the records only when first keys tie.
// Equal keys keep their chain order.
std::vector<TBufRecord*> TBufIndex::SortedChain(const TBufIndex& chain, TBufRecord* first) const {
    // The chain often comes in runs already in order (a table saved in its
    // index order is one run, records appended group by group are a few):
    // they are found while the array is filled, when the neighbouring
    // records are read anyway, and only merged. Ties inside a run (the
    // records of one group) then never need their records read again.
    std::vector<TSortEntry> entries;
    std::vector<size_t> runStarts{0};
    const int leadCell = Plan.front().Cell;
    for (TBufRecord* record = first; record != nullptr; record = chain.Next(record)) {
        entries.push_back(TSortEntry{(*store_)->Cells(record)[leadCell], record});
        const size_t at = entries.size() - 1;
        if (at > 0 && Before(entries[at], entries[at - 1])) runStarts.push_back(at);
    }
    return SortEntries(entries, std::move(runStarts));
}

std::vector<TBufRecord*> TBufIndex::SortEntries(std::vector<TSortEntry>& entries,
                                                std::vector<size_t> runStarts) const {
    const auto before = [this](const TSortEntry& left, const TSortEntry& right) {
        return Before(left, right);
    };
    // Short runs (input in no useful order) gain nothing from merging them
    // one level at a time: the library's sort does those better.
    constexpr size_t kShortRun = 8;
    if (runStarts.size() * kShortRun > entries.size())
        std::stable_sort(entries.begin(), entries.end(), before);
    else if (runStarts.size() > 1)
        MergeRuns(entries, std::move(runStarts), before);
    std::vector<TBufRecord*> records;
    records.reserve(entries.size());
    for (const TSortEntry& entry : entries) records.push_back(entry.Record);
    return records;
}

void TBufIndex::GatherTailEntry(TBufRecord* record) {
    if (!tailGathered_) return;
    tailEntries_.push_back(TSortEntry{(*store_)->Cells(record)[Plan.front().Cell], record});
    const size_t at = tailEntries_.size() - 1;
    if (at > 0 && Before(tailEntries_[at], tailEntries_[at - 1])) tailRunStarts_.push_back(at);
}

void TBufIndex::DropTailEntries() {
    tailGathered_ = false;
    std::vector<TSortEntry>().swap(tailEntries_);
    std::vector<size_t>().swap(tailRunStarts_);
}

}  // namespace recordbuffer_internal
