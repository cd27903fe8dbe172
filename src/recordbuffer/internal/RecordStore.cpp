#include "recordbuffer/internal/RecordStore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace recordbuffer_internal {

TRecordStore::TRecordStore(int slotCount, int cellCount)
    : slotCount_(slotCount),
      inlineSlots_(std::min(slotCount, kInlineSlots)),
      cellCount_(cellCount),
      recordSize_(sizeof(TBufRecord) + sizeof(TRecordLink) * static_cast<size_t>(inlineSlots_) +
                  sizeof(TVariant) * static_cast<size_t>(cellCount)),
      sideLinks_(static_cast<size_t>(slotCount - inlineSlots_)) {
    static_assert(sizeof(TBufRecord) % alignof(TVariant) == 0);
    static_assert(sizeof(TRecordLink) % alignof(TVariant) == 0);
}

TRecordLink& TRecordStore::SideLink(TBufRecord* record, int slot) const {
    TSideChunks& chunks = sideLinks_[static_cast<size_t>(slot - inlineSlots_)];
    const size_t chunk = record->Serial / kRecordsPerChunk;
    if (chunk >= chunks.size()) chunks.resize(chunk + 1);
    // Value-initialised: every pair starts as two null links.
    if (!chunks[chunk]) chunks[chunk] = std::make_unique<TRecordLink[]>(kRecordsPerChunk);
    return chunks[chunk][record->Serial % kRecordsPerChunk];
}

std::string_view TRecordStore::KeepText(std::string_view text) {
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    const auto size = static_cast<uint32_t>(text.size());
    if (!keptSlots_.empty()) {
        const size_t mask = keptSlots_.size() - 1;
        for (size_t slot = hash & mask; keptSlots_[slot].Data != nullptr;
             slot = (slot + 1) & mask) {
            const TKeptSlot& kept = keptSlots_[slot];
            if (kept.Hash == hash && kept.Size == size &&
                std::memcmp(kept.Data, text.data(), size) == 0) {
                return std::string_view(kept.Data, size);
            }
        }
    }
    if (text.size() > textRoomLeft_) {
        // A text longer than a chunk gets a chunk of its size; the room
        // left in the previous chunk is given up.
        constexpr size_t kChunkBytes = 64 * 1024;
        const size_t chunkSize = std::max(kChunkBytes, text.size());
        textChunks_.push_back(std::unique_ptr<char[]>(new char[chunkSize]));
        textNext_ = textChunks_.back().get();
        textRoomLeft_ = chunkSize;
    }
    char* bytes = textNext_;
    std::memcpy(bytes, text.data(), text.size());
    textNext_ += text.size();
    textRoomLeft_ -= text.size();
    if (2 * (keptCount_ + 1) > keptSlots_.size()) {
        std::vector<TKeptSlot> old(std::max<size_t>(64, 2 * keptSlots_.size()));
        old.swap(keptSlots_);
        for (const TKeptSlot& kept : old) {
            if (kept.Data != nullptr) PlaceKept(kept);
        }
    }
    PlaceKept(TKeptSlot{bytes, size, hash});
    ++keptCount_;
    return std::string_view(bytes, size);
}

void TRecordStore::PlaceKept(const TKeptSlot& kept) {
    const size_t mask = keptSlots_.size() - 1;
    size_t slot = kept.Hash & mask;
    while (keptSlots_[slot].Data != nullptr) slot = (slot + 1) & mask;
    keptSlots_[slot] = kept;
}

TRecordStore::~TRecordStore() {
    // Destroying the cells one by one reads every record, a pass over all
    // of the store's memory (tens of MB for the large tables), for
    // nothing when no cell owns a block: texts are the store's, and
    // numbers, booleans and nulls free nothing.
    if (!cellsOwnBlocks_) return;
    for (size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        const size_t used = chunk + 1 == chunks_.size() ? usedInLastChunk_ : kRecordsPerChunk;
        for (size_t slot = 0; slot < used; ++slot) {
            auto* record = reinterpret_cast<TBufRecord*>(chunks_[chunk].get() + slot * recordSize_);
            if (!record->Live) continue;
            TVariant* cells = Cells(record);
            for (int cell = 0; cell < cellCount_; ++cell) cells[cell].~TVariant();
        }
    }
}

TBufRecord* TRecordStore::Allocate() {
    TBufRecord* record = nullptr;
    uint32_t generation = 1;
    uint32_t serial = 0;
    const bool reused = !freeList_.empty();
    if (reused) {
        record = freeList_.back();
        freeList_.pop_back();
        generation = record->Generation;
        serial = record->Serial;
    } else {
        if (usedInLastChunk_ == kRecordsPerChunk) {
            // Serials have 31 bits (and a link adds one to them).
            if ((chunks_.size() + 1) * kRecordsPerChunk > kMaxRecords) throw std::bad_alloc();
            // Left uninitialised: every block is initialised below when it
            // is first handed out, and only handed-out blocks are read.
            // operator new[] of std::byte is aligned for any fundamental type.
            chunks_.push_back(
                std::unique_ptr<std::byte[]>(new std::byte[recordSize_ * kRecordsPerChunk]));
            usedInLastChunk_ = 0;
        }
        record =
            reinterpret_cast<TBufRecord*>(chunks_.back().get() + usedInLastChunk_ * recordSize_);
        serial = static_cast<uint32_t>((chunks_.size() - 1) * kRecordsPerChunk + usedInLastChunk_);
        ++usedInLastChunk_;
    }
    new (record) TBufRecord{generation, -1, -1, serial, 1};
    TRecordLink* links = record->Links();
    for (int slot = 0; slot < inlineSlots_; ++slot) links[slot] = TRecordLink{0, 0};
    // A reused block may still hold the side links of its former record; a
    // new block's pairs in existing side chunks were never linked (null).
    if (reused) {
        for (TSideChunks& chunks : sideLinks_) {
            const size_t chunk = serial / kRecordsPerChunk;
            if (chunk < chunks.size() && chunks[chunk]) {
                chunks[chunk][serial % kRecordsPerChunk] = TRecordLink{0, 0};
            }
        }
    }
    TVariant* cells = Cells(record);
    for (int cell = 0; cell < cellCount_; ++cell) new (&cells[cell]) TVariant();
    return record;
}

void TRecordStore::Free(TBufRecord* record) {
    TVariant* cells = Cells(record);
    for (int cell = 0; cell < cellCount_; ++cell) cells[cell].~TVariant();
    record->Live = 0;
    ++record->Generation;
    freeList_.push_back(record);
}

bool TRecordStore::IsLive(const void* pointer, uint64_t generation) const {
    // Blocks are never returned to the system while the store lives, so a
    // pointer handed out by this store can always be read.
    const auto* record = static_cast<const TBufRecord*>(pointer);
    return record != nullptr && record->Live != 0 && record->Generation == generation;
}

}  // namespace recordbuffer_internal
