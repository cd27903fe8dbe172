#include "recordbuffer/FilterParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::FormatMessage;

namespace recordbuffer_internal {

enum class TExprType { Boolean, Integer, Float, Text, Date };

enum class TExprOp {
    Constant,
    Field,
    Negate,
    Add,
    Subtract,
    Multiply,
    Divide,
    Concat,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Not,
    And,
    Or,
    Str,
    Dtos,
    Substr,
    Upper,
    Lower,
};

struct TExprValue {
    TExprType Type = TExprType::Boolean;
    bool Bool = false;
    int64_t Int = 0;
    double Float = 0;
    std::string Text;
    double Number() const { return Type == TExprType::Integer ? static_cast<double>(Int) : Float; }
};

struct TExprNode {
    TExprOp Op = TExprOp::Constant;
    TExprType Type = TExprType::Boolean;
    TExprValue Constant;
    int Cell = 0;
    size_t MaxLength = 0;  // most characters a text result can have
    int Depth = 1;
    std::vector<std::shared_ptr<TExprNode>> Args;
};

}  // namespace recordbuffer_internal

using recordbuffer_internal::TExprNode;
using recordbuffer_internal::TExprOp;
using recordbuffer_internal::TExprType;
using recordbuffer_internal::TExprValue;

namespace {

using TNodePtr = std::shared_ptr<TExprNode>;

constexpr int kMaxNesting = 200;     // brackets, unary operators and NOT
constexpr int kMaxTreeDepth = 1000;  // operator chains
constexpr size_t kTextLimit = 100;
constexpr size_t kUnsizedText = 8192;

[[noreturn]] void Fail(const std::string& message) { throw EMervaneError(message); }

const char* const kTooFew = "Function or operand has too few arguments";
const char* const kTooMany = "Function or operand has too many arguments";
const char* const kMismatch = "Argument type mismatch";
const char* const kMissingBracket = "Missing closing bracket";
const char* const kOperatorMissing = "Operator/function missing";

// ---- tokens ---------------------------------------------------------------

enum class TTokenKind {
    End,
    Number,
    Text,
    Name,
    Boolean,
    LeftBracket,
    RightBracket,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
    Not,
};

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;
    bool IsFloat = false;
};

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c); }

class TLexer {
  public:
    explicit TLexer(std::string_view text) : text_(text) {}

    TToken Next() {
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
        TToken token;
        if (pos_ >= text_.size()) return token;
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (std::isdigit(c) || (c == '.' && pos_ + 1 < text_.size() &&
                                std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            return ReadNumber();
        }
        if (c == '\'' || c == '"') return ReadText(static_cast<char>(c));
        if (IsNameStart(c)) {
            const size_t start = pos_;
            while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            token.Text = std::string(text_.substr(start, pos_ - start));
            const std::string upper = UpperCaseAscii(token.Text);
            if (upper == "AND")
                token.Kind = TTokenKind::And;
            else if (upper == "OR")
                token.Kind = TTokenKind::Or;
            else if (upper == "NOT")
                token.Kind = TTokenKind::Not;
            else
                token.Kind = TTokenKind::Name;
            return token;
        }
        if (c == '.') return ReadDotWord();
        ++pos_;
        switch (c) {
            case '(':
                token.Kind = TTokenKind::LeftBracket;
                return token;
            case ')':
                token.Kind = TTokenKind::RightBracket;
                return token;
            case ',':
                token.Kind = TTokenKind::Comma;
                return token;
            case '+':
                token.Kind = TTokenKind::Plus;
                return token;
            case '-':
                token.Kind = TTokenKind::Minus;
                return token;
            case '*':
                token.Kind = TTokenKind::Star;
                return token;
            case '/':
                token.Kind = TTokenKind::Slash;
                return token;
            case '=':
                token.Kind = TTokenKind::Equal;
                return token;
            case '<':
                if (Peek('>'))
                    token.Kind = TTokenKind::NotEqual;
                else if (Peek('='))
                    token.Kind = TTokenKind::LessEqual;
                else
                    token.Kind = TTokenKind::Less;
                return token;
            case '>':
                token.Kind = Peek('=') ? TTokenKind::GreaterEqual : TTokenKind::Greater;
                return token;
            default:
                break;
        }
        Fail(FormatMessage("Invalid character \"%s\" in filter expression",
                           {recordbuffer_internal::Utf8Substring(text_.substr(pos_ - 1), 0, 1)}));
    }

  private:
    bool Peek(char expected) {
        if (pos_ < text_.size() && text_[pos_] == expected) {
            ++pos_;
            return true;
        }
        return false;
    }

    TToken ReadNumber() {
        TToken token;
        token.Kind = TTokenKind::Number;
        const size_t start = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '.' &&
            !(pos_ + 1 < text_.size() &&
              std::isalpha(static_cast<unsigned char>(text_[pos_ + 1])))) {
            token.IsFloat = true;
            ++pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        }
        token.Text = std::string(text_.substr(start, pos_ - start));
        return token;
    }

