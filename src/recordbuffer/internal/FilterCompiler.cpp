/*
 * Parses filter text by recursive descent into a tree of typed expression nodes, one method per
 * precedence level: OR, then AND, NOT, comparisons, + and -, * and /, unary signs, and finally
 * literals, brackets, field names and function calls. Each level calls the next one for its
 * operands, so a lower level binds tighter. Types are checked as each node is built, and any
 * mismatch goes to FailFilter with a message. Text nodes also carry MaxLength, an upper bound in
 * characters that is carried through concatenation and the string functions. Two limits bound
 * size: nesting_ counts live recursion, and each node's Depth counts the height of the tree.
 */
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "recordbuffer/internal/FilterExpression.h"
#include "recordbuffer/internal/FilterTokenizer.h"
#include "recordbuffer/internal/TextUtil.h"

namespace recordbuffer_internal {

namespace {

// kMaxNesting bounds recursion through NOT, unary signs, brackets and calls. kMaxTreeDepth bounds
// node height, which grows without any recursion in chains such as a+b+c+…, because the loops
// build left-leaning trees.
constexpr int kMaxNesting = 200;     // brackets, unary operators and NOT
constexpr int kMaxTreeDepth = 1000;  // operator chains
// MaxLength given to a text field whose Size is not positive.
constexpr size_t kUnsizedText = 8192;

const char* const kTooFew = "Function or operand has too few arguments";
const char* const kTooMany = "Function or operand has too many arguments";
const char* const kMismatch = "Argument type mismatch";
const char* const kMissingBracket = "Missing closing bracket";
const char* const kOperatorMissing = "Operator/function missing";

bool IsNumeric(TExprType type) { return type == TExprType::Integer || type == TExprType::Float; }

// Saturates at SIZE_MAX / 2. When both inputs are at most that, their sum is at most SIZE_MAX - 1,
// so the addition cannot wrap. Any larger input returns SIZE_MAX / 2 itself.
size_t AddLengths(size_t left, size_t right) {
    return left > SIZE_MAX / 2 || right > SIZE_MAX / 2 ? SIZE_MAX / 2 : left + right;
}

class TParser {
  public:
    // The first token is read here, so token_ always holds the current lookahead that every Parse
    // method inspects.
    TParser(std::string_view text, const std::vector<TFilterField>& fields)
        : lexer_(text), fields_(fields) {
        Advance();
    }

    // Any token left after the top-level expression, as in "A = 1 B", means two operands stand
    // with no operator between them.
    TNodePtr ParseAll() {
        TNodePtr root = ParseOr();
        if (token_.Kind != TFilterTokenKind::End) FailFilter(kOperatorMissing);
        return root;
    }

  private:
    void Advance() { token_ = lexer_.Next(); }

    // Increments on construction and decrements when the scope ends, so the count reflects only
    // the recursion that is still active.
    struct TNestingGuard {
        explicit TNestingGuard(int& depth) : depth_(depth) {
            if (++depth_ > kMaxNesting) FailFilter("Filter expression is nested too deeply");
        }
        ~TNestingGuard() { --depth_; }
        int& depth_;
    };

    // Depth is one more than the deepest argument, so constants and fields get 1. The limit is
    // checked here, where every node passes.
    static TNodePtr Make(TExprOp op, TExprType type, std::vector<TNodePtr> args) {
        auto node = std::make_shared<TExprNode>();
        node->Op = op;
        node->Type = type;
        int depth = 0;
        for (const TNodePtr& arg : args) depth = std::max(depth, arg->Depth);
        node->Depth = depth + 1;
        if (node->Depth > kMaxTreeDepth) FailFilter("Filter expression is nested too deeply");
        node->Args = std::move(args);
        return node;
    }

    // Left-associative: "a OR b OR c" becomes Or(Or(a, b), c). Each operand comes from ParseAnd,
    // so AND binds tighter than OR.
    TNodePtr ParseOr() {
        TNodePtr left = ParseAnd();
        while (token_.Kind == TFilterTokenKind::Or) {
            Advance();
            left = Logical(TExprOp::Or, left, ParseAnd());
        }
        return left;
    }

    TNodePtr ParseAnd() {
        TNodePtr left = ParseNot();
        while (token_.Kind == TFilterTokenKind::And) {
            Advance();
            left = Logical(TExprOp::And, left, ParseNot());
        }
        return left;
    }

    // Recursive, so "NOT NOT x" nests. Its operand comes from ParseComparison, so in "NOT a = 1"
    // the NOT applies to the whole comparison.
    TNodePtr ParseNot() {
        if (token_.Kind != TFilterTokenKind::Not) return ParseComparison();
        TNestingGuard guard(nesting_);
        Advance();
        TNodePtr operand = ParseNot();
        if (operand->Type != TExprType::Boolean) FailFilter(kMismatch);
        return Make(TExprOp::Not, TExprType::Boolean, {operand});
    }

