/*
 * Compiles a filter text into a tree of AND, OR, NOT and comparison nodes once, then tests raw
 * record bytes against that tree. TParser reads one token ahead and descends by precedence (OR,
 * then AND, then NOT and parentheses, then a single "field operator constant" comparison),
 * resolving each field name to its layout while parsing. Every fault raises EMervaneError quoting
 * the whole filter text, so a TDbfFilter exists only for text that parsed. Evaluate then walks the
 * tree per record, and Compare decodes only the one field each leaf names.
 */
#include "dbf/internal/DbfFilter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Error.h"

namespace dbf_internal {

namespace {

enum class TOperator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class TNodeKind { And, Or, Not, Compare };

enum class TTokenKind { End, Name, Number, Text, True, False, And, Or, Not, Open, Close, Operator };

// Op means something only when Kind is Operator; Text keeps the token as written, for messages and
// for reading numbers and texts.
struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;
    TOperator Op = TOperator::Equal;
};

// Casting to unsigned char before std::toupper keeps bytes above 127 from being passed as negative
// values.
std::string Upper(std::string text) {
    for (char& character : text) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return text;
}

}  // namespace

// And and Or use both children, Not uses only Left, and Compare uses only the field and constant
// members. Field points into the layout vector given to the parser, so that vector must outlive
// the filter and must not be reallocated.
struct TDbfFilter::TNode {
    TNodeKind Kind = TNodeKind::Compare;
    std::unique_ptr<TNode> Left;
    std::unique_ptr<TNode> Right;
    // Compare: the field, the operator and the constant.
    const TDbfFieldLayout* Field = nullptr;
    TOperator Op = TOperator::Equal;
    std::string Text;
    double Number = 0;
    bool Boolean = false;
};

namespace {

using TNode = TDbfFilter::TNode;

class TParser {
  public:
    TParser(const std::string& text, const std::vector<TDbfFieldLayout>& fields)
        : text_(text), fields_(fields) {
        // Reading the first token here makes token_ the lookahead from the start; every Parse
        // method expects it already filled.
        Advance();
    }

    std::unique_ptr<TNode> ParseAll() {
        std::unique_ptr<TNode> root = ParseOr();
        // Text left over after a complete expression raises, e.g. "A = 1 B" fails at "B".
        if (token_.Kind != TTokenKind::End) Fail("unexpected \"" + token_.Text + "\"");
        return root;
    }

  private:
    [[noreturn]] void Fail(const std::string& reason) const {
        throw EMervaneError("Filter \"" + text_ + "\": " + reason);
    }

    // Each call skips blanks and replaces token_; at the end of the text token_ stays End, so the
    // parse methods see End and report what is missing.
    void Advance() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        token_ = TToken();
        if (at_ >= text_.size()) return;
        const char first = text_[at_];
        if (first == '(' || first == ')') {
            token_.Kind = first == '(' ? TTokenKind::Open : TTokenKind::Close;
            token_.Text = std::string(1, first);
            ++at_;
        } else if (first == '\'' || first == '"') {
            ReadText(first);
        } else if (first == '.' && at_ + 1 < text_.size() &&
                   std::isalpha(static_cast<unsigned char>(text_[at_ + 1]))) {
            ReadDotted();
        } else if (std::isdigit(static_cast<unsigned char>(first)) || first == '-' ||
                   first == '+' || first == '.') {
            ReadNumber();
        } else if (std::isalpha(static_cast<unsigned char>(first)) || first == '_') {
            ReadName();
        } else {
            ReadOperator();
        }
    }

    // There is no escape: the first later quote of the same kind ends the text, so a text may hold
    // only the other kind of quote.
    void ReadText(char quote) {
        const size_t end = text_.find(quote, at_ + 1);
        if (end == std::string::npos) Fail("a text constant is not closed");
        token_.Kind = TTokenKind::Text;
        token_.Text = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
    }

    void ReadDotted() {
        const size_t end = text_.find('.', at_ + 1);
        if (end == std::string::npos) Fail("a keyword between dots is not closed");
        const std::string word = Upper(text_.substr(at_ + 1, end - at_ - 1));
        // The token keeps its dots (".X.") so the unknown-keyword message shows it as written.
        token_.Text = text_.substr(at_, end + 1 - at_);
        at_ = end + 1;
        if (word == "AND")
            token_.Kind = TTokenKind::And;
        else if (word == "OR")
            token_.Kind = TTokenKind::Or;
        else if (word == "NOT")
            token_.Kind = TTokenKind::Not;
        else if (word == "T" || word == "Y")
            token_.Kind = TTokenKind::True;
        else if (word == "F" || word == "N")
            token_.Kind = TTokenKind::False;
        else
            Fail("unknown keyword " + token_.Text);
    }

