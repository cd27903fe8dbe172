/*
 * Reads a filter's text into tokens and returns the Field = 'text' terms that every accepted
 * record must meet. Tokenize turns the text into names, quoted texts and one-character symbols.
 * RequiredEqualities gives up on any OR, any bracket or any unreadable text. Otherwise it splits
 * the tokens at AND and keeps each part that is exactly a name, "=" and a non-empty text.
 */
#include "querydataset/internal/FilterEquality.h"

#include "platform/TextCompare.h"

namespace querydataset_internal {

namespace {

enum class TTokenKind { Name, Text, Symbol };

struct TToken {
    TTokenKind Kind;
    std::string Value;
};

bool IsNameStart(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
}
bool IsNamePart(char ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9'); }

// False when the text holds something this reading does not follow.
bool Tokenize(std::string_view text, std::vector<TToken>& tokens) {
    size_t index = 0;
    while (index < text.size()) {
        const char ch = text[index];
        // Blanks and control bytes separate tokens. Every other byte that starts neither a name
        // nor a text (digits and non-ASCII bytes included) is a symbol of its own, so "<=" is two
        // tokens and a number is never a text.
        if (static_cast<unsigned char>(ch) <= ' ') {
            ++index;
        } else if (IsNameStart(ch)) {
            const size_t start = index;
            while (index < text.size() && IsNamePart(text[index])) ++index;
            tokens.push_back({TTokenKind::Name, std::string(text.substr(start, index - start))});
        } else if (ch == '\'' || ch == '"') {
            std::string value;
            ++index;
            bool closed = false;
            while (index < text.size()) {
                // A doubled quote stands for one quote inside the text; an unclosed text makes the
                // whole filter unreadable, and then no equality is returned.
                if (text[index] == ch) {
                    if (index + 1 < text.size() && text[index + 1] == ch) {
                        value.push_back(ch);
                        index += 2;
                        continue;
                    }
                    ++index;
                    closed = true;
                    break;
                }
                value.push_back(text[index++]);
            }
            if (!closed) return false;
            tokens.push_back({TTokenKind::Text, std::move(value)});
        } else {
            tokens.push_back({TTokenKind::Symbol, std::string(1, ch)});
            ++index;
        }
    }
    return true;
}

bool IsFunctionName(const std::string& name) {
    for (const char* function :
         {"STR", "DTOS", "SUBSTR", "SUBS", "UPPER", "UPPERCASE", "LOWER", "LOWERCASE"}) {
        if (SameTextAscii(name, function)) return true;
    }
    return false;
}

}  // namespace

std::vector<TFilterEquality> RequiredEqualities(std::string_view filter, bool partialMatch) {
    std::vector<TToken> tokens;
    if (!Tokenize(filter, tokens)) return {};
    for (const TToken& token : tokens) {
        // With OR or brackets no single term is sure to hold for every accepted record, so none is
        // returned.
        if (token.Kind == TTokenKind::Name && SameTextAscii(token.Value, "OR")) return {};
        if (token.Kind == TTokenKind::Symbol && (token.Value == "(" || token.Value == ")"))
            return {};
    }
    std::vector<TFilterEquality> equalities;
    size_t start = 0;
    // Running up to tokens.size() closes the last part as well. Example: "Kind = 'A' and not Done
    // and City = 'Rome'" gives Kind=A and City=Rome. "not X = 'a'" has four tokens and is skipped,
    // and so is "N = 5", whose 5 is a symbol.
    for (size_t index = 0; index <= tokens.size(); ++index) {
        const bool end = index == tokens.size() || (tokens[index].Kind == TTokenKind::Name &&
                                                    SameTextAscii(tokens[index].Value, "AND"));
        if (!end) continue;
        if (index - start == 3 && tokens[start].Kind == TTokenKind::Name &&
            tokens[start + 1].Kind == TTokenKind::Symbol && tokens[start + 1].Value == "=" &&
            tokens[start + 2].Kind == TTokenKind::Text && !IsFunctionName(tokens[start].Value) &&
            !SameTextAscii(tokens[start].Value, "NOT")) {
            const std::string& text = tokens[start + 2].Value;
            const bool wildcard =
                partialMatch && !text.empty() && (text.front() == '*' || text.back() == '*');
            if (!text.empty() && !wildcard) equalities.push_back({tokens[start].Value, text});
        }
        start = index + 1;
    }
    return equalities;
}

}  // namespace querydataset_internal
