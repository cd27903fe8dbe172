#include "platform/EscapePairs.h"

#include <cstdint>
#include <cstring>

#include "platform/ShortCopy.h"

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

namespace {

// Writes text at out with every pair character as its pair, looking at the
// bytes one by one; out has room for twice the text.
char* WritePairsByteByByte(char* out, std::string_view text) {
    for (const char character : text) {
        const char* pair = EscapePairOf(character);
        if (pair == nullptr) {
            *out++ = character;
            continue;
        }
        *out++ = pair[0];
        *out++ = pair[1];
    }
    return out;
}

// True when a text shorter than 8 bytes may hold a pair character: its
// bytes are gathered into one word (the first four and the last four
// overlap; shorter texts fill the rest with a byte that has no pair).
bool ShortTextMayNeedPairs(std::string_view text) {
    uint64_t word = 0x4141414141414141ULL;  // "AAAAAAAA"
    if (text.size() >= 4) {
        uint32_t first;
        uint32_t last;
        std::memcpy(&first, text.data(), 4);
        std::memcpy(&last, text.data() + text.size() - 4, 4);
        word = first | (static_cast<uint64_t>(last) << 32);
    } else if (!text.empty()) {
        std::memcpy(&word, text.data(), text.size());
    }
    return WordMayNeedPairs(word);
}

bool MayNeedPairs(std::string_view text) {
    return text.size() >= 8 ? AnyWordMayNeedPairs(text) : ShortTextMayNeedPairs(text);
}

}  // namespace

// Most texts hold no pair character: found by words, appended at once.
void AppendWithEscapePairs(std::string& out, std::string_view text) {
    if (!MayNeedPairs(text)) {
        out.append(text.data(), text.size());
        return;
    }
    const size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* const end = WritePairsByteByByte(out.data() + start, text);
    out.resize(static_cast<size_t>(end - out.data()));
}

// Texts without pair characters (most) are copied a word at a time as the
// words are tested; the room for twice the text lets the last word of a
// text overlap the one before, and the halves of a short text overlap.
char* WriteWithEscapePairs(char* out, std::string_view text) {
    const char* const source = text.data();
    const size_t size = text.size();
    if (size < 8) {
        if (ShortTextMayNeedPairs(text)) return WritePairsByteByByte(out, text);
        CopyShortText(out, source, size);
        return out + size;
    }
    uint64_t word;
    for (size_t index = 0; index + 8 <= size; index += 8) {
        std::memcpy(&word, source + index, sizeof word);
        if (WordMayNeedPairs(word)) return WritePairsByteByByte(out, text);
        std::memcpy(out + index, &word, sizeof word);
    }
    std::memcpy(&word, source + size - 8, sizeof word);
    if (WordMayNeedPairs(word)) return WritePairsByteByByte(out, text);
    std::memcpy(out + size - 8, &word, sizeof word);
    return out + size;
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
