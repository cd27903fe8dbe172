/*
 * Out-of-line parts of TVariant: building and copying long texts and arrays, freeing their blocks,
 * and the conversions and comparisons that read them. A text over kInlineText bytes, or an array,
 * lives in its own heap block whose pointer sits at kPayloadAt. Copying such a value makes a fresh
 * block, and FreeBlock releases only blocks the value owns.
 */
#include "recordbuffer/Variant.h"

#include <new>

#include "platform/NumberText.h"

void TVariant::SetText(std::string_view text) {
    bytes_[0] = static_cast<unsigned char>(TKind::Text);
    if (text.size() <= kInlineText) {
        bytes_[1] = static_cast<unsigned char>(text.size());
        if (!text.empty()) std::memcpy(bytes_ + 2, text.data(), text.size());
        return;
    }
    // The block is one allocation, with the TTextBlock header holding the size and the bytes right
    // after it; a 20-byte text takes sizeof(TTextBlock) + 20 bytes.
    void* memory = ::operator new(sizeof(TTextBlock) + text.size());
    auto* block = new (memory) TTextBlock{text.size()};
    std::memcpy(block->Bytes(), text.data(), text.size());
    bytes_[1] = kHeapText;
    std::memcpy(bytes_ + kPayloadAt, &block, sizeof(block));
}

TVariant TVariant::Array(std::vector<TVariant> items) {
    TVariant result;
    result.SetPayload(TKind::Array, new std::vector<TVariant>(std::move(items)));
    return result;
}

void TVariant::CopyFrom(const TVariant& other) {
    // LongText is also true for a store's shared text (kSharedText is above kInlineText), so the
    // copy gets its own heap block and never points into the store.
    if (other.LongText()) {
        SetText(other.Text());
    } else if (other.Kind() == TKind::Array) {
        SetPayload(TKind::Array, new std::vector<TVariant>(other.Items()));
    } else {
        std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    }
}

void TVariant::FreeBlock() noexcept {
    if (HeapText()) {
        ::operator delete(Payload<TTextBlock*>());
    } else if (Kind() == TKind::Array) {
        delete Payload<std::vector<TVariant>*>();
    }
}

TVariant& TVariant::operator=(const TVariant& other) {
    if (this == &other) return *this;
    TVariant copy(other);  // a failed allocation leaves this value as it was
    return *this = std::move(copy);
}

std::string TVariant::ToString() const {
    switch (Kind()) {
        case TKind::Null:
            return std::string();
        case TKind::Text:
            return std::string(Text());
        case TKind::Integer:
            return IntToStr(Integer());
        case TKind::Float:
            return FloatToStr(Float());
        case TKind::Boolean:
            return Boolean() ? "True" : "False";
        case TKind::Array: {
            std::string joined;
            for (size_t index = 0; index < Items().size(); ++index) {
                if (index > 0) joined += ';';
                joined += Items()[index].ToString();
            }
            return joined;
        }
    }
    return std::string();
}

double TVariant::ToDouble() const {
    switch (Kind()) {
        case TKind::Integer:
            return static_cast<double>(Integer());
        case TKind::Float:
            return Float();
        case TKind::Boolean:
            return Boolean() ? 1.0 : 0.0;
        case TKind::Text:
            return StrToFloatStrict(Text()).value_or(0.0);
        default:
            return 0.0;
    }
}

bool TVariant::EqualBlocks(const TVariant& other) const {
    // Only reached when both kinds match; texts compare by their bytes whatever their storage, so
    // an inline, heap or shared copy of one text compare equal.
    if (Kind() == TKind::Text) return Text() == other.Text();
    return Items() == other.Items();
}
