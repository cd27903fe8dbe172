#pragma once
// Numbers distinct texts in the order they first come: 0, 1, 2, ...

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Open addressing over a power-of-two table of 16-byte slots. Each slot
// holds its text's first eight bytes, a tag (24 bits of its hash and its
// size up to 255) and its number. A text of at most eight bytes is told
// apart by the slot alone, so the usual short codes cost one cache line
// per probe and no look at the text; a longer one compares its remaining
// bytes on a match. The views and full hashes are kept by number (the
// hashes to grow without hashing again). The texts are views that must
// stay valid while the numbering is used.
class TTextNumbering {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The number of text; a new text gets the next number and sets added.
    size_t Find(std::string_view text, bool& added) {
        const size_t hash = std::hash<std::string_view>{}(text);
        const size_t found = Probe(text, hash);
        added = found == kNone;
        if (!added) return found;
        const size_t number = texts_.size();
        texts_.push_back(text);
        hashes_.push_back(hash);
        if (2 * texts_.size() > slots_.size()) Grow();
        Place(TSlot{Head(text), Tag(hash, text.size()), static_cast<int32_t>(number)}, hash);
        return number;
    }

    // The number of text, or kNone when it has none.
    size_t Find(std::string_view text) const {
        return Probe(text, std::hash<std::string_view>{}(text));
    }

    // Replaces the view of number's text by an equal text that lives longer.
    void Rekey(size_t number, std::string_view text) { texts_[number] = text; }

    size_t Size() const { return texts_.size(); }

  private:
    static constexpr size_t kHeadSize = 8;
    struct TSlot {
        uint64_t Head;   // the first bytes, zero after the text's end
        uint32_t Tag;    // 24 bits of the hash, then the size up to 255
        int32_t Number;  // -1: empty
    };
    static uint64_t Head(std::string_view text) {
        uint64_t head = 0;
        if (!text.empty())  // an empty view may have no data at all
            std::memcpy(&head, text.data(), text.size() < kHeadSize ? text.size() : kHeadSize);
        return head;
    }
    static uint32_t Tag(size_t hash, size_t size) {
        return static_cast<uint32_t>(uint64_t{hash} >> 40) << 8 |
               static_cast<uint32_t>(size < 255 ? size : 255);
    }

    size_t Probe(std::string_view text, size_t hash) const {
        const uint32_t tag = Tag(hash, text.size());
        const uint64_t head = Head(text);
        for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const TSlot& at = slots_[slot];
            if (at.Number < 0) return kNone;
            if (at.Tag == tag && at.Head == head &&
                (text.size() <= kHeadSize ||
                 SameText(texts_[static_cast<size_t>(at.Number)], text)))
                return static_cast<size_t>(at.Number);
        }
    }
    // Equal when the sizes and the bytes after the head agree (the heads do).
    static bool SameText(std::string_view kept, std::string_view text) {
        return kept.size() == text.size() &&
               std::memcmp(kept.data() + kHeadSize, text.data() + kHeadSize,
                           text.size() - kHeadSize) == 0;
    }
    void Place(const TSlot& entry, size_t hash);
    void Grow();

    std::vector<TSlot> slots_ = std::vector<TSlot>(16, kEmpty);
    size_t mask_ = 15;
    std::vector<std::string_view> texts_;  // by number
    std::vector<size_t> hashes_;           // by number

    static constexpr TSlot kEmpty{0, 0, -1};
};

// A numbering that keeps its own copy of every text it numbers, for callers
// whose texts do not outlive the look-ups (read from cells one by one).
class TOwnedTextNumbering {
  public:
    // The number of text; a new text is kept, gets the next number and sets
    // added.
    size_t Number(std::string_view text, bool& added) {
        const size_t number = numbers_.Find(text, added);
        if (added) numbers_.Rekey(number, texts_.emplace_back(text));
        return number;
    }
    size_t Number(std::string_view text) {
        bool added = false;
        return Number(text, added);
    }
    // The number of text, or TTextNumbering::kNone when it has none.
    size_t Find(std::string_view text) const { return numbers_.Find(text); }
    size_t Size() const { return numbers_.Size(); }

  private:
    TTextNumbering numbers_;
    std::deque<std::string> texts_;  // never moves its elements
};
