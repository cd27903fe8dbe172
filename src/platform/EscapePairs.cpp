#include "platform/EscapePairs.h"

#include <array>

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

// Runs of characters without a pair are appended whole; a table tells the
// six characters with a pair from the others in one look-up per character.
void AppendWithEscapePairs(std::string& out, std::string_view text) {
    static constexpr auto kHasPair = [] {
        std::array<bool, 256> table{};
        for (const char character : {'\\', '\r', '\n', '\t', '\0', '"'})
            table[static_cast<unsigned char>(character)] = true;
        return table;
    }();
    size_t start = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        if (!kHasPair[static_cast<unsigned char>(text[index])]) continue;
        const char* pair = EscapePairOf(text[index]);
        out.append(text.data() + start, index - start);
        out.append(pair, 2);
        start = index + 1;
    }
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
