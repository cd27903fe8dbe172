#pragma once
// Texts whose hashes collide, for tests of hash tables: two texts whose
// hashes agree in the low 32 bits share a slot in any table of up to 2^32
// slots, and agree in a 32-bit part of the hash kept to skip comparisons.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// Two different texts prefix + a 7-digit number (so of one size) whose
// std::hash agrees in the low 32 bits. Among 300,000 such texts some pair
// agrees (about ten are expected); both are empty if none does.
inline std::pair<std::string, std::string> TextsWithEqualLowHashBits(const std::string& prefix) {
    std::unordered_map<uint32_t, std::string> byHash;
    for (int number = 0; number < 300000; ++number) {
        std::string text = prefix + std::to_string(1000000 + number);
        const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(text));
        const auto [found, added] = byHash.emplace(hash, text);
        if (!added) return {found->second, text};
    }
    return {};
}
