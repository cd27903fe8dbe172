#pragma once
// Numbers distinct texts in the order they first come: 0, 1, 2, ...

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

// Open addressing over a power-of-two table. Each slot holds its text's
// place and size, the upper half of its hash and its number, so a probe
// reads the slot and, on a match of those bits, the text's bytes: no node
// per text and no side array to chase, which keeps large key sets cheap to
// probe. The full hashes are kept by number to grow without hashing again.
// The texts are views that must stay valid while the numbering is used.
class TTextNumbering {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The number of text; a new text gets the next number and sets added.
    size_t Find(std::string_view text, bool& added) {
        const size_t hash = std::hash<std::string_view>{}(text);
        const size_t found = Probe(text, hash);
        added = found == kNone;
        if (!added) return found;
        const size_t number = hashes_.size();
        hashes_.push_back(hash);
        if (2 * hashes_.size() > slots_.size()) Grow();
        Place(TSlot{text.data(), text.size(), Tag(hash), static_cast<int32_t>(number)}, hash);
        return number;
    }

    // The number of text, or kNone when it has none.
    size_t Find(std::string_view text) const {
        return Probe(text, std::hash<std::string_view>{}(text));
    }

    // Replaces the view of number's text by an equal text that lives longer.
    void Rekey(size_t number, std::string_view text);

    size_t Size() const { return hashes_.size(); }

  private:
    struct TSlot {
        const char* Data;
        size_t Size;
        uint32_t Tag;    // the upper half of the text's hash
        int32_t Number;  // -1: empty
    };
    static uint32_t Tag(size_t hash) { return static_cast<uint32_t>(uint64_t{hash} >> 32); }

    size_t Probe(std::string_view text, size_t hash) const {
        const uint32_t tag = Tag(hash);
        for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const TSlot& at = slots_[slot];
            if (at.Number < 0) return kNone;
            if (at.Tag == tag && at.Size == text.size() &&
                (at.Size == 0 || std::memcmp(at.Data, text.data(), at.Size) == 0))
                return static_cast<size_t>(at.Number);
        }
    }
    void Place(const TSlot& entry, size_t hash);
    void Grow();

    std::vector<TSlot> slots_ = std::vector<TSlot>(16, kEmpty);
    size_t mask_ = 15;
    std::vector<size_t> hashes_;  // by number

    static constexpr TSlot kEmpty{nullptr, 0, 0, -1};
};
