#pragma once
// The record blocks of a buffer dataset.
//
// Every record is one block: a 16-byte header, then the link pairs of the
// first two index slots (predecessor and successor in that index's order:
// "DEFAULT_ORDER" and the field-list index, which every dataset has), then
// one value cell per field definition (a null cell is a null value). The
// link pairs of further slots (indexes added later, column sorts) live in
// side chunks of the store, created for a slot and a chunk of records only
// when that slot first links one of them: datasets reserve many slots but
// rarely use more than two, and reserving them all inside every block made
// the records of the large tables up to twice their size. Blocks and side
// chunks come from chunks owned by the store and are never moved, so
// appending, inserting and deleting touch no other record and a link
// reference stays valid. A freed block goes to a free list and its
// generation grows, which makes old bookmarks to it invalid without ever
// reading freed memory: the chunks live until the store is destroyed.
//
// The header and the links are kept small because the large tables hold
// hundreds of thousands of records: a link names a record by its serial
// number (4 bytes, not an 8-byte pointer), and the header packs the
// generation, the two view positions, the serial and the live flag into 16
// bytes. A record's header and links thus take 32 bytes (they took 56).
//
// Long texts (beyond what a cell holds inline) are kept once per distinct
// text by the store, and the cells point at that copy: the tables repeat
// their descriptions and names in many records (a product's description in
// every line of its bill), and one block per cell cost more than the cells.
// The kept texts live as long as the store; a text that an edit replaces
// stays kept (edits rarely bring new long texts, and an unchanged one is
// found again). Besides the cells, only the pending record of the store's
// dataset (StoreTextCell, PendingCopy) and the old values a query dataset
// keeps of its record being edited (AppendFieldValuesWhileOpen) may point at kept
// texts; both are emptied before the store goes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "recordbuffer/Variant.h"

namespace recordbuffer_internal {

struct TBufRecord;

// A link names a record by its serial number plus one; 0 is no record
// (TRecordStore::At and LinkTo convert).
struct TRecordLink {
    uint32_t Prev;
    uint32_t Next;
};

struct TBufRecord {
    // Grows each time the block is freed. 32 bits: a bookmark would only be
    // taken for valid again if its block were freed 2^32 times in between.
    uint32_t Generation;
    int32_t OrderPos;      // position in the current order while that view is valid
    int32_t RowPos;        // visible row while that view is valid, -1 when hidden
    uint32_t Serial : 31;  // the block's number in the store (chunk * records per chunk + place)
    uint32_t Live : 1;

    TRecordLink* Links() { return reinterpret_cast<TRecordLink*>(this + 1); }
    TVariant* Cells(int inlineSlots) { return reinterpret_cast<TVariant*>(Links() + inlineSlots); }
};
static_assert(sizeof(TBufRecord) == 16);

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

    TVariant* Cells(TBufRecord* record) const { return record->Cells(inlineSlots_); }
    // Makes a cell that owns a long text point at the store's copy of that
    // text instead (made when the text first comes). For every cell a
    // record takes: the destructor relies on it to know whether any cell
    // still owns a block (an array, or a text beyond 4 GB).
    void ShareText(TVariant& cell) {
        if (cell.HeapText() && cell.Text().size() <= UINT32_MAX) {
            try {
                cell = TVariant::SharedText(KeepText(cell.Text()));
            } catch (...) {
                cellsOwnBlocks_ = true;  // the cell still owns its text
                throw;
            }
        } else if (cell.OwnsBlock()) {
            cellsOwnBlocks_ = true;
        }
    }
    // A copy of a cell for the pending record of the store's dataset: a text
    // the store keeps is still pointed at, not copied (an edit mostly keeps
    // a record's long texts, and the post would find them kept again).
    static TVariant PendingCopy(const TVariant& cell) {
        if (!cell.IsText() || cell.bytes_[1] != TVariant::kSharedText) return cell;
        TVariant shared;
        std::memcpy(shared.bytes_, cell.bytes_, sizeof(shared.bytes_));
        return shared;
    }
    // The value a cell of this store holds for text: inline when short,
    // otherwise the store's copy (what ShareText makes of TVariant(text),
    // without the text's own block in between).
    TVariant TextCell(std::string_view text) {
        if (text.size() <= TVariant::kInlineText || text.size() > UINT32_MAX) return TVariant(text);
        return TVariant::SharedText(KeepText(text));
    }
    // The record's link pair in slot (0 <= slot < SlotCount()); a pair never
    // linked reads as two null links.
    TRecordLink& Link(TBufRecord* record, int slot) const {
        return slot < inlineSlots_ ? record->Links()[slot] : SideLink(record, slot);
    }
    // The record a link names (nullptr for 0), and the link naming a record.
    TBufRecord* At(uint32_t link) const {
        if (link == 0) return nullptr;
        const size_t serial = link - 1;
        return reinterpret_cast<TBufRecord*>(chunks_[serial / kRecordsPerChunk].get() +
                                             (serial % kRecordsPerChunk) * recordSize_);
    }
    static uint32_t LinkTo(const TBufRecord* record) {
        return record == nullptr ? 0 : record->Serial + 1;
    }

  private:
    static constexpr size_t kRecordsPerChunk = 1024;
    static constexpr size_t kMaxRecords = size_t{1} << 31;
    static constexpr int kInlineSlots = 2;
    using TSideChunks = std::vector<std::unique_ptr<TRecordLink[]>>;

    TRecordLink& SideLink(TBufRecord* record, int slot) const;
    // The store's copy of text (found, or made now).
    std::string_view KeepText(std::string_view text);

    int slotCount_;
    int inlineSlots_;
    int cellCount_;
    size_t recordSize_;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    size_t usedInLastChunk_ = kRecordsPerChunk;
    std::vector<TBufRecord*> freeList_;
    // Per slot from inlineSlots_ on: per chunk of blocks, its link pairs
    // (null until that slot first links a record of the chunk).
    mutable std::vector<TSideChunks> sideLinks_;
    // One slot of the kept texts' hash table. The low 32 bits of the text's
    // hash are kept beside its place and size, so a look-up compares the
    // bytes of a kept text only when hash and size match, and the table
    // grows without reading the texts again (the slot index is those bits).
    struct TKeptSlot {
        const char* Data = nullptr;  // nullptr: an empty slot
        uint32_t Size = 0;
        uint32_t Hash = 0;
    };
    static_assert(sizeof(TKeptSlot) == 16);
    void PlaceKept(const TKeptSlot& kept);

    // The kept texts: open addressing with linear probing over a
    // power-of-two table at most half full. One flat array instead of a node
    // per text: the large tables keep hundreds of thousands of texts, and a
    // look-up then touches one slot (and the text) rather than a bucket, a
    // node and the text at three places in memory.
    std::vector<TKeptSlot> keptSlots_;
    size_t keptCount_ = 0;
    // The chunks holding the kept texts; texts are packed into the last
    // chunk while they fit.
    std::vector<std::unique_ptr<char[]>> textChunks_;
    char* textNext_ = nullptr;
    size_t textRoomLeft_ = 0;
    // Set once a record took a cell that owns a block; until then no cell
    // of the store has anything to free.
    bool cellsOwnBlocks_ = false;
};

}  // namespace recordbuffer_internal
