#pragma once
// Copying a few bytes without a call to memcpy.

#include <cstddef>
#include <cstring>

// Copies size <= 16 bytes with fixed-size moves (two that may overlap), which
// the compiler turns into plain loads and stores instead of a call.
inline void CopyShortText(char* target, const char* source, size_t size) noexcept {
    if (size >= 8) {
        std::memcpy(target, source, 8);
        std::memcpy(target + size - 8, source + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(target, source, 4);
        std::memcpy(target + size - 4, source + size - 4, 4);
    } else if (size > 0) {
        target[0] = source[0];
        target[size / 2] = source[size / 2];
        target[size - 1] = source[size - 1];
    }
}
