#pragma once
// TVariant: the loosely typed value that fields, Locate, Lookup and the data
// sources exchange. It holds nothing (null), a UTF-8 text, a 64-bit integer,
// a double, a boolean, or an array of values (the result of a Lookup with
// several result fields). Values are immutable once built.
//
// Every record cell is one TVariant, so its size is the size of the tables
// in memory: it takes 16 bytes. A text of up to 14 bytes is kept inside the
// value; a longer one, and an array, in a block of its own that a copy
// duplicates (like a string would). A record store may instead point its
// cells' long texts at bytes it keeps itself (one copy of each distinct
// text, see internal/RecordStore.h); a copy of such a value owns its bytes
// again, so only the store's cells (and its dataset's pending record) ever
// point into the store.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace recordbuffer_internal {
class TRecordStore;
}

class TVariant {
  public:
    enum class TKind : uint8_t { Null, Text, Integer, Float, Boolean, Array };

    TVariant() = default;
    TVariant(std::nullptr_t) {}
    TVariant(const char* text) { SetText(text); }
    TVariant(const std::string& text) { SetText(text); }
    TVariant(std::string_view text) { SetText(text); }
    TVariant(int value) { SetPayload(TKind::Integer, static_cast<int64_t>(value)); }
    TVariant(long value) { SetPayload(TKind::Integer, static_cast<int64_t>(value)); }
    TVariant(long long value) { SetPayload(TKind::Integer, static_cast<int64_t>(value)); }
    TVariant(double value) { SetPayload(TKind::Float, value); }
    TVariant(bool value) { SetPayload(TKind::Boolean, value); }

    // Copies, moves and the destructor run for every cell a record store,
    // an edit buffer or a result takes: they are inline, and only a value
    // that owns a block leaves the inline path.
    TVariant(const TVariant& other) {
        if (other.LongText() || other.Kind() == TKind::Array)
            CopyFrom(other);
        else
            std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    }
    TVariant(TVariant&& other) noexcept {
        // The owned block (if any) changes hands; the source becomes null.
        std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
        std::memset(other.bytes_, 0, sizeof(other.bytes_));
    }
    TVariant& operator=(const TVariant& other);
    TVariant& operator=(TVariant&& other) noexcept {
        if (this == &other) return *this;
        if (OwnsBlock()) FreeBlock();
        std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
        std::memset(other.bytes_, 0, sizeof(other.bytes_));
        return *this;
    }
    ~TVariant() {
        if (OwnsBlock()) FreeBlock();
    }

    static TVariant Null() { return TVariant(); }
    static TVariant Array(std::vector<TVariant> items);

    TKind Kind() const { return static_cast<TKind>(bytes_[0]); }
    bool IsNull() const { return Kind() == TKind::Null; }
    bool IsText() const { return Kind() == TKind::Text; }
    bool IsNumber() const { return Kind() == TKind::Integer || Kind() == TKind::Float; }

    // Direct access; each requires the matching kind (checked by assert
    // only). The text view lives as long as this value stays unchanged.
    std::string_view Text() const {
        if (bytes_[1] == kHeapText) {
            const TTextBlock* block = Payload<const TTextBlock*>();
            return std::string_view(block->Bytes(), block->Size);
        }
        if (bytes_[1] == kSharedText) {
            uint32_t size;
            std::memcpy(&size, bytes_ + kSharedSizeAt, sizeof(size));
            return std::string_view(Payload<const char*>(), size);
        }
        return std::string_view(reinterpret_cast<const char*>(bytes_ + 2), bytes_[1]);
    }
    int64_t Integer() const { return Payload<int64_t>(); }
    double Float() const { return Payload<double>(); }
    bool Boolean() const { return Payload<bool>(); }
    const std::vector<TVariant>& Items() const { return *Payload<std::vector<TVariant>*>(); }

    // Conversions that never fail: null gives "", 0, false. ToString writes
    // floats with the program's number format, booleans as "True"/"False",
    // arrays as their items joined by ";".
    std::string ToString() const;
    // Numbers as themselves, booleans 0/1, texts through the strict
    // conversion (0 when not a number).
    double ToDouble() const;

    // Same kind and same value (integer 1 and float 1.0 differ; arrays
    // compare item by item).
    // Inline for the payloads of numbers and booleans, which the posts of
    // edits compare for every key cell.
    bool operator==(const TVariant& other) const {
        if (Kind() != other.Kind()) return false;
        switch (Kind()) {
            case TKind::Null:
                return true;
            case TKind::Integer:
                return Integer() == other.Integer();
            case TKind::Float:
                return Float() == other.Float();
            case TKind::Boolean:
                return Boolean() == other.Boolean();
            default:
                return EqualBlocks(other);
        }
    }
    bool operator!=(const TVariant& other) const { return !(*this == other); }

  private:
    friend class recordbuffer_internal::TRecordStore;

    // Layout of the 16 bytes: [0] the kind, [1] the length of an inline
    // text (kHeapText for a text in its own block, kSharedText for a text
    // whose bytes a record store keeps), [2..15] an inline text's bytes;
    // every other value keeps its payload (a number, a boolean, the block
    // of a long text, the bytes of a shared text, the array) in [8..15]. A
    // shared text's length is in [4..7].
    static constexpr size_t kInlineText = 14;
    static constexpr unsigned char kHeapText = 0xFF;
    static constexpr unsigned char kSharedText = 0xFE;
    static constexpr size_t kSharedSizeAt = 4;
    static constexpr size_t kPayloadAt = 8;

    // A text whose bytes (at most 4 GB) stay where they are for as long as
    // the value lives; only a record store makes one, for its cells.
    static TVariant SharedText(std::string_view kept) {
        TVariant value;
        value.SetPayload(TKind::Text, kept.data());
        value.bytes_[1] = kSharedText;
        const auto size = static_cast<uint32_t>(kept.size());
        std::memcpy(value.bytes_ + kSharedSizeAt, &size, sizeof(size));
        return value;
    }

    // A text longer than kInlineText: its length, then its bytes.
    struct TTextBlock {
        size_t Size;
        const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
        char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    };

    template <typename T>
    T Payload() const {
        T value;
        std::memcpy(&value, bytes_ + kPayloadAt, sizeof(T));
        return value;
    }
    template <typename T>
    void SetPayload(TKind kind, T value) {
        bytes_[0] = static_cast<unsigned char>(kind);
        std::memcpy(bytes_ + kPayloadAt, &value, sizeof(T));
    }
    bool HeapText() const { return IsText() && bytes_[1] == kHeapText; }
    // A text kept outside the value: its own block or a store's bytes.
    bool LongText() const { return IsText() && bytes_[1] > kInlineText; }
    bool OwnsBlock() const { return HeapText() || Kind() == TKind::Array; }
    void SetText(std::string_view text);
    void CopyFrom(const TVariant& other);
    // operator== for texts and arrays (same kind).
    bool EqualBlocks(const TVariant& other) const;
    // Frees the block of a long text or an array; the bytes stay as they are.
    void FreeBlock() noexcept;

    alignas(8) unsigned char bytes_[16] = {};
};

static_assert(sizeof(TVariant) == 16);
