#pragma once
// The groups of a GROUP BY, found by their key text.
//
// Each group is one piece of memory holding its key's copy and the caller's
// state of the group, so the look-up of a row reads a small slot and then
// that one piece (which it would read anyway to merge the row), never the
// group's first row, a random place in a large result. A slot is 16 bytes
// (the group and the key's hash), so the slot table of tens of thousands of
// groups stays small enough for the cache.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "sql/qelCellText.h"

class TqelGroupTable {
  public:
    // stateSize bytes of state per group, aligned for any object of up to
    // 8-byte alignment.
    explicit TqelGroupTable(size_t stateSize) : stateSize_(stateSize) {}

    static size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // The state of key's group (hash is HashOf(key)). A new key gets a new
    // group, whose state is uninitialized, and sets added.
    void* Find(std::string_view key, size_t hash, bool& added);

    // Ask the processor early for what a Find of a key with this hash reads
    // at random: its slot, or, once the slot has arrived, the group in it.
    void PrefetchSlot(size_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }
    void PrefetchGroup(size_t hash) const {
        if (const THead* group = slots_[hash & mask_].Group) __builtin_prefetch(group);
    }
    // A copy of text kept until the table goes; made right after a new
    // group, it lies next to that group's state.
    std::string_view Keep(std::string_view text) { return memory_.Keep(text); }
    // The states of the groups in the order they were added.
    const std::vector<void*>& States() const { return states_; }

  private:
    struct THead {
        size_t KeySize;  // the key's bytes follow, then the state
    };
    // The whole hash is kept in the slot: growing places the groups again
    // without reading them, and a look-up reads a group only when its
    // hash agrees.
    struct TSlot {
        THead* Group;  // nullptr: empty
        size_t Hash;
    };
    static size_t KeyRoom(size_t keySize) { return (keySize + 7) & ~size_t{7}; }
    static const char* KeyOf(const THead* head) { return reinterpret_cast<const char*>(head + 1); }
    void* StateOf(THead* head) const {
        return reinterpret_cast<char*>(head + 1) + KeyRoom(head->KeySize);
    }
    THead* Add(std::string_view key);
    void Place(const TSlot& entry);
    void Grow();

    size_t stateSize_;
    std::vector<TSlot> slots_ = std::vector<TSlot>(16, TSlot{nullptr, 0});
    size_t mask_ = 15;
    std::vector<void*> states_;
    TqelTextBlocks memory_;
};
