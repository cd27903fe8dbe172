#pragma once
// TNimbBufDatasetParser: compiles a filter expression once and evaluates it
// against records.
//
// Language:
//   operands   field names (ASCII case ignored), numbers (123, 1.5), texts
//              in single or double quotes (a doubled quote stands for one)
//   operators, tightest first:
//              unary minus
//              * /          (left to right)
//              + -          (left to right; + also joins two texts)
//              = <> < > <= >=
//              NOT
//              AND
//              OR
//              brackets group.
//   functions  STR(number [, width [, decimals]]), DTOS(date),
//              SUBSTR/SUBS(text, start [, length]), UPPER/UPPERCASE(text),
//              LOWER/LOWERCASE(text)
// Arithmetic on two integers gives an integer (division truncates); a float
// operand gives a float. Division by zero raises EZeroDivide (0/0 EInvalidOp)
// while evaluating. Comparisons take two numbers, two texts, two dates, or two
// booleans (= and <> only). A null field reads as "", 0, false or date 0.
//
// Text comparison: case-insensitive when the option says so, locale-aware.
// With partial match on, "=" between texts treats a "*" at the start and/or
// end of the right-hand text as a wildcard: "AB*" begins with AB, "*AB" ends
// with AB, "*AB*" contains AB. Other comparisons never treat "*" specially.
//
// Parse errors (EMervaneError), word for word:
//   "Index based on unknown field \"%s\"."
//   "Index result for \"%s\" too long, >100 characters (%d)."
//   "Missing closing bracket"
//   "Operator/function missing"
//   "Argument type mismatch"
//   "Function or operand has too few arguments"
//   "Function or operand has too many arguments"
//   "No function with this name, remove brackets for variable"
//   "Field \"%s\" has an invalid field type (%s) to base index on."
//   "Unterminated text constant in filter expression"
//   "Invalid character \"%s\" in filter expression"
//   "Filter expression is nested too deeply"
//   "Filter expression does not give a boolean result"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/Field.h"
#include "recordbuffer/Variant.h"

// A field the expression may name: its name, type, size and the position of
// its value in the record's cells.
struct TFilterField {
    std::string Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0;
    int CellIndex = 0;
};

namespace recordbuffer_internal {
struct TExprNode;
}

class TNimbBufDatasetParser {
  public:
    // partialMatch: the wildcard rule is on (foNoPartialCompare absent);
    // caseInsensitive: text comparisons ignore letter case.
    TNimbBufDatasetParser(std::vector<TFilterField> fields, bool partialMatch,
                          bool caseInsensitive);
    // The same with a field list shared with other parsers (a dataset keeps
    // one list for the filters it parses).
    TNimbBufDatasetParser(std::shared_ptr<const std::vector<TFilterField>> fields,
                          bool partialMatch, bool caseInsensitive);
    ~TNimbBufDatasetParser();
    TNimbBufDatasetParser(const TNimbBufDatasetParser&) = delete;
    TNimbBufDatasetParser& operator=(const TNimbBufDatasetParser&) = delete;

    // Compiles the text; raises a parse error and keeps the previous
    // expression when the text does not parse. The result must be boolean.
    void ParseExpression(std::string_view text);
    bool HasExpression() const { return root_ != nullptr; }
    const std::string& ExpressionText() const { return text_; }

    // Evaluates the compiled expression for a record whose values are
    // cells[CellIndex]. Requires HasExpression(). May raise EZeroDivide or
    // EInvalidOp.
    bool Evaluate(const TVariant* cells) const;
    // Evaluates and returns the value of any result type (for tests and
    // tools): a text, an integer, a float, a boolean, or a date as a float.
    TVariant EvaluateValue(const TVariant* cells) const;

    // Parses allowing a result of any type (used by EvaluateValue callers).
    void ParseAnyExpression(std::string_view text);

  private:
    void Compile(std::string_view text, bool requireBoolean);

    std::shared_ptr<const std::vector<TFilterField>> fields_;
    bool partialMatch_;
    bool caseInsensitive_;
    std::string text_;
    std::shared_ptr<recordbuffer_internal::TExprNode> root_;
};
