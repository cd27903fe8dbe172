/*
 * Places slots by linear probing and doubles the table, reinserting each live slot by its stored
 * hash, so no text is hashed again.
 */
#include "platform/TextNumbering.h"

void TTextNumbering::Place(const TSlot& entry, size_t hash) {
    size_t slot = hash & mask_;
    while (slots_[slot].Number >= 0) slot = (slot + 1) & mask_;
    slots_[slot] = entry;
}

void TTextNumbering::Grow() {
    std::vector<TSlot> old(2 * slots_.size(), kEmpty);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const TSlot& entry : old) {
        if (entry.Number >= 0) Place(entry, hashes_[static_cast<size_t>(entry.Number)]);
    }
}