    void ReadNumber() {
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        const double number = std::strtod(start, &end);
        // A lone "-" or "+" leaves end at start and raises; "1e999" parses to infinity and is
        // refused by the finiteness test.
        if (end == start || !std::isfinite(number))
            Fail("a number is expected at " + text_.substr(at_));
        token_.Kind = TTokenKind::Number;
        token_.Text = text_.substr(at_, static_cast<size_t>(end - start));
        at_ += static_cast<size_t>(end - start);
    }

    void ReadName() {
        const size_t start = at_;
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
            ++at_;
        }
        token_.Text = text_.substr(start, at_ - start);
        const std::string word = Upper(token_.Text);
        // Bare AND, OR and NOT in any case are keywords, so no field with one of these names can
        // be filtered on.
        if (word == "AND")
            token_.Kind = TTokenKind::And;
        else if (word == "OR")
            token_.Kind = TTokenKind::Or;
        else if (word == "NOT")
            token_.Kind = TTokenKind::Not;
        else
            token_.Kind = TTokenKind::Name;
    }

    void ReadOperator() {
        // Two-character operators come first so "<=" is not read as "<" followed by "="; "=", "=="
        // and "#", "<>", "!=" are synonyms.
        static const struct {
            const char* Text;
            TOperator Op;
        } kOperators[] = {{"==", TOperator::Equal},        {"<>", TOperator::NotEqual},
                          {"!=", TOperator::NotEqual},     {"<=", TOperator::LessEqual},
                          {">=", TOperator::GreaterEqual}, {"=", TOperator::Equal},
                          {"#", TOperator::NotEqual},      {"<", TOperator::Less},
                          {">", TOperator::Greater}};
        for (const auto& entry : kOperators) {
            const size_t length = std::strlen(entry.Text);
            if (text_.compare(at_, length, entry.Text) == 0) {
                token_.Kind = TTokenKind::Operator;
                token_.Op = entry.Op;
                token_.Text = entry.Text;
                at_ += length;
                return;
            }
        }
        Fail("unexpected character \"" + text_.substr(at_, 1) + "\"");
    }

    std::unique_ptr<TNode> Binary(TNodeKind kind, std::unique_ptr<TNode> left,
                                  std::unique_ptr<TNode> right) {
        auto node = std::make_unique<TNode>();
        node->Kind = kind;
        node->Left = std::move(left);
        node->Right = std::move(right);
        return node;
    }

    // OR binds loosest: "A = 1 OR B = 2 AND C = 3" groups as A = 1 OR (B = 2 AND C = 3).
    std::unique_ptr<TNode> ParseOr() {
        std::unique_ptr<TNode> left = ParseAnd();
        while (token_.Kind == TTokenKind::Or) {
            Advance();
            left = Binary(TNodeKind::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseAnd() {
        std::unique_ptr<TNode> left = ParseFactor();
        while (token_.Kind == TTokenKind::And) {
            Advance();
            left = Binary(TNodeKind::And, std::move(left), ParseFactor());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseFactor() {
        // Counts nested factors (each NOT and each parenthesis level), so input nested beyond 200
        // raises instead of exhausting the stack; depth_ is not restored on failure because the
        // parser is then dropped.
        if (++depth_ > 200) Fail("the expression is nested too deeply");
        std::unique_ptr<TNode> node;
        if (token_.Kind == TTokenKind::Not) {
            Advance();
            node = Binary(TNodeKind::Not, ParseFactor(), nullptr);
        } else if (token_.Kind == TTokenKind::Open) {
            Advance();
            node = ParseOr();
            if (token_.Kind != TTokenKind::Close) Fail("\")\" is missing");
            Advance();
        } else {
            node = ParseComparison();
        }
        --depth_;
        return node;
    }

    const TDbfFieldLayout& FieldNamed(const std::string& name) const {
        // Both sides go through upper-casing, and the wanted name is also cut to 31 characters, so
        // the match ignores case.
        const std::string wanted = DbfFieldName(name);
        for (const TDbfFieldLayout& field : fields_) {
            if (Upper(field.Def.Name) == wanted) return field;
        }
        Fail("there is no field " + name);
    }

    // Only the form field, operator, constant is accepted: "5 < X" raises "a field name is
    // expected".
    std::unique_ptr<TNode> ParseComparison() {
        if (token_.Kind != TTokenKind::Name) {
            Fail(token_.Kind == TTokenKind::End
                     ? "a field name is missing"
                     : "a field name is expected, not \"" + token_.Text + "\"");
        }
        auto node = std::make_unique<TNode>();
        node->Field = &FieldNamed(token_.Text);
        Advance();
        if (token_.Kind != TTokenKind::Operator) Fail("a comparison operator is missing");
        node->Op = token_.Op;
        Advance();
        SetConstant(*node);
        // Consumes the constant that SetConstant read from token_.
        Advance();
        return node;
    }

    // The constant's kind must match the field's type: Character takes a quoted text, Logical
    // takes .T./.Y. or .F./.N., and Numeric, Float, Integer, AutoInc and Double take a number;
    // Date and TimeStamp always raise.
    void SetConstant(TNode& node) {
        switch (node.Field->Def.Type) {
            case TDbfFieldType::Character:
                if (token_.Kind != TTokenKind::Text) Fail(node.Field->Def.Name + " needs a text");
                node.Text = token_.Text;
                return;
            case TDbfFieldType::Logical:
                if (token_.Kind != TTokenKind::True && token_.Kind != TTokenKind::False) {
                    Fail(node.Field->Def.Name + " needs .T. or .F.");
                }
                node.Boolean = token_.Kind == TTokenKind::True;
                return;
            case TDbfFieldType::Date:
            case TDbfFieldType::TimeStamp:
                Fail("date fields cannot be compared");
            default:
                if (token_.Kind != TTokenKind::Number)
                    Fail(node.Field->Def.Name + " needs a number");
                // The token already passed ReadNumber's checks, so this strtod cannot fail.
                node.Number = std::strtod(token_.Text.c_str(), nullptr);
                return;
        }
    }

    const std::string& text_;
    const std::vector<TDbfFieldLayout>& fields_;
    size_t at_ = 0;
    int depth_ = 0;
    TToken token_;
};

template <typename T>
bool Holds(TOperator op, const T& left, const T& right) {
    switch (op) {
        case TOperator::Equal:
            return left == right;
        case TOperator::NotEqual:
            return left != right;
        case TOperator::Less:
            return left < right;
        case TOperator::LessEqual:
            return left <= right;
        case TOperator::Greater:
            return left > right;
        case TOperator::GreaterEqual:
            return left >= right;
    }
    return false;
}

bool Compare(const TNode& node, const char* record) {
    const TDbfFieldLayout& field = *node.Field;
    const char* bytes = record + field.Offset;
    switch (field.Def.Type) {
        case TDbfFieldType::Character: {
            std::string_view text(bytes, static_cast<size_t>(field.Def.Size));
            // Trailing blanks and zero bytes are dropped, so a blank field equals '' and "ab  "
            // equals 'ab'.
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
                text.remove_suffix(1);
            }
            return Holds(node.Op, text, std::string_view(node.Text));
        }
        case TDbfFieldType::Integer:
        case TDbfFieldType::AutoInc: {
            // A null Integer or AutoInc (four zero bytes) compares as 0, so "N = 0" accepts null
            // records too.
            const bool null = bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
            return Holds(node.Op, null ? 0.0 : static_cast<double>(GetInteger(bytes)), node.Number);
        }
        case TDbfFieldType::Logical: {
            const TDbfValue value = DecodeValue(field, bytes);
            return Holds(node.Op, value.Boolean, node.Boolean);
        }
        default: {
            const TDbfValue value = DecodeValue(field, bytes);
            // Numeric, Float and Double nulls compare as 0.0 as well: "AMOUNT <= 0" accepts a
            // blank AMOUNT.
            return Holds(node.Op, value.IsNull() ? 0.0 : value.Number, node.Number);
        }
    }
}

bool Evaluate(const TNode& node, const char* record) {
    switch (node.Kind) {
        case TNodeKind::And:
            // && and || skip the right subtree once the left decides the result.
            return Evaluate(*node.Left, record) && Evaluate(*node.Right, record);
        case TNodeKind::Or:
            return Evaluate(*node.Left, record) || Evaluate(*node.Right, record);
        case TNodeKind::Not:
            return !Evaluate(*node.Left, record);
        case TNodeKind::Compare:
            break;
    }
    return Compare(node, record);
}

}  // namespace

TDbfFilter::TDbfFilter(const std::string& text, const std::vector<TDbfFieldLayout>& fields) {
    TParser parser(text, fields);
    // Parsing happens here, so a bad text throws from the constructor and no half-built filter
    // remains.
    root_ = parser.ParseAll();
}

TDbfFilter::~TDbfFilter() = default;

// The record is the raw record bytes; each leaf reads its field at the layout offset, so records
// must have the layout the filter was parsed against.
bool TDbfFilter::Accepts(const char* record) const { return Evaluate(*root_, record); }

}  // namespace dbf_internal
