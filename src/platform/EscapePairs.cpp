#include "platform/EscapePairs.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The pair of a character that has one, or nullptr.
const char* EscapePairOf(char character) {
    switch (character) {
        case '\\':
            return "\\\\";
        case '\r':
            return "\\n";
        case '\n':
            return "\\l";
        case '\t':
            return "\\t";
        case '\0':
            return "\\0";
        case '"':
            return "\\\"";
        default:
            return nullptr;
    }
}

}  // namespace

namespace {

// True when one of the 8 bytes of word (read from text) has an escape
// pair: the pair characters are NUL, TAB, LF and CR (all below 0x0E), the
// double quote and the backslash. A word with any byte below 0x0E, a double
// quote or a backslash is reported (each test is exact about whether such a
// byte is there); its bytes are then looked at one by one. Blanks, common in
// texts, do not make a word be looked at.
bool WordMayNeedPairs(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](uint64_t value) { return (value - kOnes) & ~value & kHighs; };
    const uint64_t below = (word - kOnes * 0x0E) & ~word & kHighs;
    return (below | hasZeroByte(word ^ (kOnes * 0x22)) | hasZeroByte(word ^ (kOnes * 0x5C))) != 0;
}

// True when a word of text (at least 8 bytes long) may hold a pair
// character; the last word overlaps the one before it when the length is
// not a multiple of 8.
bool AnyWordMayNeedPairs(std::string_view text) {
    uint64_t word;
    for (size_t index = 0; index + 8 <= text.size(); index += 8) {
        std::memcpy(&word, text.data() + index, sizeof word);
        if (WordMayNeedPairs(word)) return true;
    }
    if (text.size() % 8 == 0) return false;
    std::memcpy(&word, text.data() + text.size() - 8, sizeof word);
    return WordMayNeedPairs(word);
}

}  // namespace

// Runs of characters without a pair are appended whole. Texts are scanned 8
// bytes at a time; the bytes of a word that may hold a pair character, and
// those after the last whole word, are tested one by one in a table.
void AppendWithEscapePairs(std::string& out, std::string_view text) {
    static constexpr auto kHasPair = [] {
        std::array<bool, 256> table{};
        for (const char character : {'\\', '\r', '\n', '\t', '\0', '"'})
            table[static_cast<unsigned char>(character)] = true;
        return table;
    }();
    // Most texts hold no pair character: found by words, appended at once.
    if (text.size() >= 8 && !AnyWordMayNeedPairs(text)) {
        out.append(text.data(), text.size());
        return;
    }
    size_t start = 0;
    const auto appendPairsUpTo = [&](size_t& index, size_t end) {
        for (; index < end; ++index) {
            if (!kHasPair[static_cast<unsigned char>(text[index])]) continue;
            out.append(text.data() + start, index - start);
            out.append(EscapePairOf(text[index]), 2);
            start = index + 1;
        }
    };
    size_t index = 0;
    for (; index + 8 <= text.size();) {
        uint64_t word;
        std::memcpy(&word, text.data() + index, sizeof word);
        if (WordMayNeedPairs(word))
            appendPairsUpTo(index, index + 8);
        else
            index += 8;
    }
    appendPairsUpTo(index, text.size());
    out.append(text.data() + start, text.size() - start);
}

std::string WithEscapePairs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendWithEscapePairs(out, text);
    return out;
}

void AppendEscapePairDecoded(std::string& out, char code) {
    switch (code) {
        case '\\':
            out.push_back('\\');
            break;
        case 'n':
            out.push_back('\r');
            break;
        case 'l':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '0':
            out.push_back('\0');
            break;
        case '"':
            out.push_back('"');
            break;
        default:
            out.push_back('\\');
            out.push_back(code);
            break;
    }
}

std::string WithoutEscapePairs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 1 < text.size()) {
            AppendEscapePairDecoded(out, text[++index]);
        } else {
            out.push_back(text[index]);
        }
    }
    return out;
}