    static TNodePtr Logical(TExprOp op, const TNodePtr& left, const TNodePtr& right) {
        if (left->Type != TExprType::Boolean || right->Type != TExprType::Boolean)
            FailFilter(kMismatch);
        return Make(op, TExprType::Boolean, {left, right});
    }

    // Comparisons chain left-associatively, but the result is Boolean. "1 < 2 < 3" therefore
    // fails, since it compares a Boolean with an Integer.
    TNodePtr ParseComparison() {
        TNodePtr left = ParseAdditive();
        while (true) {
            TExprOp op;
            switch (token_.Kind) {
                case TFilterTokenKind::Equal:
                    op = TExprOp::Equal;
                    break;
                case TFilterTokenKind::NotEqual:
                    op = TExprOp::NotEqual;
                    break;
                case TFilterTokenKind::Less:
                    op = TExprOp::Less;
                    break;
                case TFilterTokenKind::Greater:
                    op = TExprOp::Greater;
                    break;
                case TFilterTokenKind::LessEqual:
                    op = TExprOp::LessEqual;
                    break;
                case TFilterTokenKind::GreaterEqual:
                    op = TExprOp::GreaterEqual;
                    break;
                default:
                    return left;
            }
            Advance();
            TNodePtr right = ParseAdditive();
            // Integer and Float may be mixed. Other types must match exactly, and Booleans allow
            // only = and <>, so "T < F" is a mismatch.
            const bool numbers = IsNumeric(left->Type) && IsNumeric(right->Type);
            const bool same =
                left->Type == right->Type && (left->Type != TExprType::Boolean ||
                                              op == TExprOp::Equal || op == TExprOp::NotEqual);
            if (!numbers && !same) FailFilter(kMismatch);
            left = Make(op, TExprType::Boolean, {left, right});
        }
    }

    // + on two texts becomes Concat, with the two MaxLengths added. Every other pairing goes to
    // Arithmetic, which rejects text, so "'a' - 'b'" fails.
    TNodePtr ParseAdditive() {
        TNodePtr left = ParseMultiplicative();
        while (token_.Kind == TFilterTokenKind::Plus || token_.Kind == TFilterTokenKind::Minus) {
            const bool plus = token_.Kind == TFilterTokenKind::Plus;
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
        while (token_.Kind == TFilterTokenKind::Star || token_.Kind == TFilterTokenKind::Slash) {
            const TExprOp op =
                token_.Kind == TFilterTokenKind::Star ? TExprOp::Multiply : TExprOp::Divide;
            Advance();
            left = Arithmetic(op, left, ParseUnary());
        }
        return left;
    }

    // The node is Integer only when both sides are Integer. For example, 7 * 2 gives an Integer
    // node and 7 * 2.0 gives a Float node.
    static TNodePtr Arithmetic(TExprOp op, const TNodePtr& left, const TNodePtr& right) {
        if (!IsNumeric(left->Type) || !IsNumeric(right->Type)) FailFilter(kMismatch);
        const bool integers = left->Type == TExprType::Integer && right->Type == TExprType::Integer;
        return Make(op, integers ? TExprType::Integer : TExprType::Float, {left, right});
    }

    // A unary + is checked to be numeric and then dropped. A unary - wraps the operand in Negate
    // and keeps its type.
    TNodePtr ParseUnary() {
        if (token_.Kind != TFilterTokenKind::Minus && token_.Kind != TFilterTokenKind::Plus)
            return ParsePrimary();
        TNestingGuard guard(nesting_);
        const bool minus = token_.Kind == TFilterTokenKind::Minus;
        Advance();
        TNodePtr operand = ParseUnary();
        if (!IsNumeric(operand->Type)) FailFilter(kMismatch);
        if (!minus) return operand;
        return Make(TExprOp::Negate, operand->Type, {operand});
    }

    TNodePtr ParsePrimary() {
        switch (token_.Kind) {
            case TFilterTokenKind::Number:
                return ParseNumber();
            case TFilterTokenKind::Text: {
                TNodePtr node = Make(TExprOp::Constant, TExprType::Text, {});
                node->Constant.Type = TExprType::Text;
                node->Constant.Text = token_.Text;
                // The length is counted in UTF-8 characters, not bytes.
                node->MaxLength = recordbuffer_internal::Utf8Length(token_.Text);
                Advance();
                return node;
            }
            case TFilterTokenKind::Boolean: {
                TNodePtr node = Make(TExprOp::Constant, TExprType::Boolean, {});
                // The tokenizer's text for a Boolean literal is compared with "T". Any other text
                // gives false.
                node->Constant.Bool = token_.Text == "T";
                Advance();
                return node;
            }
            case TFilterTokenKind::LeftBracket: {
                TNestingGuard guard(nesting_);
                Advance();
                TNodePtr inner = ParseOr();
                if (token_.Kind != TFilterTokenKind::RightBracket) FailFilter(kMissingBracket);
                Advance();
                return inner;
            }
            case TFilterTokenKind::Name:
                return ParseName();
            // A token that cannot start an operand, such as ")" or the end of the text, means an
            // operand is missing.
            default:
                FailFilter(kTooFew);
        }
    }

    // Every number starts as an Integer node. Floats, and integers that fail strict int64
    // conversion (for example, one too large for 64 bits), are retyped to Float. If the float
    // conversion also fails, the value is 0.0.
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

    // Lookup is by ASCII upper case, so "substr" finds SUBSTR. SUBS, UPPERCASE and LOWERCASE are
    // aliases that map to the same operations.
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

    // A name followed by a bracket must be a known function. A function name used without brackets
    // counts as missing its arguments. Any other name is matched against the fields, ignoring
    // ASCII case, and the first match is used.
    TNodePtr ParseName() {
        const std::string name = token_.Text;
        Advance();
        const TFunction* function = FindFunction(name);
        if (token_.Kind == TFilterTokenKind::LeftBracket) {
            if (function == nullptr)
                FailFilter("No function with this name, remove brackets for variable");
            return ParseCall(*function);
        }
        if (function != nullptr) FailFilter(kTooFew);
        for (const TFilterField& field : fields_) {
            if (SameTextAscii(field.Name, name)) return FieldNode(field);
        }
        FailFilter(FormatMessage("Index based on unknown field \"%s\".", {name}));
    }

    // Only the listed field types can be used in a filter; any other type is rejected with its
    // name in the message.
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
                FailFilter(
                    FormatMessage("Field \"%s\" has an invalid field type (%s) to base index on.",
                                  {field.Name, FieldTypeName(field.DataType)}));
        }
        TNodePtr node = Make(TExprOp::Field, type, {});
        node->Cell = field.CellIndex;
        node->MaxLength = field.Size > 0 ? static_cast<size_t>(field.Size) : kUnsizedText;
        return node;
    }

