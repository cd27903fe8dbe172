#pragma once
// One index of a buffer dataset: a doubly linked list threaded through the
// records by one link slot, with the compare plan that keeps it sorted.
//
// Sorting is stable: records with equal keys keep the order they had in the
// list the sort started from. A posted record is moved only past records
// that compare strictly greater (towards the front) or strictly smaller
// (towards the end), so it never passes a record with an equal key.
//
// Appending in key order costs one comparison per record. A record appended
// far out of order is not walked to its place at once: it stays at the end
// and the index remembers an unsorted tail, which ResolveDeferred sorts and
// merges in one pass (O(n + m log m)) before anything reads the order. The
// result is the order the walk would have given, because appended records
// land after every equal key in both cases.

#include <memory>
#include <string>
#include <vector>

#include "recordbuffer/Field.h"
#include "recordbuffer/IndexDefs.h"
#include "recordbuffer/internal/RecordStore.h"

namespace recordbuffer_internal {

struct TKeyField {
    int Cell = 0;
    TFieldType Type = TFieldType::String;
    bool Descending = false;
    bool CaseInsensitive = false;
};

// Compares two cells of one field type: nulls first, then by value; texts
// locale-aware (ignoring case when asked). partialChars > 0 compares only
// that many characters of the left text (the record's).
int CompareCells(const TVariant& left, const TVariant& right, TFieldType type, bool caseInsensitive,
                 size_t partialChars = 0);

class TBufIndex {
  public:
    // A record with a copy of its first key, what the sort moves around.
    struct TSortEntry {
        TVariant Key;
        TBufRecord* Record = nullptr;
    };

    TBufIndex(const std::unique_ptr<TRecordStore>* store, int slot) : store_(store), slot_(slot) {}

    std::string Name;
    std::string Fields;
    std::string DescFields;
    std::string CaseInsFields;
    TIndexOptions Options = 0;
    std::vector<TKeyField> Plan;  // empty: an unsorted index (insertion order)

    int Slot() const { return slot_; }
    bool Sorted() const { return !Plan.empty(); }
    TBufRecord* Head() const { return head_; }
    TBufRecord* Tail() const { return tail_; }
    TBufRecord* Next(TBufRecord* record) const { return Store().At(Link(record).Next); }
    TBufRecord* Prev(TBufRecord* record) const { return Store().At(Link(record).Prev); }

    // <0, 0, >0 by the plan.
    int Compare(TBufRecord* left, TBufRecord* right) const;

    void Clear();
    void LinkAtEnd(TBufRecord* record) {
        SetLinks(record, tail_, nullptr);
        if (tail_ != nullptr)
            SetNext(tail_, record);
        else
            head_ = record;
        tail_ = record;
    }
    // before == nullptr links at the end.
    void LinkBefore(TBufRecord* record, TBufRecord* before);
    void Unlink(TBufRecord* record);

    // Copies the order of another index (slot) into this one and sorts it;
    // order (when given) receives the records in the new order, numbered as
    // ResolveDeferred numbers them.
    void BuildFrom(const TBufIndex& source, std::vector<TBufRecord*>* order = nullptr,
                   bool rowsToo = false);
    // For a record just linked at the end: moves it to its place, or leaves
    // it in the unsorted tail (see above).
    void PlaceAppended(TBufRecord* record);
    // For a record linked anywhere (edited or inserted) in a resolved index:
    // moves it to its place. True when it moved.
    bool PlacePosted(TBufRecord* record);
    bool HasDeferred() const { return deferredFrom_ != nullptr; }
    // True when the unsorted tail is exactly this record (the last one).
    bool DeferredIsOnly(TBufRecord* record) const {
        return deferredFrom_ == record && tail_ == record;
    }
    // Places the lone unsorted tail record before successor (nullptr: it
    // stays last); the caller found the place by a search of the order.
    void PlaceDeferredBefore(TBufRecord* record, TBufRecord* successor);
    // Sorts the unsorted tail and merges it in; false when there was none.
    // The merge links every record in the new order, so it also gives the
    // order to a caller that keeps one: order (when given) receives every
    // record in that order, each numbered in OrderPos (and RowPos with
    // rowsToo) as it is linked, instead of a second walk of the records.
    bool ResolveDeferred(std::vector<TBufRecord*>* order = nullptr, bool rowsToo = false);

  private:
    TRecordStore& Store() const { return **store_; }
    TRecordLink& Link(TBufRecord* record) const { return Store().Link(record, slot_); }
    void SetNext(TBufRecord* record, TBufRecord* next) const {
        Link(record).Next = TRecordStore::LinkTo(next);
    }
    void SetPrev(TBufRecord* record, TBufRecord* prev) const {
        Link(record).Prev = TRecordStore::LinkTo(prev);
    }
    void SetLinks(TBufRecord* record, TBufRecord* prev, TBufRecord* next) const {
        Link(record) = TRecordLink{TRecordStore::LinkTo(prev), TRecordStore::LinkTo(next)};
    }
    void LinkAfter(TBufRecord* record, TBufRecord* after);
    // LinkAtEnd for a list built front to back, and the record appended to
    // order (when given) with its position in OrderPos (and RowPos with
    // rowsToo) while the record is at hand.
    void LinkInOrder(TBufRecord* record, std::vector<TBufRecord*>* order, bool rowsToo) {
        LinkAtEnd(record);
        if (order == nullptr) return;
        const auto position = static_cast<int32_t>(order->size());
        record->OrderPos = position;
        if (rowsToo) record->RowPos = position;
        order->push_back(record);
    }
    // The records of chain's list from first on (its Next links), sorted
    // stably by this index's plan; changes no link.
    std::vector<TBufRecord*> SortedChain(const TBufIndex& chain, TBufRecord* first) const;
    // The records of the entries sorted stably (runStarts: where the runs
    // already in order begin, the first at 0). Moves the entries.
    std::vector<TBufRecord*> SortEntries(std::vector<TSortEntry>& entries,
                                         std::vector<size_t> runStarts) const;
    // True when the left entry goes before the right one by the plan.
    bool Before(const TSortEntry& left, const TSortEntry& right) const;
    // Adds a record that joins the unsorted tail to the gathered entries.
    void GatherTailEntry(TBufRecord* record);
    void DropTailEntries();

    const std::unique_ptr<TRecordStore>* store_;
    int slot_;
    TBufRecord* head_ = nullptr;
    TBufRecord* tail_ = nullptr;
    TBufRecord* deferredFrom_ = nullptr;
    // The unsorted tail's entries for the sort, gathered as its records are
    // appended (while each record and its predecessor are still in the
    // caches) with the places where its runs in order begin: the sort then
    // needs no pass over the tail's records, which on a large table just
    // loaded are no longer in the caches. Valid while tailGathered_; a
    // record taken out of the list drops them (the sort then walks the tail).
    std::vector<TSortEntry> tailEntries_;
    std::vector<size_t> tailRunStarts_;
    bool tailGathered_ = false;
};

}  // namespace recordbuffer_internal
