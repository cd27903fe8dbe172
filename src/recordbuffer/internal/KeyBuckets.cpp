/*
 * Groups records by key text for later lookup. Add hashes each key into an open-addressing table
 * whose slots point to groups. Finish then lays the records out contiguously, group by group, and
 * Find returns one group's records as a span. Finish must run after the last Add and before Find,
 * because Find reads only the laid-out records. Each distinct key's text is stored once, back to
 * back in keys_.
 */
#include "recordbuffer/internal/KeyBuckets.h"

#include <functional>

namespace recordbuffer_internal {

void TKeyBuckets::Clear() {
    slots_.clear();
    groups_.clear();
    keys_.clear();
    groupOfAdded_.clear();
    added_.clear();
    records_.clear();
}

// Probes linearly from the hash's low bits. An empty slot (Group 0) ends the search and is where a
// new key goes. The 32-bit short hash is compared before the key text, so most non-matching slots
// are skipped without reading text. The loop ends because Add keeps at least half the slots empty.
size_t TKeyBuckets::SlotOf(std::string_view key, uint64_t hash) const {
    const auto shortHash = static_cast<uint32_t>(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const TSlot& slot = slots_[at];
        if (slot.Group == 0) return at;
        if (slot.Hash != shortHash) continue;
        const TGroup& group = groups_[slot.Group - 1];
        if (std::string_view(keys_).substr(group.KeyOffset, group.KeySize) == key) return at;
    }
}

// Doubles the table and places every group again from its kept hash,
// without reading any key text.
void TKeyBuckets::Grow() {
    // The size stays a power of two (16, 32, ...), so masking with size - 1 replaces a modulo.
    std::vector<TSlot> larger(slots_.empty() ? 16 : slots_.size() * 2);
    const size_t mask = larger.size() - 1;
    for (size_t group = 0; group < groups_.size(); ++group) {
        size_t at = groups_[group].Hash & mask;
        while (larger[at].Group != 0) at = (at + 1) & mask;
        larger[at] =
            TSlot{static_cast<uint32_t>(groups_[group].Hash), static_cast<uint32_t>(group + 1)};
    }
    slots_.swap(larger);
}

void TKeyBuckets::Add(std::string_view key, TBufRecord* record) {
    // Keeps at most half the slots used even after a new group is added; with 16 slots, the table
    // grows before a ninth group can be added.
    if ((groups_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = std::hash<std::string_view>{}(key);
    TSlot& slot = slots_[SlotOf(key, hash)];
    if (slot.Group == 0) {
        // Count is a running tally here, and First is set later by Finish.
        groups_.push_back(TGroup{hash, keys_.size(), key.size(), 0, 0});
        keys_.append(key);
        // Group numbers are stored one-based so that 0 can mark an empty slot.
        slot = TSlot{static_cast<uint32_t>(hash), static_cast<uint32_t>(groups_.size())};
    }
    ++groups_[slot.Group - 1].Count;
    groupOfAdded_.push_back(slot.Group - 1);
    added_.push_back(record);
}

// Places the added records group by group (a counting sort: stable, so each
// group keeps the order of adding).
void TKeyBuckets::Finish() {
    uint32_t next = 0;
    for (TGroup& group : groups_) {
        // First becomes the prefix sum of the counts, and Count restarts at 0 to serve as each
        // group's fill cursor; after the placement loop it equals the group's size again. For
        // counts 2, 3 and 1, the groups start at 0, 2 and 5.
        group.First = next;
        next += group.Count;
        group.Count = 0;
    }
    records_.resize(added_.size());
    for (size_t index = 0; index < added_.size(); ++index) {
        TGroup& group = groups_[groupOfAdded_[index]];
        records_[group.First + group.Count++] = added_[index];
    }
    // Assigning empty vectors releases their memory, which clear would keep.
    groupOfAdded_ = std::vector<uint32_t>();
    added_ = std::vector<TBufRecord*>();
}

std::span<TBufRecord* const> TKeyBuckets::Find(std::string_view key) const {
    if (slots_.empty()) return {};
    const TSlot& slot = slots_[SlotOf(key, std::hash<std::string_view>{}(key))];
    if (slot.Group == 0) return {};
    const TGroup& group = groups_[slot.Group - 1];
    // The span points into records_, so it stays valid only until the next Finish or Clear.
    return std::span<TBufRecord* const>(records_.data() + group.First, group.Count);
}

}  // namespace recordbuffer_internal