    // Each argument is a full OR expression, separated by commas; "F()" yields zero arguments.
    // Counts are checked before types, and every MinArgs is at least 1, so args[0] exists in each
    // case below.
    TNodePtr ParseCall(const TFunction& function) {
        TNestingGuard guard(nesting_);
        Advance();  // the bracket
        std::vector<TNodePtr> args;
        if (token_.Kind != TFilterTokenKind::RightBracket) {
            while (true) {
                args.push_back(ParseOr());
                if (token_.Kind != TFilterTokenKind::Comma) break;
                Advance();
            }
        }
        if (token_.Kind != TFilterTokenKind::RightBracket) FailFilter(kMissingBracket);
        Advance();
        const int count = static_cast<int>(args.size());
        if (count < function.MinArgs) FailFilter(kTooFew);
        if (count > function.MaxArgs) FailFilter(kTooMany);
        TNodePtr node;
        switch (function.Op) {
            case TExprOp::Str:
                for (const TNodePtr& arg : args) {
                    if (!IsNumeric(arg->Type)) FailFilter(kMismatch);
                }
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = ConstantWidth(args);
                return node;
            case TExprOp::Dtos:
                if (args[0]->Type != TExprType::Date) FailFilter(kMismatch);
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = 8;
                return node;
            case TExprOp::Substr:
                if (args[0]->Type != TExprType::Text) FailFilter(kMismatch);
                for (size_t at = 1; at < args.size(); ++at) {
                    if (!IsNumeric(args[at]->Type)) FailFilter(kMismatch);
                }
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = args[0]->MaxLength;
                // A constant, non-negative length narrows the bound. For example, a field of size
                // 30 in SUBSTR(F, 5, 10) gives 10. A negative or computed length keeps 30.
                if (args.size() == 3 && args[2]->Op == TExprOp::Constant &&
                    args[2]->Type == TExprType::Integer && args[2]->Constant.Int >= 0) {
                    node->MaxLength = std::min<size_t>(node->MaxLength,
                                                       static_cast<size_t>(args[2]->Constant.Int));
                }
                return node;
            default:  // UPPER, LOWER
                if (args[0]->Type != TExprType::Text) FailFilter(kMismatch);
                node = Make(function.Op, TExprType::Text, args);
                node->MaxLength = args[0]->MaxLength;
                return node;
        }
    }

    // The bound comes from the second argument. With none it is 10. A constant integer is clamped
    // to 1..255, so 0 gives 1 and 300 gives 255. A computed width gives 255.
    static size_t ConstantWidth(const std::vector<TNodePtr>& args) {
        if (args.size() < 2) return 10;
        if (args[1]->Op == TExprOp::Constant && args[1]->Type == TExprType::Integer) {
            return static_cast<size_t>(std::clamp<int64_t>(args[1]->Constant.Int, 1, 255));
        }
        return 255;
    }

    TFilterLexer lexer_;
    const std::vector<TFilterField>& fields_;
    TFilterToken token_;
    int nesting_ = 0;
};

}  // namespace

// The parser keeps only a reference to fields, which is valid for the duration of this call.
TNodePtr ParseFilterExpression(std::string_view text, const std::vector<TFilterField>& fields) {
    return TParser(text, fields).ParseAll();
}

}  // namespace recordbuffer_internal
