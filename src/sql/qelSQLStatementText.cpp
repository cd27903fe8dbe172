// Helpers shared by the statement parsers: token access and the rebuilding
// of statement text from tokens.

#include "sql/internal/qelSQLStatements.h"
#include "sql/qelTableText.h"

namespace {

bool IsWordLike(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '_' || ch == '.' || ch == '\'';
}

bool IsOperatorChar(char ch) { return ch == '<' || ch == '>' || ch == '=' || ch == '*'; }

const std::string kNoText;

}  // namespace

// An index past the end gives the shared empty text, so callers can look ahead without a bounds
// check.
const std::string& TokenText(const TqelSQLQuery& query, size_t index) {
    return index < query.Tokens.size() ? query.Tokens[index].Name : kNoText;
}

bool TokenIs(const TqelSQLQuery& query, size_t index, TTokenOperator op) {
    return index < query.Tokens.size() && query.Tokens[index].Operator == op;
}

std::string TokenSourceText(const TToken& token) {
    if (token.QuotedText) return QuoteLiteral(token.Name);
    // An IN token gets its bracketed list back from InSource; quoted literals go back through
    // QuoteLiteral.
    if (token.Operator == tosqlIN) return token.Name + "(" + token.InSource + ")";
    return token.Name;
}

void AppendTokenText(std::string& text, const TToken& token) {
    const std::string piece = TokenSourceText(token);
    // A space goes in only where two word characters or two operator characters would meet. "a"
    // then "b" gives "a b", "<" then "=" gives "< =", but "a" then "=" gives "a=".
    if (!text.empty() && !piece.empty()) {
        const char last = text.back();
        const char first = piece.front();
        if ((IsWordLike(last) && IsWordLike(first)) ||
            (IsOperatorChar(last) && IsOperatorChar(first))) {
            text.push_back(' ');
        }
    }
    text += piece;
}
