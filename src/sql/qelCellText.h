#pragma once
// The text of one table cell in 16 bytes, and the block store that holds the
// longer texts a table read from its file.
//
// The engine keeps millions of cells (every table a calculation reads stays
// in the process-wide store), and most of them are short codes, numbers and
// units. A cell keeps up to 15 bytes in place; a longer text lives either on
// the heap (owned by the cell) or in its table's TqelTextBlocks (borrowed:
// LoadFromText puts the long texts of a file there, and a SELECT those of its
// result, so neither makes an allocation per long cell).
//
// Ownership: copying a cell always gives a cell that owns its text. Moving
// keeps a borrowed text borrowed, so a cell that borrows may only move within
// the table whose blocks hold its text; code that moves cells from one table
// to another (INSERT ... SELECT) moves the blocks with them (Adopt).

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ShortCopy.h"

static_assert(std::endian::native == std::endian::little,
              "TqelCellText keeps its tag in the last byte of its size word");

class TqelTextBlocks;

class TqelCellText {
  public:
    TqelCellText() noexcept { Reset(); }
    TqelCellText(std::string_view text) { Set(text); }  // NOLINT: a cell is its text
    TqelCellText(const TqelCellText& other) {
        if (other.IsInline())
            std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        else
            SetOwnedCopy(other.view());
    }
    TqelCellText(TqelCellText&& other) noexcept {
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        other.Reset();
    }
    ~TqelCellText() { Release(); }

    TqelCellText& operator=(const TqelCellText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    TqelCellText& operator=(TqelCellText&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(static_cast<void*>(this), &other, sizeof *this);
            other.Reset();
        }
        return *this;
    }
    TqelCellText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    TqelCellText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TqelCellText& operator=(const char* text) { return *this = std::string_view(text); }

    // Replaces the text with a copy of text (which may be this cell's own).
    void assign(std::string_view text) {
        const auto address = reinterpret_cast<uintptr_t>(text.data());
        const auto self = reinterpret_cast<uintptr_t>(bytes_);
        const bool inside = address >= self && address < self + sizeof bytes_;
        if (text.size() <= kInline && Tag() != kOwned && !inside)
            SetInline(text.data(), text.size());
        else
            AssignSlow(text);
    }
    void assign(size_t count, char ch) { assign(std::string(count, ch)); }
    // Points the cell at text without copying it. The caller guarantees that
    // text stays unchanged at its place for the cell's whole life (it lies in
    // the blocks of the table that holds the cell).
    void Borrow(std::string_view text) {
        Release();
        if (text.size() <= kInline)
            SetInline(text.data(), text.size());
        else
            SetFar(text.data(), text.size(), kBorrowed);
    }

    // Sets a cell that holds nothing to release (a new or emptied one) to
    // the text of other: a short text with the cell's 16 bytes, a longer one
    // borrowed from a copy in blocks (the blocks of the table holding this
    // cell).
    inline void SetCopyIn(const TqelCellText& other, TqelTextBlocks& blocks);
    // Sets a cell that holds nothing to release (a new or emptied one) to
    // the text of other. A text in place or borrowed is taken as other's 16
    // bytes, so a borrowed text is shared (other borrows from the blocks of
    // the table holding this cell); a text other owns is copied.
    void SetSameAs(const TqelCellText& other) {
        if (other.Tag() == kOwned)
            SetOwnedCopy(other.view());
        else
            std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    }

    // Whether the text is kept in place and is plain ASCII (so also valid
    // UTF-8), found from the cell's own 16 bytes without a call. False for
    // a longer text, whatever its bytes.
    bool IsShortAscii() const noexcept {
        if (!IsInline()) return false;
        uint64_t low = 0;
        uint64_t high = 0;
        std::memcpy(&low, bytes_, sizeof low);
        std::memcpy(&high, bytes_ + 8, sizeof high);
        // Only the text's own bytes count (the rest of the cell holds its
        // length and whatever an earlier text left); byte i of a word is its
        // bits 8i to 8i + 7.
        const size_t length = size();
        const uint64_t lowMask = length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
        const uint64_t highMask = length <= 8 ? 0 : (uint64_t{1} << (8 * (length - 8))) - 1;
        return (((low & lowMask) | (high & highMask)) & 0x8080808080808080ull) == 0;
    }

    // Whether any cell of the process owns its text (a copy on the heap).
    // While none does, releasing cells frees nothing, so the cells of a
    // table that goes need not be visited one by one.
    static bool AnyOwnsText() noexcept { return ownedTexts_.load(std::memory_order_relaxed) != 0; }

