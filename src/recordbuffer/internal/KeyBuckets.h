#pragma once
// The records of a dataset grouped by a key text (the written values of some
// cells), for look-ups of one key among many.
//
// Everything lives in a few flat arrays: an open-addressing table of 8-byte
// slots (part of the key's hash and its group), the groups (where their key
// text and their records are), the key texts one after the other and the
// records group by group. A look-up thus reads one slot, one group, one key
// text and the group's records, each in a packed array, instead of a bucket,
// a node and a list at unrelated places on the heap: on a large table the
// difference is a chain of cache and TLB misses per look-up.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/internal/RecordStore.h"

namespace recordbuffer_internal {

class TKeyBuckets {
  public:
    // Empties the groups. The groups, key texts and records keep their room
    // for the next build; the slot table grows again from its smallest size.
    void Clear();
    // Adds records one by one; within a group they keep the order in which
    // they were added. Finish must follow the last one before any Find.
    void Add(std::string_view key, TBufRecord* record);
    void Finish();
    // The records whose key equals key, in the order they were added (empty
    // when none). Valid until the next Clear.
    std::span<TBufRecord* const> Find(std::string_view key) const;

  private:
    struct TSlot {
        uint32_t Hash = 0;   // the low bits of the key's hash
        uint32_t Group = 0;  // group number + 1; 0: an empty slot
    };
    struct TGroup {
        uint64_t Hash;
        size_t KeyOffset;
        size_t KeySize;
        uint32_t First;  // after Finish: where its records begin
        uint32_t Count;
    };

    // The slot holding the key's group, or the empty slot where it belongs.
    size_t SlotOf(std::string_view key, uint64_t hash) const;
    void Grow();

    std::vector<TSlot> slots_;  // a power of two, at most half full
    std::vector<TGroup> groups_;
    std::string keys_;
    std::vector<uint32_t> groupOfAdded_;  // per added record until Finish
    std::vector<TBufRecord*> added_;
    std::vector<TBufRecord*> records_;  // group by group after Finish
};

}  // namespace recordbuffer_internal
