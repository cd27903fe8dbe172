/*
 * Turns one SQL statement text into a list of TToken values. Tokenize resets the scan state
 * (source_, position_, subQueryFailed_) and calls ScanToken until the text ends. ScanToken looks
 * at the first character and hands off to ScanText, ScanNumber, ScanOperator or ScanWord, or
 * builds comma, hash and bracket tokens itself. ScanWord tries keywords first, using NextWord to
 * look ahead for words like BY or JOIN, then its fixed words, then function names, and otherwise
 * makes a variable. An IN word goes on to ScanInList, which either passes a SELECT to the
 * sub-query callback or splits the list with a nested tokenizer.
 */
#include "sql/internal/qelSQLTokenizer.h"

#include <cstdio>
#include <ctime>

#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "sql/qelTableText.h"

namespace {

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
// The dot counts as a word character, so a name like t.col scans as one word.
bool IsWordChar(char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_' || ch == '.'; }

// The keywords (matched ignoring ASCII letter case) and the words some of
// them take along: ORDER and GROUP need BY, SAVE and RELEASE need TABLE,
// ASSIGN and CONNECT need TO, INNER and CROSS need JOIN, LEFT, RIGHT and FULL
// need JOIN or OUTER JOIN, SELECT may take DISTINCT. A word without the word
// it needs is no keyword.
constexpr TKeyword kKeywords[] = {
    {"SELECT", tosqlSELECT, TKeywordFollow::OptionalWord, "DISTINCT", tosqlSELECTDISTINCT},
    {"AS", tosqlAS},
    {"SAVE", tosqlSAVETABLE, TKeywordFollow::RequiredWord, "TABLE"},
    {"RELEASE", tosqlRELEASETABLE, TKeywordFollow::RequiredWord, "TABLE"},
    {"ASSIGN", tosqlASSIGN, TKeywordFollow::RequiredWord, "TO"},
    {"UPDATE", tosqlUPDATE},
    {"INSERT", tosqlINSERT},
    {"INTO", tosqlINTO},
    {"DELETE", tosqlDELETE},
    {"CONNECT", tosqlCONNECT, TKeywordFollow::RequiredWord, "TO"},
    {"COMMIT", tosqlCOMMIT},
    {"ROLLBACK", tosqlROLLBACK},
    {"FROM", tosqlFROM},
    {"LEFT", tosqlLEFTOUTERJOIN, TKeywordFollow::JoinOrOuterJoin},
    {"RIGHT", tosqlRIGHTOUTERJOIN, TKeywordFollow::JoinOrOuterJoin},
    {"FULL", tosqlFULLOUTERJOIN, TKeywordFollow::JoinOrOuterJoin},
    {"INNER", tosqlINNERJOIN, TKeywordFollow::RequiredWord, "JOIN"},
    {"CROSS", tosqlCROSSJOIN, TKeywordFollow::RequiredWord, "JOIN"},
    {"JOIN", tosqlINNERJOIN},
    {"ON", tosqlON},
    {"USING", tosqlUSING},
    {"WHERE", tosqlWHERE},
    {"ORDER", tosqlORDER, TKeywordFollow::RequiredWord, "BY"},
    {"ASC", tosqlASC},
    {"DESC", tosqlDESC},
    {"SET", tosqlSET},
    {"VALUES", tosqlVALUES},
    {"CREATE", tosqlCREATE},
    {"TABLE", tosqlTABLE},
    {"DROP", tosqlDROP},
    {"ALTER", tosqlALTER},
    {"ADD", tosqlADD},
    {"COLUMN", tosqlCOLUMN},
    {"GROUP", tosqlGROUP, TKeywordFollow::RequiredWord, "BY"},
    {"HAVING", tosqlHAVING},
};

// Pairs a lower-case function word with the operator that ScanWord gives it.
struct TFunctionName {
    const char* Word;
    TTokenOperator Operator;
};

// Only looked up after the keyword check has failed. For example, "left(name, 2)" has no JOIN
// after LEFT: NextWord meets '(' and returns empty text, so the word falls back to the function
// toLeft. Both fix and trunc map to toFix.
constexpr TFunctionName kFunctions[] = {
    {"sin", toSin},
    {"cos", toCos},
    {"sqr", toSqr},
    {"sqrt", toSqrt},
    {"easter", toEaster},
    {"weeknumber", toWeekNumber},
    {"year", toYear},
    {"month", toMonth},
    {"day", toDay},
    {"soundex", toSoundex},
    {"lower", toLOWER},
    {"upper", toUPPER},
    {"trim", toTRIM},
    {"not", toNot},
    {"like", toLike},
    {"in", tosqlIN},
    {"asnumber", toAsNumber},
    {"dateadd", toDateAdd},
    {"left", toLeft},
    {"right", toRight},
    {"mid", toMid},
    {"substr_after", tosubstr_after},
    {"substr_before", tosubstr_before},
    {"format", toFormat},
    {"length", toLen},
    {"fix", toFix},
    {"trunc", toFix},
    {"ceil", toCeil},
    {"floor", toFloor},
    {"isnumeric", toIsNumeric},
    {"isdate", toIsDate},
    {"replace", toReplace},
};

std::string TwoDigits(int value) {
    char buffer[16];
    // The %.2d format pads to at least two digits, so 7 gives "07".
    std::snprintf(buffer, sizeof buffer, "%.2d", value);
    return buffer;
}

std::string CurrentDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. The text is year-month-day in
    // local time, zero padded.
    std::snprintf(buffer, sizeof buffer, "%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return buffer;
}

std::string CurrentTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Local time as hours:minutes:seconds, each field two digits.
    return TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
}

bool StartsWithSelect(std::string_view text) {
    // The space after the word is required, so "select(" or a bare "select" is not taken as a
    // SELECT.
    return text.size() >= 7 && SameTextAscii(text.substr(0, 7), "select ");
}

// Removes brackets that enclose the whole text: "((x))" gives "x". At most
// 256 pairs are removed (each round scans the text); a text wrapped deeper
// keeps its brackets and then fails as a statement.
std::string_view StripEnclosingBrackets(std::string_view text) {
    for (int round = 0; round < 256; ++round) {
        text = TrimControls(text);
        if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
        // A ')' that brings depth back to zero before the last character means the first '('
        // closes early. For example, "(a) or (b)" comes back unchanged. A doubled quote ends the
        // literal and opens it again, so the quote state comes out right.
        int depth = 0;
        char quote = 0;
        for (size_t index = 0; index < text.size(); ++index) {
            const char ch = text[index];
            if (quote != 0) {
                if (ch == quote) quote = 0;
                continue;
            }
            if (ch == '\'')
                quote = ch;
            else if (ch == '(')
                ++depth;
            else if (ch == ')' && --depth == 0 && index + 1 < text.size())
                return text;
        }
        // Drops one enclosing pair; the next round trims and checks again.
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

}  // namespace

TqelSQLTokenizer::TqelSQLTokenizer(TqelSubQueryCallback subQuery)
    : subQuery_(std::move(subQuery)) {}

// Tokens are appended to list and never cleared. Tokens scanned before a failure stay in the list.
// subQueryFailed_ is reset here, so it only reflects IN lists of this text.
bool TqelSQLTokenizer::Tokenize(const std::string& text, std::vector<TToken>& list) {
    source_ = text;
    position_ = 0;
    subQueryFailed_ = false;
    for (;;) {
        TToken token;
        const TScan scan = ScanToken(token);
        if (scan == TScan::End) return true;
        if (scan == TScan::Fail) return false;
        list.push_back(std::move(token));
    }
}

TqelSQLTokenizer::TScan TqelSQLTokenizer::ScanToken(TToken& token) {
    while (position_ < source_.size() && source_[position_] == ' ') ++position_;
    if (position_ >= source_.size()) return TScan::End;
    const char ch = source_[position_];
    if (ch == '\'') return ScanText(token) ? TScan::Token : TScan::Fail;
    if (ch == ',') {
        token.Kind = tkComma;
        token.Operator = toComma;
        token.Name.assign(1, ',');
        ++position_;
        return TScan::Token;
    }
    if (ch == '#') {
        token.Kind = tkHash;
        token.Operator = toHash;
        token.Name.assign(1, '#');
        ++position_;
        return TScan::Token;
    }
    if (IsLetter(ch)) {
        ScanWord(token);
        if (token.Operator == tosqlIN) return ScanInList(token) ? TScan::Token : TScan::Fail;
        return TScan::Token;
    }
    if (IsDigit(ch)) return ScanNumber(token) ? TScan::Token : TScan::Fail;
    if (ch == '(' || ch == ')') {
        token.Kind = ch == '(' ? tkOpen : tkClose;
        token.Operator = ch == '(' ? toOpen : toClose;
        // Brackets carry priority 1. The operators follow a scale: functions 7, * and / 6, + and -
        // 4, comparisons 3, and/or 0.
        token.Priority = 1;
        token.Name = std::string(1, ch);
        ++position_;
        return TScan::Token;
    }
    return ScanOperator(token) ? TScan::Token : TScan::Fail;
}

// A text literal; a doubled single quote inside it stands for one quote, so
// no text placed inside a literal can end it.
bool TqelSQLTokenizer::ScanText(TToken& token) {
    // An opening quote without a closing one fails. For 'it''s', Name and Value.Text both hold
    // it's, and position_ ends just past the closing quote.
    std::string text;
    size_t index = position_ + 1;
    for (;;) {
        if (index >= source_.size()) return false;
        if (source_[index] == '\'') {
            if (index + 1 < source_.size() && source_[index + 1] == '\'') {
                text.push_back('\'');
                index += 2;
                continue;
            }
            break;
        }
        text.push_back(source_[index]);
        ++index;
    }
    position_ = index + 1;
    token.Kind = tkOperand;
    token.Operator = toAString;
    token.QuotedText = true;
    token.Name = text;
    token.Value.Text = std::move(text);
    return true;
}

bool TqelSQLTokenizer::ScanNumber(TToken& token) {
    const size_t start = position_;
    // Digits and dots are taken greedily, and StrToFloatStrict decides validity, so "1.2.3" fails.
    // "12abc" scans as the number 12 followed by the word abc.
    while (position_ < source_.size() &&
           (IsDigit(source_[position_]) || source_[position_] == '.')) {
        ++position_;
    }
    token.Name = source_.substr(start, position_ - start);
    const std::optional<double> number = StrToFloatStrict(token.Name);
    if (!number) return false;
    token.Kind = tkOperand;
    token.Operator = toNumber;
    token.Value.Number = *number;
    return true;
}

bool TqelSQLTokenizer::ScanOperator(TToken& token) {
    const char ch = source_[position_];
    const char next = position_ + 1 < source_.size() ? source_[position_ + 1] : '\0';
    // A '<' or '>' that is the last character fails. A trailing '=' or '*' is accepted.
    const bool last = position_ + 1 >= source_.size();
    token.Kind = tkOperator;
    size_t length = 1;
    switch (ch) {
        case '+':
            token.Operator = toAdd;
            token.Priority = 4;
            break;
        case '-':
            token.Operator = toSubtract;
            token.Priority = 4;
            break;
        case '/':
            token.Operator = toDivide;
            token.Priority = 6;
            break;
        case '*':
            if (next == '=') {
                // "*=" and "=*" are two-character outer-join markers. Each is checked before the
                // one-character operator.
                token.Operator = toLOJ;
                token.Priority = 3;
                length = 2;
            } else {
                token.Operator = toMultiply;
                token.Priority = 6;
            }
            break;
        case '=':
            token.Priority = 3;
            if (next == '*') {
                token.Operator = toROJ;
                length = 2;
            } else {
                token.Operator = toEq;
            }
            break;
        case '<':
            if (last) return false;
            token.Priority = 3;
            if (next == '=') {
                token.Operator = toLe;
                length = 2;
            } else if (next == '>') {
                token.Operator = toNe;
                length = 2;
            } else {
                token.Operator = toLt;
            }
            break;
        case '>':
            if (last) return false;
            token.Priority = 3;
            if (next == '=') {
                token.Operator = toGe;
                length = 2;
            } else {
                token.Operator = toGt;
            }
            break;
        default:
            return false;
    }
    token.Name = source_.substr(position_, length);
    position_ += length;
    return true;
}

// Skips spaces, reads letters only and returns them upper-cased. It returns empty text when there
// are no letters or when the word ends on anything but a space or the end of the text. For
// example, "ORDER BY(x)" gives empty text, so ORDER is no keyword there. after is set only on
// success.
std::string TqelSQLTokenizer::NextWord(size_t from, size_t& after) const {
    size_t index = from;
    while (index < source_.size() && source_[index] == ' ') ++index;
    const size_t start = index;
    while (index < source_.size() && IsLetter(source_[index])) ++index;
    if (index == start) return std::string();
    if (index < source_.size() && source_[index] != ' ') return std::string();
    after = index;
    return UpperCaseAscii(std::string_view(source_).substr(start, index - start));
}

bool TqelSQLTokenizer::TryKeyword(const std::string& word, TToken& token) {
    // The match ignores ASCII letter case. When the needed following word is missing, false sends
    // the word on to ScanWord's other meanings rather than failing the scan.
    const std::string upper = UpperCaseAscii(word);
    for (const TKeyword& keyword : kKeywords) {
        if (upper != keyword.Word) continue;
        size_t after = position_;
        const TTokenOperator op = KeywordOperator(keyword, after);
        if (op == toNone) return false;
        token.Kind = tkKeyword;
        token.Operator = op;
        token.Priority = 0;
        // position_ moves past any following words that were consumed, so "GROUP BY" becomes a
        // single token.
        position_ = after;
        return true;
    }
    return false;
}

// The operator of keyword at the current position, with after moved past the
// words it consumes; toNone when a word it requires does not follow.
TTokenOperator TqelSQLTokenizer::KeywordOperator(const TKeyword& keyword, size_t& after) const {
    size_t end = 0;
    const std::string next =
        keyword.Follow == TKeywordFollow::Nothing ? std::string() : NextWord(position_, end);
    switch (keyword.Follow) {
        case TKeywordFollow::Nothing:
            return keyword.Operator;
        case TKeywordFollow::RequiredWord:
            if (next != keyword.Following) return toNone;
            after = end;
            return keyword.Operator;
        case TKeywordFollow::OptionalWord:
            if (next != keyword.Following) return keyword.Operator;
            after = end;
            return keyword.WithFollowing;
        case TKeywordFollow::JoinOrOuterJoin: {
            // LEFT JOIN and LEFT OUTER JOIN give the same operator.
            if (next == "JOIN") {
                after = end;
                return keyword.Operator;
            }
            size_t end2 = 0;
            // The second look-ahead starts where OUTER ended.
            if (next == "OUTER" && NextWord(end, end2) == "JOIN") {
                after = end2;
                return keyword.Operator;
            }
            return toNone;
        }
    }
    return toNone;
}

void TqelSQLTokenizer::ScanWord(TToken& token) {
    // Name keeps the source spelling for every outcome. The order of checks is: keywords, or/and,
    // pi, date/time, functions, then variable.
    const size_t start = position_;
    while (position_ < source_.size() && IsWordChar(source_[position_])) ++position_;
    token.Name = source_.substr(start, position_ - start);
    if (TryKeyword(token.Name, token)) return;
    const std::string lower = LowerCaseAscii(token.Name);
    if (lower == "or" || lower == "and") {
        token.Kind = tkOperator;
        token.Operator = lower == "or" ? toOr : toAnd;
        token.Priority = 0;
        return;
    }
    if (lower == "pi") {
        token.Kind = tkOperand;
        token.Operator = toNumber;
        token.Value.Number = 3.1415926535897932385;
        return;
    }
    if (lower == "date" || lower == "time") {
        token.Kind = tkOperand;
        token.Operator = toAString;
        // The date or time is read when the word is scanned. Name stays "date" or "time" while
        // Value.Text holds the current value.
        token.Value.Text = lower == "date" ? CurrentDateText() : CurrentTimeText();
        return;
    }
    for (const TFunctionName& function : kFunctions) {
        if (lower == function.Word) {
            token.Kind = tkOperator;
            token.Operator = function.Operator;
            token.Priority = 7;
            return;
        }
    }
    // Any word not recognised above becomes a variable operand.
    token.Kind = tkOperand;
    token.Operator = toVariable;
}

// The list after IN. Brackets nested in the list are dropped ("(x, (y))" is
// the list x, y); single-quoted literals are taken whole, so a bracket inside
// a literal neither opens nor closes anything. A list that is a SELECT keeps
// its brackets and runs as a sub-query.
bool TqelSQLTokenizer::ScanInList(TToken& token) {
    while (position_ < source_.size() && source_[position_] == ' ') ++position_;
    if (position_ >= source_.size() || source_[position_] != '(') return false;
    ++position_;
    // collected drops every bracket; raw keeps the nested ones but not the outer pair. For "(x,
    // (y))", collected is "x, y" and raw is "x, (y)".
    std::string collected;
    std::string raw;
    int depth = 1;
    for (;;) {
        // A list without its closing bracket fails.
        if (position_ >= source_.size()) return false;
        const char ch = source_[position_];
        if (ch == '\'') {
            size_t end = position_ + 1;
            for (;;) {
                if (end >= source_.size()) return false;
                if (source_[end] == '\'') {
                    if (end + 1 < source_.size() && source_[end + 1] == '\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // A literal is copied with its quotes and any doubled quotes, so the nested tokenizer
            // reads it again as one literal.
            collected.append(source_, position_, end + 1 - position_);
            raw.append(source_, position_, end + 1 - position_);
            position_ = end + 1;
            continue;
        }
        ++position_;
        if (ch == '(') {
            ++depth;
            raw.push_back(ch);
            continue;
        }
        if (ch == ')') {
            if (--depth == 0) break;
            raw.push_back(ch);
            continue;
        }
        collected.push_back(ch);
        raw.push_back(ch);
    }
    token.Kind = tkOperator;
    token.Operator = tosqlIN;
    token.Priority = 7;
    token.InSource = raw;
    const std::string trimmed(TrimControls(collected));
    auto list = std::make_shared<TqelInList>();
    // For "((SELECT a FROM t))", collected trims to "SELECT a FROM t" and raw is "(SELECT a FROM
    // t)". StripEnclosingBrackets removes that pair before the callback runs. With no callback, or
    // a failing one, subQueryFailed_ is set and the scan fails.
    if (StartsWithSelect(trimmed)) {
        if (!subQuery_ || !subQuery_(std::string(StripEnclosingBrackets(raw)), list->Items)) {
            subQueryFailed_ = true;
            return false;
        }
        for (const std::string& item : list->Items) token.Expression += "[" + item + "]";
    } else {
        std::vector<TToken> inner;
        TqelSQLTokenizer nested;
        if (!nested.Tokenize(trimmed, inner)) return false;
        // An empty list such as "()" leaves Items empty and Expression as the trimmed text, which
        // is empty.
        if (inner.empty()) {
            token.Expression = trimmed;
        } else {
            // Items are the token names between the commas: (1, 2+3) is [1][2+3].
            std::string item;
            token.Expression = "[";
            // Item texts join token names without spaces. "(1, 2 + 3)" gives 1 and 2+3, and "('a
            // b', 'c')" gives a b and c, since literal names carry no quotes.
            for (const TToken& part : inner) {
                if (part.Kind == tkComma) {
                    token.Expression += "][";
                    list->Items.push_back(std::move(item));
                    item.clear();
                } else {
                    token.Expression += part.Name;
                    item += part.Name;
                }
            }
            token.Expression += "]";
            list->Items.push_back(std::move(item));
        }
    }
    // Items keeps the order and any duplicates, while ItemSet holds each distinct item once for
    // lookup.
    list->ItemSet.insert(list->Items.begin(), list->Items.end());
    token.InList = std::move(list);
    return true;
}