    size_t size() const noexcept { return IsInline() ? kInline - bytes_[kInline] : HeapSize(); }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return IsInline() ? bytes_ : Pointer(); }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }

    friend bool operator==(const TqelCellText& left, const TqelCellText& right) noexcept {
        return left.view() == right.view();
    }
    friend bool operator==(const TqelCellText& left, std::string_view right) noexcept {
        return left.view() == right;
    }
    friend bool operator==(const TqelCellText& left, const char* right) noexcept {
        return left.view() == std::string_view(right);
    }
    friend bool operator==(const TqelCellText& left, const std::string& right) noexcept {
        return left.view() == std::string_view(right);
    }

  private:
    // Layout: 16 bytes. In place, bytes 0-14 hold the text and bytes_[15] is
    // 15 minus its length; otherwise bytes 0-7 hold the
    // pointer, bytes 8-14 the length and bytes_[15] the tag.
    static constexpr size_t kInline = 15;
    static constexpr unsigned char kOwned = 0x80;
    static constexpr unsigned char kBorrowed = 0x81;

    bool IsInline() const noexcept { return (static_cast<unsigned char>(bytes_[15]) & 0x80) == 0; }
    unsigned char Tag() const noexcept { return static_cast<unsigned char>(bytes_[15]); }
    const char* Pointer() const noexcept {
        const char* pointer;
        std::memcpy(&pointer, bytes_, sizeof pointer);
        return pointer;
    }
    size_t HeapSize() const noexcept {
        uint64_t word;
        std::memcpy(&word, bytes_ + 8, sizeof word);
        return static_cast<size_t>(word & 0x00FFFFFFFFFFFFFFull);
    }
    void SetFar(const char* pointer, size_t size, unsigned char tag) noexcept {
        std::memcpy(bytes_, &pointer, sizeof pointer);
        const uint64_t word = static_cast<uint64_t>(size) | (static_cast<uint64_t>(tag) << 56);
        std::memcpy(bytes_ + 8, &word, sizeof word);
    }
    void Reset() noexcept { bytes_[15] = static_cast<char>(kInline); }
    void Release() noexcept {
        if (Tag() == kOwned) {
            delete[] Pointer();
            ownedTexts_.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    // Sets the text of a cell that holds nothing to release.
    void Set(std::string_view text) {
        if (text.size() <= kInline)
            SetInline(text.data(), text.size());
        else
            SetOwnedCopy(text);
    }
    void SetOwnedCopy(std::string_view text);
    void AssignSlow(std::string_view text);
    void SetInline(const char* source, size_t size) noexcept {
        CopyShortText(bytes_, source, size);
        bytes_[15] = static_cast<char>(kInline - size);
    }

    // The cells that own their text: SetOwnedCopy makes every such text and
    // Release frees it; moves hand it over.
    static inline std::atomic<size_t> ownedTexts_{0};

    char bytes_[16];
};

static_assert(sizeof(TqelCellText) == 16);

inline std::string operator+(const std::string& left, const TqelCellText& right) {
    std::string text = left;
    text.append(right.view());
    return text;
}

// Blocks of memory (texts, and the room of record cells: qelRecordCells.h)
// that stay at their place until the store is cleared or destroyed (moving
// the store keeps them where they are). A copy starts empty: copies of
// cells and records own their storage.
class TqelTextBlocks {
  public:
    TqelTextBlocks() = default;
    TqelTextBlocks(const TqelTextBlocks&) {}
    TqelTextBlocks& operator=(const TqelTextBlocks& other) {
        if (this != &other) Clear();
        return *this;
    }
    TqelTextBlocks(TqelTextBlocks&& other) noexcept { *this = std::move(other); }
    TqelTextBlocks& operator=(TqelTextBlocks&& other) noexcept {
        if (this == &other) return *this;
        blocks_ = std::move(other.blocks_);
        used_ = other.used_;
        capacity_ = other.capacity_;
        current_ = other.current_;
        other.Clear();
        return *this;
    }

    // A copy of text inside the blocks.
    std::string_view Keep(std::string_view text);
    // size bytes of room inside the blocks (uninitialized).
    char* Room(size_t size) {
        if (current_ != nullptr && capacity_ - used_ >= size && size <= kMaxBlockSize / 4) {
            char* place = current_ + used_;
            used_ += size;
            return place;
        }
        return RoomInNewBlock(size);
    }
    // Takes over the blocks of other (whose cells move to this store's
    // table); other is left empty.
    void Adopt(TqelTextBlocks& other);
    void Clear();

  private:
    char* RoomInNewBlock(size_t size);

    static constexpr size_t kMinBlockSize = 4 * 1024;
    static constexpr size_t kMaxBlockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;      // bytes used of the last standard block
    size_t capacity_ = 0;  // size of the last standard block (0: none)
    char* current_ = nullptr;
};

void TqelCellText::SetCopyIn(const TqelCellText& other, TqelTextBlocks& blocks) {
    if (other.IsInline())
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    else
        SetFar(blocks.Keep(other.view()).data(), other.HeapSize(), kBorrowed);
}
