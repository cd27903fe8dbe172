#pragma once
// The compiled form of a filter expression (FilterParser.h): a tree of typed
// nodes, built once by ParseFilterExpression and evaluated per record by
// EvaluateFilterExpression.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/Variant.h"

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

using TNodePtr = std::shared_ptr<TExprNode>;

// Most characters a text result may have.
constexpr size_t kTextLimit = 100;

// Raises the parse error message (EMervaneError).
[[noreturn]] inline void FailFilter(const std::string& message) { throw EMervaneError(message); }

// Parses and type-checks text against the fields; raises a parse error
// (FilterParser.h) when the text is not a well-formed expression.
TNodePtr ParseFilterExpression(std::string_view text, const std::vector<TFilterField>& fields);

// The value of the tree for a record whose values are cells[Cell]; the
// partial-match and letter-case rules of FilterParser.h. May raise
// EZeroDivide or EInvalidOp.
TExprValue EvaluateFilterExpression(const TExprNode& root, const TVariant* cells, bool partialMatch,
                                    bool caseInsensitive);

}  // namespace recordbuffer_internal
