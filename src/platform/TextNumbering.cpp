#include "platform/TextNumbering.h"

void TTextNumbering::Place(size_t number) {
    size_t slot = hashes_[number] & mask_;
    while (slots_[slot] >= 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<int32_t>(number);
}

void TTextNumbering::Grow() {
    slots_.assign(2 * slots_.size(), -1);
    mask_ = slots_.size() - 1;
    for (size_t number = 0; number < texts_.size(); ++number) Place(number);
}
