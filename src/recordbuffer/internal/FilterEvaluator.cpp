/*
 * Computes the value of a compiled filter tree for one record. EvaluateFilterExpression builds a
 * TEvaluator over the record's cells and the two matching flags. Eval walks the tree recursively
 * and dispatches each node by its operator: leaves yield constants or cell values, arithmetic and
 * comparison nodes evaluate both children first, and function nodes turn their arguments into
 * text. Integer arithmetic wraps on overflow instead of being undefined, and numeric arguments
 * that act as counts are clamped before use.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "recordbuffer/internal/FilterExpression.h"
#include "recordbuffer/internal/TextUtil.h"

namespace recordbuffer_internal {

namespace {

// Does the sum in uint64_t, where overflow wraps modulo 2^64, and converts back, so INT64_MAX + 1
// gives INT64_MIN rather than undefined behaviour; the two helpers below work the same way.
int64_t WrapAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSubtract(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t WrapMultiply(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Turns a count argument into a size. Zero and negatives give 0, NaN fails the negated test and
// also gives 0, fractions are truncated, and anything above 1e9 is capped there, so 3.9 gives 3
// and -2 gives 0.
size_t ClampCount(double value) {
    if (!(value > 0)) return 0;  // also NaN
    return value > 1e9 ? static_cast<size_t>(1e9) : static_cast<size_t>(value);
}

// Right-aligns value with the given decimals in a field of width characters, and fills the field
// with '*' when the value is infinite, NaN or too wide. For example, 3.14159 with width 10 and
// decimals 2 prints "3.14" (4 characters) after 6 spaces, while 12345.6 with width 4 and decimals
// 0 needs 5 characters and gives "****".
std::string FormatStr(double value, int64_t width, int64_t decimals) {
    width = std::clamp<int64_t>(width, 1, 255);
    decimals = std::clamp<int64_t>(decimals, 0, 15);
    if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
    // With no buffer, snprintf only measures the length, so the width check runs before anything
    // is written.
    const int needed = std::snprintf(nullptr, 0, "%.*f", static_cast<int>(decimals), value);
    if (needed < 0 || needed > width) return std::string(static_cast<size_t>(width), '*');
    char buffer[512];  // needed <= width <= 255 here
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
    return std::string(static_cast<size_t>(width - needed), ' ') + buffer;
}

class TEvaluator {
  public:
    // Field nodes index cells by their Cell, so the array must cover every Cell in the tree and
    // outlive the evaluator.
    TEvaluator(const TVariant* cells, bool partialMatch, bool caseInsensitive)
        : cells_(cells), partialMatch_(partialMatch), caseInsensitive_(caseInsensitive) {}

    // Recursion goes one call per tree level, and each case returns a value whose meaningful
    // member matches its Type.
    TExprValue Eval(const TExprNode& node) const {
        switch (node.Op) {
            case TExprOp::Constant:
                return node.Constant;
            case TExprOp::Field:
                return ReadField(node);
            case TExprOp::Negate: {
                TExprValue value = Eval(*node.Args[0]);
                // Any non-integer operand, Float or Date alike, keeps its number in Float, so it
                // is negated there. Integer negation wraps, so negating INT64_MIN yields
                // INT64_MIN.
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
            // Appends the right operand's text to a copy of the left value, and the result keeps
            // the left value's type.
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
                // && and || short-circuit, so the right branch is not evaluated when the left one
                // decides the result, and a division error inside it is not raised.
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
                    // A zero divisor is handed to CheckedDivide before the integer division below
                    // is reached, since dividing an int64_t by zero is undefined.
                    if (right.Int == 0) {
                        CheckedDivide(static_cast<double>(left.Int), 0.0);  // raises
                    }
                    // Division by -1 is done as a wrapped negation because INT64_MIN / -1
                    // overflows. Other divisors truncate toward zero, so 7 / -2 gives -3.
                    result.Int = right.Int == -1 ? WrapSubtract(0, left.Int) : left.Int / right.Int;
                    break;
            }
            return result;
        }
        // Mixed or non-integer operands are computed in double, with integers converted by Number.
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

    // A leading '*' means ends-with, a trailing '*' means starts-with, and both mean contains; any
    // other '*' is matched literally. A lone "*" counts only as leading, which leaves an empty
    // middle that every value ends with. For example, "*ab*" matches "cabd", "ab*" matches "abc"
    // and "*ab" matches "cab".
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
        // A middle longer than the subject cannot match. This check also keeps the start offset of
        // the ends-with compare from wrapping below zero.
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
            // Wildcards apply only to = with partial matching on and a pattern that starts or ends
            // with '*'. The <> and ordering operators always compare the whole text.
            if (node.Op == TExprOp::Equal && partialMatch_ && !right.Text.empty() &&
                (right.Text.front() == '*' || right.Text.back() == '*')) {
                return WildcardEqual(left.Text, right.Text);
            }
            order = CompareTexts(left.Text, right.Text);
        } else if (left.Type == TExprType::Boolean) {
            // false orders before true.
            order = int(left.Bool) - int(right.Bool);
        } else if (left.Type == TExprType::Integer && right.Type == TExprType::Integer) {
            // Two integers compare exactly, which avoids the precision lost when large values are
            // converted to double.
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
                // Width defaults to 10 and decimals to 0. A width that ClampCount reduces to 0 is
                // raised to 1 by FormatStr.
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
                // The date is read from Float, where ReadField stores any field that is not text,
                // integer or boolean.
                return Text(recordbuffer_internal::DateToDtos(Eval(*node.Args[0]).Float));
            case TExprOp::Substr: {
                const std::string text = Eval(*node.Args[0]).Text;
                // start counts from 1 and is passed on as a 0-based offset, with 0 or less taken
                // as 1. count defaults to the text's byte length. For example, Substr(t, 2, 3)
                // passes offset 1 and count 3.
                const size_t start = ClampCount(Eval(*node.Args[1]).Number());
                const size_t count =
                    node.Args.size() > 2 ? ClampCount(Eval(*node.Args[2]).Number()) : text.size();
                return Text(Utf8Substring(text, start > 0 ? start - 1 : 0, count));
            }
            case TExprOp::Upper:
                return Text(UpperCaseUtf8(Eval(*node.Args[0]).Text));
            case TExprOp::Lower:
                return Text(LowerCaseUtf8(Eval(*node.Args[0]).Text));
            // Operators with no case here yield false.
            default:
                return Boolean(false);
        }
    }

    const TVariant* cells_;
    bool partialMatch_;
    bool caseInsensitive_;
};

}  // namespace

// A new evaluator is made for each call, so nothing is carried over between records.
TExprValue EvaluateFilterExpression(const TExprNode& root, const TVariant* cells, bool partialMatch,
                                    bool caseInsensitive) {
    return TEvaluator(cells, partialMatch, caseInsensitive).Eval(root);
}

}  // namespace recordbuffer_internal
