#pragma once
// Searches of a sorted sequence that start at a known position.
//
// The positions [0, count) are split by a predicate that holds for a prefix
// of them (the records before a key in an index order). A binary search over
// the whole sequence reads log2(count) positions spread across it; on a large
// table each is a cache and TLB miss. A caller that walks keys in index order
// knows a position near the answer (where its last search ended), so these
// gallop from there: they test positions 1, 2, 4, ... away until the answer
// is bracketed and then binary-search the bracket, reading about
// 2 log2(distance) positions, all near the start.

#include <algorithm>
#include <cstddef>

namespace recordbuffer_internal {

// The first position in [low, high) where before fails (high when none), by
// a binary search.
template <typename TBefore>
size_t PartitionPoint(size_t low, size_t high, const TBefore& before) {
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The first position from on where before fails (count when none), given
// that before holds for every position below from.
template <typename TBefore>
size_t GallopForward(size_t from, size_t count, const TBefore& before) {
    size_t low = from;
    size_t step = 1;
    while (step <= count - low && before(low + step - 1)) {
        low += step;
        step *= 2;
    }
    return PartitionPoint(low, std::min(count, low + step - 1), before);
}

// The first position where before fails, given that it fails at from (or
// from is the end of the sequence).
template <typename TBefore>
size_t GallopBackward(size_t from, const TBefore& before) {
    size_t high = from;
    size_t step = 1;
    while (step <= high && !before(high - step)) {
        high -= step;
        step *= 2;
    }
    return PartitionPoint(step <= high ? high - step + 1 : 0, high, before);
}

// The first position where before fails, searched from hint (any position;
// one past the end is allowed).
template <typename TBefore>
size_t PartitionPointFrom(size_t hint, size_t count, const TBefore& before) {
    hint = std::min(hint, count);
    if (hint < count && before(hint)) return GallopForward(hint + 1, count, before);
    return GallopBackward(hint, before);
}

}  // namespace recordbuffer_internal
