#include "sql/internal/qelGroupTable.h"

#include <cstring>

void* TqelGroupTable::Find(std::string_view key, size_t hash, bool& added) {
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const TSlot& at = slots_[slot];
        if (at.Group == nullptr) break;
        if (at.Hash == hash && at.Group->KeySize == key.size() &&
            (key.empty() || std::memcmp(KeyOf(at.Group), key.data(), key.size()) == 0)) {
            added = false;
            return StateOf(at.Group);
        }
    }
    added = true;
    THead* head = Add(key);
    states_.push_back(StateOf(head));
    if (2 * states_.size() > slots_.size()) Grow();
    Place(TSlot{head, hash});
    return states_.back();
}

// The head, the key and the state in one room of the memory; the room's
// start is aligned to 8 bytes, and so are the key's room and the state.
TqelGroupTable::THead* TqelGroupTable::Add(std::string_view key) {
    const size_t size = sizeof(THead) + KeyRoom(key.size()) + stateSize_;
    char* room = memory_.Room(size + 7);
    const auto address = reinterpret_cast<uintptr_t>(room);
    room += (8 - address % 8) % 8;
    auto* head = new (room) THead{key.size()};
    if (!key.empty()) std::memcpy(room + sizeof(THead), key.data(), key.size());
    return head;
}

void TqelGroupTable::Place(const TSlot& entry) {
    size_t slot = entry.Hash & mask_;
    while (slots_[slot].Group != nullptr) slot = (slot + 1) & mask_;
    slots_[slot] = entry;
}

// Doubles the slots and places the groups again.
void TqelGroupTable::Grow() {
    std::vector<TSlot> slots(2 * slots_.size(), TSlot{nullptr, 0});
    slots_.swap(slots);
    mask_ = slots_.size() - 1;
    for (const TSlot& slot : slots) {
        if (slot.Group != nullptr) Place(slot);
    }
}