    TToken ReadText(char quote) {
        TToken token;
        token.Kind = TTokenKind::Text;
        ++pos_;
        while (true) {
            if (pos_ >= text_.size()) Fail("Unterminated text constant in filter expression");
            const char c = text_[pos_++];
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
    TToken ReadDotWord() {
        TToken token;
        const size_t end = text_.find('.', pos_ + 1);
        const std::string word = end == std::string_view::npos
                                     ? std::string()
                                     : UpperCaseAscii(text_.substr(pos_ + 1, end - pos_ - 1));
        if (word == "AND")
            token.Kind = TTokenKind::And;
        else if (word == "OR")
            token.Kind = TTokenKind::Or;
        else if (word == "NOT")
            token.Kind = TTokenKind::Not;
        else if (word == "T" || word == "F") {
            token.Kind = TTokenKind::Boolean;
            token.Text = word;
        } else {
            Fail(FormatMessage("Invalid character \"%s\" in filter expression", {"."}));
        }
        pos_ = end + 1;
        return token;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool IsNumeric(TExprType type) { return type == TExprType::Integer || type == TExprType::Float; }

size_t AddLengths(size_t left, size_t right) {
    return left > SIZE_MAX / 2 || right > SIZE_MAX / 2 ? SIZE_MAX / 2 : left + right;
}

// ---- parser ---------------------------------------------------------------

class TParser {
  public:
    TParser(std::string_view text, const std::vector<TFilterField>& fields)
        : lexer_(text), fields_(fields) {
        Advance();
    }

    TNodePtr ParseAll() {
        TNodePtr root = ParseOr();
        if (token_.Kind != TTokenKind::End) Fail(kOperatorMissing);
        return root;
    }

  private:
    void Advance() { token_ = lexer_.Next(); }

    struct TNestingGuard {
        explicit TNestingGuard(int& depth) : depth_(depth) {
            if (++depth_ > kMaxNesting) Fail("Filter expression is nested too deeply");
        }
        ~TNestingGuard() { --depth_; }
        int& depth_;
    };

    static TNodePtr Make(TExprOp op, TExprType type, std::vector<TNodePtr> args) {
        auto node = std::make_shared<TExprNode>();
        node->Op = op;
        node->Type = type;
        int depth = 0;
        for (const TNodePtr& arg : args) depth = std::max(depth, arg->Depth);
        node->Depth = depth + 1;
        if (node->Depth > kMaxTreeDepth) Fail("Filter expression is nested too deeply");
        node->Args = std::move(args);
        return node;
    }

    TNodePtr ParseOr() {
        TNodePtr left = ParseAnd();
        while (token_.Kind == TTokenKind::Or) {
            Advance();
            left = Logical(TExprOp::Or, left, ParseAnd());
        }
        return left;
    }

    TNodePtr ParseAnd() {
        TNodePtr left = ParseNot();
        while (token_.Kind == TTokenKind::And) {
            Advance();
            left = Logical(TExprOp::And, left, ParseNot());
        }
        return left;
    }

    TNodePtr ParseNot() {
        if (token_.Kind != TTokenKind::Not) return ParseComparison();
        TNestingGuard guard(nesting_);
        Advance();
        TNodePtr operand = ParseNot();
        if (operand->Type != TExprType::Boolean) Fail(kMismatch);
        return Make(TExprOp::Not, TExprType::Boolean, {operand});
    }

    static TNodePtr Logical(TExprOp op, const TNodePtr& left, const TNodePtr& right) {
        if (left->Type != TExprType::Boolean || right->Type != TExprType::Boolean) Fail(kMismatch);
        return Make(op, TExprType::Boolean, {left, right});
    }

    TNodePtr ParseComparison() {
        TNodePtr left = ParseAdditive();
        while (true) {
            TExprOp op;
            switch (token_.Kind) {
                case TTokenKind::Equal:
                    op = TExprOp::Equal;
                    break;
                case TTokenKind::NotEqual:
                    op = TExprOp::NotEqual;
                    break;
                case TTokenKind::Less:
                    op = TExprOp::Less;
                    break;
                case TTokenKind::Greater:
                    op = TExprOp::Greater;
                    break;
                case TTokenKind::LessEqual:
                    op = TExprOp::LessEqual;
                    break;
                case TTokenKind::GreaterEqual:
                    op = TExprOp::GreaterEqual;
                    break;
                default:
                    return left;
            }
            Advance();
            TNodePtr right = ParseAdditive();
            const bool numbers = IsNumeric(left->Type) && IsNumeric(right->Type);
            const bool same =
                left->Type == right->Type && (left->Type != TExprType::Boolean ||
                                              op == TExprOp::Equal || op == TExprOp::NotEqual);
            if (!numbers && !same) Fail(kMismatch);
            left = Make(op, TExprType::Boolean, {left, right});
        }
    }

    TNodePtr ParseAdditive() {
        TNodePtr left = ParseMultiplicative();
        while (token_.Kind == TTokenKind::Plus || token_.Kind == TTokenKind::Minus) {
            const bool plus = token_.Kind == TTokenKind::Plus;
            Advance();
            TNodePtr right = ParseMultiplicative();
            if (plus && left->Type == TExprType::Text && right->Type == TExprType::Text) {
                TNodePtr node = Make(TExprOp::Concat, TExprType::Text, {left, right});
                node->MaxLength = AddLengths(left->MaxLength, right->MaxLength);
                left = node;
                continue;
            }
            left = Arithmetic(plus ? TExprOp::Add : TExprOp::Subtract, left, right);
        }
        return left;
    }

    TNodePtr ParseMultiplicative() {
        TNodePtr left = ParseUnary();
        while (token_.Kind == TTokenKind::Star || token_.Kind == TTokenKind::Slash) {
            const TExprOp op =
                token_.Kind == TTokenKind::Star ? TExprOp::Multiply : TExprOp::Divide;
            Advance();
            left = Arithmetic(op, left, ParseUnary());
        }
        return left;
    }

    static TNodePtr Arithmetic(TExprOp op, const TNodePtr& left, const TNodePtr& right) {
        if (!IsNumeric(left->Type) || !IsNumeric(right->Type)) Fail(kMismatch);
        const bool integers = left->Type == TExprType::Integer && right->Type == TExprType::Integer;
        return Make(op, integers ? TExprType::Integer : TExprType::Float, {left, right});
    }

    TNodePtr ParseUnary() {
        if (token_.Kind != TTokenKind::Minus && token_.Kind != TTokenKind::Plus)
            return ParsePrimary();
        TNestingGuard guard(nesting_);
        const bool minus = token_.Kind == TTokenKind::Minus;
        Advance();
        TNodePtr operand = ParseUnary();
        if (!IsNumeric(operand->Type)) Fail(kMismatch);
        if (!minus) return operand;
        return Make(TExprOp::Negate, operand->Type, {operand});
    }

    TNodePtr ParsePrimary() {
        switch (token_.Kind) {
            case TTokenKind::Number:
                return ParseNumber();
            case TTokenKind::Text: {
                TNodePtr node = Make(TExprOp::Constant, TExprType::Text, {});
                node->Constant.Type = TExprType::Text;
                node->Constant.Text = token_.Text;
                node->MaxLength = recordbuffer_internal::Utf8Length(token_.Text);
                Advance();
                return node;
            }
            case TTokenKind::Boolean: {
                TNodePtr node = Make(TExprOp::Constant, TExprType::Boolean, {});
                node->Constant.Bool = token_.Text == "T";
                Advance();
                return node;
            }
            case TTokenKind::LeftBracket: {
                TNestingGuard guard(nesting_);
                Advance();
                TNodePtr inner = ParseOr();
                if (token_.Kind != TTokenKind::RightBracket) Fail(kMissingBracket);
                Advance();
                return inner;
            }
            case TTokenKind::Name:
                return ParseName();
            default:
                Fail(kTooFew);
        }
    }

    TNodePtr ParseNumber() {
        TNodePtr node = Make(TExprOp::Constant, TExprType::Integer, {});
        std::optional<int64_t> whole;
        if (!token_.IsFloat) whole = StrToInt64Strict(token_.Text);
        if (whole) {
            node->Constant.Type = TExprType::Integer;
            node->Constant.Int = *whole;
        } else {
            node->Type = TExprType::Float;
            node->Constant.Type = TExprType::Float;
            node->Constant.Float = StrToFloatStrict(token_.Text, '.').value_or(0.0);
        }
        Advance();
        return node;
    }

    struct TFunction {
        const char* Name;
        TExprOp Op;
        int MinArgs;
        int MaxArgs;
    };

    static const TFunction* FindFunction(const std::string& name) {
        static const TFunction functions[] = {
            {"STR", TExprOp::Str, 1, 3},       {"DTOS", TExprOp::Dtos, 1, 1},
            {"SUBSTR", TExprOp::Substr, 2, 3}, {"SUBS", TExprOp::Substr, 2, 3},
            {"UPPER", TExprOp::Upper, 1, 1},   {"UPPERCASE", TExprOp::Upper, 1, 1},
            {"LOWER", TExprOp::Lower, 1, 1},   {"LOWERCASE", TExprOp::Lower, 1, 1},
        };
        const std::string upper = UpperCaseAscii(name);
        for (const TFunction& function : functions) {
            if (upper == function.Name) return &function;
        }
        return nullptr;
    }

    TNodePtr ParseName() {
        const std::string name = token_.Text;
        Advance();
        const TFunction* function = FindFunction(name);
        if (token_.Kind == TTokenKind::LeftBracket) {
            if (function == nullptr)
                Fail("No function with this name, remove brackets for variable");
            return ParseCall(*function);
        }
        if (function != nullptr) Fail(kTooFew);
        for (const TFilterField& field : fields_) {
            if (SameTextAscii(field.Name, name)) return FieldNode(field);
        }
        Fail(FormatMessage("Index based on unknown field \"%s\".", {name}));
    }

    static TNodePtr FieldNode(const TFilterField& field) {
        TExprType type;
        switch (field.DataType) {
            case TFieldType::String:
            case TFieldType::FixedChar:
                type = TExprType::Text;
                break;
            case TFieldType::Integer:
            case TFieldType::AutoInc:
                type = TExprType::Integer;
                break;
            case TFieldType::Float:
                type = TExprType::Float;
                break;
            case TFieldType::Boolean:
                type = TExprType::Boolean;
                break;
            case TFieldType::DateTime:
                type = TExprType::Date;
                break;
            default:
                Fail(FormatMessage("Field \"%s\" has an invalid field type (%s) to base index on.",
                                   {field.Name, FieldTypeName(field.DataType)}));
        }
        TNodePtr node = Make(TExprOp::Field, type, {});
        node->Cell = field.CellIndex;
        node->MaxLength = field.Size > 0 ? static_cast<size_t>(field.Size) : kUnsizedText;
        return node;
    }

    TNodePtr ParseCall(const TFunction& function) {
        TNestingGuard guard(nesting_);
        Advance();  // the bracket
        std::vector<TNodePtr> args;
        if (token_.Kind != TTokenKind::RightBracket) {
            while (true) {
                args.push_back(ParseOr());
                if (token_.Kind != TTokenKind::Comma) break;
                Advance();
            }
        }
        if (token_.Kind != TTokenKind::RightBracket) Fail(kMissingBracket);
        Advance();
        const int count = static_cast<int>(args.size());
        if (count < function.MinArgs) Fail(kTooFew);
        if (count > function.MaxArgs) Fail(kTooMany);
        TNodePtr node;
        switch (function.Op) {
            case TExprOp::Str:
                for (const TNodePtr& arg : args) {
                    if (!IsNumeric(arg->Type)) Fail(kMismatch);
                }
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = ConstantWidth(args);
                return node;
            case TExprOp::Dtos:
                if (args[0]->Type != TExprType::Date) Fail(kMismatch);
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = 8;
                return node;
            case TExprOp::Substr:
                if (args[0]->Type != TExprType::Text) Fail(kMismatch);
                for (size_t at = 1; at < args.size(); ++at) {
                    if (!IsNumeric(args[at]->Type)) Fail(kMismatch);
                }
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = args[0]->MaxLength;
                if (args.size() == 3 && args[2]->Op == TExprOp::Constant &&
                    args[2]->Type == TExprType::Integer && args[2]->Constant.Int >= 0) {
                    node->MaxLength = std::min<size_t>(node->MaxLength,
                                                       static_cast<size_t>(args[2]->Constant.Int));
                }
                return node;
            default:  // UPPER, LOWER
                if (args[0]->Type != TExprType::Text) Fail(kMismatch);
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = args[0]->MaxLength;
                return node;
        }
    }

    static size_t ConstantWidth(const std::vector<TNodePtr>& args) {
        if (args.size() < 2) return 10;
        if (args[1]->Op == TExprOp::Constant && args[1]->Type == TExprType::Integer) {
            return static_cast<size_t>(std::clamp<int64_t>(args[1]->Constant.Int, 1, 255));
        }
        return 255;
    }

    TLexer lexer_;
    const std::vector<TFilterField>& fields_;
    TToken token_;
    int nesting_ = 0;
};

// ---- evaluation -----------------------------------------------------------

int64_t WrapAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSubtract(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t WrapMultiply(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

size_t ClampCount(double value) {
    if (!(value > 0)) return 0;  // also NaN
    return value > 1e9 ? static_cast<size_t>(1e9) : static_cast<size_t>(value);
}

std::string FormatStr(double value, int64_t width, int64_t decimals) {
    width = std::clamp<int64_t>(width, 1, 255);
    decimals = std::clamp<int64_t>(decimals, 0, 15);
    if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
    const int needed = std::snprintf(nullptr, 0, "%.*f", static_cast<int>(decimals), value);
    if (needed < 0 || needed > width) return std::string(static_cast<size_t>(width), '*');
    char buffer[512];  // needed <= width <= 255 here
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
    return std::string(static_cast<size_t>(width - needed), ' ') + buffer;
}

class TEvaluator {
  public:
    TEvaluator(const TVariant* cells, bool partialMatch, bool caseInsensitive)
        : cells_(cells), partialMatch_(partialMatch), caseInsensitive_(caseInsensitive) {}

    TExprValue Eval(const TExprNode& node) const {
        switch (node.Op) {
            case TExprOp::Constant:
                return node.Constant;
            case TExprOp::Field:
                return ReadField(node);
            case TExprOp::Negate: {
                TExprValue value = Eval(*node.Args[0]);
                if (value.Type == TExprType::Integer)
                    value.Int = WrapSubtract(0, value.Int);
                else
                    value.Float = -value.Float;
                return value;
            }
            case TExprOp::Add:
            case TExprOp::Subtract:
            case TExprOp::Multiply:
            case TExprOp::Divide:
                return Arithmetic(node);
            case TExprOp::Concat: {
                TExprValue left = Eval(*node.Args[0]);
                left.Text += Eval(*node.Args[1]).Text;
                return left;
            }
            case TExprOp::Equal:
            case TExprOp::NotEqual:
            case TExprOp::Less:
            case TExprOp::Greater:
            case TExprOp::LessEqual:
            case TExprOp::GreaterEqual:
                return Boolean(Comparison(node));
            case TExprOp::Not:
                return Boolean(!Eval(*node.Args[0]).Bool);
            case TExprOp::And:
                return Boolean(Eval(*node.Args[0]).Bool && Eval(*node.Args[1]).Bool);
            case TExprOp::Or:
                return Boolean(Eval(*node.Args[0]).Bool || Eval(*node.Args[1]).Bool);
            default:
                return Function(node);
        }
    }

  private:
    static TExprValue Boolean(bool value) {
        TExprValue result;
        result.Type = TExprType::Boolean;
        result.Bool = value;
        return result;
    }

    static TExprValue Text(std::string value) {
        TExprValue result;
        result.Type = TExprType::Text;
        result.Text = std::move(value);
        return result;
    }

    TExprValue ReadField(const TExprNode& node) const {
        const TVariant& cell = cells_[node.Cell];
        TExprValue value;
        value.Type = node.Type;
        switch (node.Type) {
            case TExprType::Text:
                if (cell.IsText()) value.Text = cell.Text();
                break;
            case TExprType::Integer:
                if (cell.Kind() == TVariant::TKind::Integer) value.Int = cell.Integer();
                break;
            case TExprType::Boolean:
                if (cell.Kind() == TVariant::TKind::Boolean) value.Bool = cell.Boolean();
                break;
            default:
                value.Float = cell.ToDouble();
                break;
        }
        return value;
    }

    TExprValue Arithmetic(const TExprNode& node) const {
        const TExprValue left = Eval(*node.Args[0]);
        const TExprValue right = Eval(*node.Args[1]);
        TExprValue result;
        result.Type = node.Type;
        if (node.Type == TExprType::Integer) {
            switch (node.Op) {
                case TExprOp::Add:
                    result.Int = WrapAdd(left.Int, right.Int);
                    break;
                case TExprOp::Subtract:
                    result.Int = WrapSubtract(left.Int, right.Int);
                    break;
                case TExprOp::Multiply:
                    result.Int = WrapMultiply(left.Int, right.Int);
                    break;
                default:
                    if (right.Int == 0) {
                        CheckedDivide(static_cast<double>(left.Int), 0.0);  // raises
                    }
                    result.Int = right.Int == -1 ? WrapSubtract(0, left.Int) : left.Int / right.Int;
                    break;
            }
            return result;
        }
        const double a = left.Number();
        const double b = right.Number();
        switch (node.Op) {
            case TExprOp::Add:
                result.Float = a + b;
                break;
            case TExprOp::Subtract:
                result.Float = a - b;
                break;
            case TExprOp::Multiply:
                result.Float = a * b;
                break;
            default:
                result.Float = CheckedDivide(a, b);
                break;
        }
        return result;
    }

    int CompareTexts(const std::string& left, const std::string& right) const {
        return caseInsensitive_ ? CompareLocaleText(left, right) : CompareLocaleStr(left, right);
    }

    bool WildcardEqual(const std::string& value, const std::string& pattern) const {
        const bool leading = pattern.front() == '*';
        const bool trailing = pattern.size() > 1 && pattern.back() == '*';
        std::string middle = pattern.substr(leading ? 1 : 0);
        if (trailing) middle.pop_back();
        std::string subject = value;
        if (caseInsensitive_) {
            middle = LowerCaseUtf8(middle);
            subject = LowerCaseUtf8(subject);
        }
        if (middle.size() > subject.size()) return false;
        if (leading && trailing) return subject.find(middle) != std::string::npos;
        if (leading)
            return subject.compare(subject.size() - middle.size(), middle.size(), middle) == 0;
        return subject.compare(0, middle.size(), middle) == 0;
    }

    bool Comparison(const TExprNode& node) const {
        const TExprValue left = Eval(*node.Args[0]);
        const TExprValue right = Eval(*node.Args[1]);
        int order = 0;
        if (left.Type == TExprType::Text) {
            if (node.Op == TExprOp::Equal && partialMatch_ && !right.Text.empty() &&
                (right.Text.front() == '*' || right.Text.back() == '*')) {
                return WildcardEqual(left.Text, right.Text);
            }
            order = CompareTexts(left.Text, right.Text);
        } else if (left.Type == TExprType::Boolean) {
            order = int(left.Bool) - int(right.Bool);
        } else if (left.Type == TExprType::Integer && right.Type == TExprType::Integer) {
            order = (left.Int > right.Int) - (left.Int < right.Int);
        } else {
            const double a = left.Number();
            const double b = right.Number();
            order = (a > b) - (a < b);
        }
        switch (node.Op) {
            case TExprOp::Equal:
                return order == 0;
            case TExprOp::NotEqual:
                return order != 0;
            case TExprOp::Less:
                return order < 0;
            case TExprOp::Greater:
                return order > 0;
            case TExprOp::LessEqual:
                return order <= 0;
            default:
                return order >= 0;
        }
    }

    TExprValue Function(const TExprNode& node) const {
        switch (node.Op) {
            case TExprOp::Str: {
                const double value = Eval(*node.Args[0]).Number();
                const int64_t width =
                    node.Args.size() > 1
                        ? static_cast<int64_t>(ClampCount(Eval(*node.Args[1]).Number()))
                        : 10;
                const int64_t decimals =
                    node.Args.size() > 2
                        ? static_cast<int64_t>(ClampCount(Eval(*node.Args[2]).Number()))
                        : 0;
                return Text(FormatStr(value, width, decimals));
            }
            case TExprOp::Dtos:
                return Text(recordbuffer_internal::DateToDtos(Eval(*node.Args[0]).Float));
            case TExprOp::Substr: {
                const std::string text = Eval(*node.Args[0]).Text;
                const size_t start = ClampCount(Eval(*node.Args[1]).Number());
                const size_t count =
                    node.Args.size() > 2 ? ClampCount(Eval(*node.Args[2]).Number()) : text.size();
                return Text(
                    recordbuffer_internal::Utf8Substring(text, start > 0 ? start - 1 : 0, count));
            }
            case TExprOp::Upper:
                return Text(UpperCaseUtf8(Eval(*node.Args[0]).Text));
            case TExprOp::Lower:
                return Text(LowerCaseUtf8(Eval(*node.Args[0]).Text));
            default:
                return Boolean(false);
        }
    }

    const TVariant* cells_;
    bool partialMatch_;
    bool caseInsensitive_;
};

}  // namespace

TNimbBufDatasetParser::TNimbBufDatasetParser(std::vector<TFilterField> fields, bool partialMatch,
                                             bool caseInsensitive)
    : fields_(std::move(fields)), partialMatch_(partialMatch), caseInsensitive_(caseInsensitive) {}

TNimbBufDatasetParser::~TNimbBufDatasetParser() = default;

void TNimbBufDatasetParser::ParseExpression(std::string_view text) { Compile(text, true); }

void TNimbBufDatasetParser::ParseAnyExpression(std::string_view text) { Compile(text, false); }

void TNimbBufDatasetParser::Compile(std::string_view text, bool requireBoolean) {
    TParser parser(text, fields_);
    TNodePtr root = parser.ParseAll();
    if (root->Type == TExprType::Text && root->MaxLength > kTextLimit) {
        Fail(FormatMessage("Index result for \"%s\" too long, >100 characters (%d).",
                           {std::string(text), std::to_string(root->MaxLength)}));
    }
    if (requireBoolean && root->Type != TExprType::Boolean) {
        Fail("Filter expression does not give a boolean result");
    }
    root_ = std::move(root);
    text_ = std::string(text);
}

bool TNimbBufDatasetParser::Evaluate(const TVariant* cells) const {
    return TEvaluator(cells, partialMatch_, caseInsensitive_).Eval(*root_).Bool;
}

TVariant TNimbBufDatasetParser::EvaluateValue(const TVariant* cells) const {
    const TExprValue value = TEvaluator(cells, partialMatch_, caseInsensitive_).Eval(*root_);
    switch (value.Type) {
        case TExprType::Boolean:
            return TVariant(value.Bool);
        case TExprType::Integer:
            return TVariant(static_cast<long long>(value.Int));
        case TExprType::Text:
            return TVariant(value.Text);
        default:
            return TVariant(value.Float);
    }
}
