#pragma once
// The record blocks of a buffer dataset.
//
// Every record is one block: a small header, then one link pair per index
// slot (predecessor and successor in that index's order), then one value
// cell per field definition (a null cell is a null value). Blocks come from
// chunks owned by the store and are never moved, so appending, inserting and
// deleting touch no other record. A freed block goes to a free list and its
// generation grows, which makes old bookmarks to it invalid without ever
// reading freed memory: the chunks live until the store is destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "recordbuffer/Variant.h"

namespace recordbuffer_internal {

struct TBufRecord;

struct TRecordLink {
    TBufRecord* Prev;
    TBufRecord* Next;
};

struct TBufRecord {
    uint64_t Generation;
    int32_t OrderPos;  // position in the current order while that view is valid
    int32_t RowPos;    // visible row while that view is valid, -1 when hidden
    bool Live;

    TRecordLink* Links() { return reinterpret_cast<TRecordLink*>(this + 1); }
    TVariant* Cells(int slotCount) { return reinterpret_cast<TVariant*>(Links() + slotCount); }
};

class TRecordStore {
  public:
    TRecordStore(int slotCount, int cellCount);
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    int SlotCount() const { return slotCount_; }
    int CellCount() const { return cellCount_; }

    // A live block with null cells and cleared links.
    TBufRecord* Allocate();
    // Destroys the cells and returns the block to the free list.
    void Free(TBufRecord* record);
    // True when the block (handed out by this store) is live with that generation.
    bool IsLive(const void* record, uint64_t generation) const;

    TVariant* Cells(TBufRecord* record) const { return record->Cells(slotCount_); }
    TRecordLink& Link(TBufRecord* record, int slot) const { return record->Links()[slot]; }

  private:
    static constexpr size_t kRecordsPerChunk = 1024;
    int slotCount_;
    int cellCount_;
    size_t recordSize_;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    size_t usedInLastChunk_ = kRecordsPerChunk;
    std::vector<TBufRecord*> freeList_;
};

}  // namespace recordbuffer_internal
