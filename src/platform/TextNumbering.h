#pragma once
// Numbers distinct texts in the order they first come: 0, 1, 2, ...

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Open addressing over a power-of-two table of numbers, with each text's
// hash kept to skip most text comparisons and to grow without hashing
// again. A look-up reads the table and, on a hash match, the text itself:
// no node per text to chase, which keeps large key sets cheap to probe. The
// texts are views that must stay valid while the numbering is used.
class TTextNumbering {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The number of text; a new text gets the next number and sets added.
    size_t Find(std::string_view text, bool& added) {
        const size_t hash = std::hash<std::string_view>{}(text);
        const size_t found = Probe(text, hash);
        added = found == kNone;
        if (!added) return found;
        texts_.push_back(text);
        hashes_.push_back(hash);
        if (2 * texts_.size() > slots_.size()) {
            Grow();
        } else {
            Place(texts_.size() - 1);
        }
        return texts_.size() - 1;
    }

    // The number of text, or kNone when it has none.
    size_t Find(std::string_view text) const {
        return Probe(text, std::hash<std::string_view>{}(text));
    }

    // Replaces the view of number's text by an equal text that lives longer.
    void Rekey(size_t number, std::string_view text) { texts_[number] = text; }

    size_t Size() const { return texts_.size(); }

  private:
    size_t Probe(std::string_view text, size_t hash) const {
        for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const int32_t number = slots_[slot];
            if (number < 0) return kNone;
            const size_t found = static_cast<size_t>(number);
            if (hashes_[found] == hash && texts_[found] == text) return found;
        }
    }
    void Place(size_t number);
    void Grow();

    std::vector<int32_t> slots_ = std::vector<int32_t>(16, -1);
    size_t mask_ = 15;
    std::vector<std::string_view> texts_;
    std::vector<size_t> hashes_;
};
