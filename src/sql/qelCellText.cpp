#include "sql/qelCellText.h"

#include <algorithm>

void TqelCellText::SetOwnedCopy(std::string_view text) {
    char* copy = new char[text.size()];
    std::memcpy(copy, text.data(), text.size());
    SetFar(copy, text.size(), kOwned);
    ownedTexts_.fetch_add(1, std::memory_order_relaxed);
}

void TqelCellText::AssignSlow(std::string_view text) {
    // The text may lie in this cell: copy it before the old text is freed.
    if (text.size() <= kInline) {
        char scratch[kInline];
        if (!text.empty()) std::memcpy(scratch, text.data(), text.size());
        Release();
        Set(std::string_view(scratch, text.size()));
        return;
    }
    if (Tag() == kOwned && text.data() >= Pointer() && text.data() < Pointer() + HeapSize()) {
        TqelCellText copy(text);
        *this = std::move(copy);
        return;
    }
    Release();
    Set(text);
}

std::string_view TqelTextBlocks::Keep(std::string_view text) {
    if (text.empty()) return std::string_view();
    char* place = Room(text.size());
    std::memcpy(place, text.data(), text.size());
    return std::string_view(place, text.size());
}

char* TqelTextBlocks::RoomInNewBlock(size_t size) {
    if (size > kMaxBlockSize / 4) {
        // A large room gets a block of its own; the current block stays.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return blocks_.back().get();
    }
    if (current_ == nullptr || capacity_ - used_ < size) {
        // Blocks grow from small (a table with a few long texts) to the most.
        const size_t blockSize =
            std::min(kMaxBlockSize, std::max({kMinBlockSize, 2 * capacity_, size}));
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
        current_ = blocks_.back().get();
        capacity_ = blockSize;
        used_ = 0;
    }
    char* place = current_ + used_;
    used_ += size;
    return place;
}

void TqelTextBlocks::Adopt(TqelTextBlocks& other) {
    if (&other == this) return;
    // The current block stays the one Keep fills (it is found by address).
    for (std::unique_ptr<char[]>& block : other.blocks_) blocks_.push_back(std::move(block));
    other.Clear();
}

void TqelTextBlocks::Clear() {
    blocks_.clear();
    current_ = nullptr;
    used_ = 0;
    capacity_ = 0;
}
