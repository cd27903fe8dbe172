/*
 * Splits a filter expression into tokens on demand. Next skips whitespace, then picks a reader by
 * the first character: numbers, quoted texts, names and keywords, dotted dBase words, or one- and
 * two-character operators. pos_ is the only state, and each call advances it past exactly one
 * token. Tokens therefore come out in text order, and an error is raised at the first bad
 * character the parser reaches.
 */
#include "recordbuffer/internal/FilterTokenizer.h"

#include <cctype>

#include "platform/TextCompare.h"
#include "recordbuffer/internal/FilterExpression.h"
#include "recordbuffer/internal/TextUtil.h"

namespace recordbuffer_internal {

namespace {

// Bytes 0x80 and above count as name characters, so UTF-8 letters can appear in field names.
// Digits may follow the first character but cannot start a name.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c); }

}  // namespace

TFilterToken TFilterLexer::Next() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    TFilterToken token;
    if (pos_ >= text_.size()) return token;
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    // A dot starts a number only when a digit follows, so ".5" is a number while ".AND." goes to
    // ReadDotWord.
    if (std::isdigit(c) || (c == '.' && pos_ + 1 < text_.size() &&
                            std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
        return ReadNumber();
    }
    if (c == '\'' || c == '"') return ReadText(static_cast<char>(c));
    if (IsNameStart(c)) {
        const size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        token.Text = std::string(text_.substr(start, pos_ - start));
        const std::string upper = UpperCaseAscii(token.Text);
        // Keywords match in any letter case, and token.Text keeps the spelling as written.
        if (upper == "AND")
            token.Kind = TFilterTokenKind::And;
        else if (upper == "OR")
            token.Kind = TFilterTokenKind::Or;
        else if (upper == "NOT")
            token.Kind = TFilterTokenKind::Not;
        else
            token.Kind = TFilterTokenKind::Name;
        return token;
    }
    if (c == '.') return ReadDotWord();
    // pos_ moves past c before the switch, so the error message below reads the character back at
    // pos_ - 1.
    ++pos_;
    switch (c) {
        case '(':
            token.Kind = TFilterTokenKind::LeftBracket;
            return token;
        case ')':
            token.Kind = TFilterTokenKind::RightBracket;
            return token;
        case ',':
            token.Kind = TFilterTokenKind::Comma;
            return token;
        case '+':
            token.Kind = TFilterTokenKind::Plus;
            return token;
        case '-':
            token.Kind = TFilterTokenKind::Minus;
            return token;
        case '*':
            token.Kind = TFilterTokenKind::Star;
            return token;
        case '/':
            token.Kind = TFilterTokenKind::Slash;
            return token;
        case '=':
            token.Kind = TFilterTokenKind::Equal;
            return token;
        case '<':
            // Peek consumes the second character only when it matches, so "<>" and "<=" become one
            // token each while "< =" gives two.
            if (Peek('>'))
                token.Kind = TFilterTokenKind::NotEqual;
            else if (Peek('='))
                token.Kind = TFilterTokenKind::LessEqual;
            else
                token.Kind = TFilterTokenKind::Less;
            return token;
        case '>':
            token.Kind = Peek('=') ? TFilterTokenKind::GreaterEqual : TFilterTokenKind::Greater;
            return token;
        default:
            break;
    }
    FailFilter(FormatMessage("Invalid character \"%s\" in filter expression",
                             {Utf8Substring(text_.substr(pos_ - 1), 0, 1)}));
}

bool TFilterLexer::Peek(char expected) {
    if (pos_ < text_.size() && text_[pos_] == expected) {
        ++pos_;
        return true;
    }
    return false;
}

TFilterToken TFilterLexer::ReadNumber() {
    TFilterToken token;
    token.Kind = TFilterTokenKind::Number;
    const size_t start = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // A dot after digits belongs to the number unless a letter follows. So "1.5" and "3." are
    // floats, while "1.AND." yields 1 and then the dotted word.
    if (pos_ < text_.size() && text_[pos_] == '.' &&
        !(pos_ + 1 < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_ + 1])))) {
        token.IsFloat = true;
        ++pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    token.Text = std::string(text_.substr(start, pos_ - start));
    return token;
}

TFilterToken TFilterLexer::ReadText(char quote) {
    TFilterToken token;
    token.Kind = TFilterTokenKind::Text;
    ++pos_;
    while (true) {
        if (pos_ >= text_.size()) FailFilter("Unterminated text constant in filter expression");
        const char c = text_[pos_++];
        // A doubled quote stands for one quote character, so 'it''s' reads as it's. The other kind
        // of quote is ordinary text inside.
        if (c == quote) {
            if (pos_ < text_.size() && text_[pos_] == quote) {
                token.Text += quote;
                ++pos_;
                continue;
            }
            return token;
        }
        token.Text += c;
    }
}

// dBase spellings: .AND. .OR. .NOT. .T. .F.
TFilterToken TFilterLexer::ReadDotWord() {
    TFilterToken token;
    const size_t end = text_.find('.', pos_ + 1);
    // Without a closing dot the word is empty and matches nothing, so the error below is raised
    // before end is used.
    const std::string word = end == std::string_view::npos
                                 ? std::string()
                                 : UpperCaseAscii(text_.substr(pos_ + 1, end - pos_ - 1));
    if (word == "AND")
        token.Kind = TFilterTokenKind::And;
    else if (word == "OR")
        token.Kind = TFilterTokenKind::Or;
    else if (word == "NOT")
        token.Kind = TFilterTokenKind::Not;
    else if (word == "T" || word == "F") {
        // Text holds the uppercased letter, so ".t." gives "T".
        token.Kind = TFilterTokenKind::Boolean;
        token.Text = word;
    } else {
        FailFilter(FormatMessage("Invalid character \"%s\" in filter expression", {"."}));
    }
    // Skips past the closing dot, so ".T." consumes three characters.
    pos_ = end + 1;
    return token;
}

}  // namespace recordbuffer_internal
