/*
 * Splits, searches, escapes and unescapes values for table-file lines and statement texts. The
 * three scanners share one quote rule: a quote character opens a state that only the same
 * character closes. NeedsEscaping is the fast test, EscapeValue builds the file form, and
 * AppendEscapedValue uses the test to choose between the escaped form and a plain copy.
 * UnescapeValue strips one pair of enclosing quotes and decodes the pairs.
 */
#include "sql/qelTableText.h"

#include <array>

#include "platform/EscapePairs.h"

namespace {

bool IsQuoteChar(char ch) { return ch == '"' || ch == '\'' || ch == '`'; }

}  // namespace

std::vector<std::string> SplitOutsideQuotes(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    // An empty text gives no pieces, while ";" alone gives two empty pieces.
    if (text.empty()) return pieces;
    size_t start = 0;
    char quote = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        const char ch = text[index];
        if (ch == '\\') {
            // Skips the escaped character, so \; does not split and \" does not open a quote. A
            // trailing backslash steps past the end, which ends the loop.
            ++index;
            continue;
        }
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (IsQuoteChar(ch)) {
            quote = ch;
        } else if (ch == separator) {
            pieces.emplace_back(text.substr(start, index - start));
            start = index + 1;
        }
    }
    // start equals size when the text ends in a separator; "a;b;" gives "a", "b" and "".
    pieces.emplace_back(text.substr(start < text.size() ? start : text.size()));
    return pieces;
}

std::vector<std::string> SplitStatementText(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    size_t start = 0;
    char quote = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        const char ch = text[index];
        // In 'it''s' the doubled quote closes and at once reopens the literal, so a separator
        // after it is still inside quotes.
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (IsQuoteChar(ch)) {
            quote = ch;
        } else if (ch == separator) {
            pieces.emplace_back(text.substr(start, index - start));
            start = index + 1;
        }
    }
    pieces.emplace_back(text.substr(start < text.size() ? start : text.size()));
    return pieces;
}

size_t FindOutsideQuotes(std::string_view text, char wanted, size_t from) {
    char quote = 0;
    for (size_t index = from; index < text.size(); ++index) {
        const char ch = text[index];
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (ch == wanted) {
            return index;
        } else if (IsQuoteChar(ch)) {
            quote = ch;
        }
    }
    return std::string_view::npos;
}

// Readers of table files skip blanks before a value and drop blanks after an
// unquoted one, so a text that begins or ends with a blank is enclosed in
// quotes to come back whole.
namespace {
bool HasEdgeBlank(std::string_view value) {
    return !value.empty() && (value.front() == ' ' || value.back() == ' ');
}
}  // namespace

// Characters that make a value need its escaped form.
constexpr std::array<bool, 256> MakeSpecialChars() {
    std::array<bool, 256> special{};
    // Indexed by the byte as unsigned char, so bytes above 127 map to valid slots and stay false.
    for (const char ch : {'\\', '\r', '\n', '\t', '\0', '"', ';', '\'', '`'})
        special[static_cast<unsigned char>(ch)] = true;
    return special;
}
constexpr std::array<bool, 256> kSpecialChars = MakeSpecialChars();

bool NeedsEscaping(std::string_view value) {
    // Checked first because a blank is not in the table.
    if (HasEdgeBlank(value)) return true;
    // As a number, so that four tests join with | into one branch.
    const auto special = [](char ch) -> unsigned {
        return kSpecialChars[static_cast<unsigned char>(ch)];
    };
    const char* cursor = value.data();
    const char* const end = cursor + value.size();
    // Four bytes per step; the loop below checks the zero to three bytes left over.
    while (end - cursor >= 4) {
        if ((special(cursor[0]) | special(cursor[1]) | special(cursor[2]) | special(cursor[3])) !=
            0)
            return true;
        cursor += 4;
    }
    for (; cursor < end; ++cursor) {
        if (special(*cursor)) return true;
    }
    return false;
}

void AppendEscapedValue(std::string& out, std::string_view value) {
    if (NeedsEscaping(value))
        out += EscapeValue(value);
    else
        out.append(value);
}

std::string EscapeValue(std::string_view value) {
    const bool quoted =
        HasEdgeBlank(value) || value.find_first_of("\";'`") != std::string_view::npos;
    std::string out;
    out.reserve(value.size() + 2);
    if (quoted) out.push_back('"');
    AppendWithEscapePairs(out, value);
    if (quoted) out.push_back('"');
    return out;
}

std::string UnescapeValue(std::string_view piece) {
    // size > 1 keeps a lone quote character as it is; only one pair is stripped, and only when
    // both ends match.
    if (piece.size() > 1 && piece.front() == piece.back() && IsQuoteChar(piece.front())) {
        piece = piece.substr(1, piece.size() - 2);
    }
    // Without a backslash, no pair can be present, so a plain copy is returned.
    if (piece.find('\\') == std::string_view::npos) return std::string(piece);
    return WithoutEscapePairs(piece);
}

std::string QuoteLiteral(std::string_view text) {
    std::string out = "'";
    for (const char ch : text) {
        // O'Brien becomes 'O''Brien'.
        if (ch == '\'') out.push_back('\'');
        out.push_back(ch);
    }
    out.push_back('\'');
    return out;
}

std::string_view TrimControls(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}
