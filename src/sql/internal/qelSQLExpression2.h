#pragma once
// The expression evaluator: compiles an expression (text or a range of
// statement tokens) into postfix order once and evaluates it against the
// current rows of the engine's tables any number of times.
//
// Operations and value rules, in one place:
//   literals, pi, date, time    push their value
//   names                       the resolved cell's text, or the name itself
//                               as text when no table has such a field
//   = <> < <= > >=              texts compare by bytes; a text against a
//                               number converts the text (variant rule); the
//                               empty value is below everything else
//   +                           two texts concatenate; otherwise numeric
//   - * /                       numeric; "/" always gives a float and fails
//                               on a zero divisor
//   AND OR NOT                  booleans only (others are an evaluation error)
//   LIKE, IN, functions         see qelSQLFunctions.cpp
// AND and OR share one priority, so "a OR b AND c" is "(a OR b) AND c"; NOT
// binds like a function. Any evaluation error makes the result empty.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql/internal/qelSQLToken.h"
#include "sql/internal/qelSQLTokenizer.h"

class TqelRecordSet;

// Where a name's value lives: a table's field, read in the table's Cursor
// row; Table nullptr when the name is not found.
struct TqelVariableBinding {
    const TqelRecordSet* Table = nullptr;
    int FieldIndex = -1;
};

// Resolves names (the engine). Bindings are cached by the evaluator until
// BindingEpoch changes.
class TqelVariableResolver {
  public:
    virtual ~TqelVariableResolver() = default;
    virtual uint64_t BindingEpoch() const = 0;
    virtual TqelVariableBinding BindVariable(const std::string& name) = 0;
};

class TqelSQLExpression2 {
  public:
    static constexpr int kStackSize = 101;

    explicit TqelSQLExpression2(TqelVariableResolver* resolver = nullptr,
                                TqelSubQueryCallback subQuery = {});

    // Tokenizes and compiles text. True when both succeed; on a compile
    // failure the postfix list built so far is kept. Exceptions raised by a
    // sub-query pass through.
    bool SetExpression(const std::string& text);
    // Copies tokens first..last (inclusive) and compiles them. An empty
    // range gives an empty expression.
    bool SetTokens(const std::vector<TToken>& tokens, int first, int last);

    // Evaluates against the current rows; empty on any evaluation error. A
    // text result views a cell, a literal or a text kept by this expression:
    // it stays valid until the next evaluation (or SetExpression/SetTokens)
    // and while the cells it read are unchanged.
    TqelSQLValue Evaluate();
    // Evaluates as a condition: true only for a true result. Raises
    // EMervaneError when the result is a text that is not a boolean.
    bool EvaluateCondition();

    const std::vector<TToken>& Tokens() const { return tokens_; }
    const std::vector<int>& Postfix() const { return postfix_; }
    const std::string& Text() const { return text_; }
    // The postfix position of the name when the expression computes ASNUMBER
    // of one name (entries the evaluation skips aside); -1 otherwise.
    int NumberOfNamePosition() const;
    // The binding of postfix entry i (a variable), refreshed when stale.
    TqelVariableBinding BindingOf(size_t postfixIndex) {
        RefreshBindings();
        return postfixIndex < bindings_.size() ? bindings_[postfixIndex] : TqelVariableBinding{};
    }

  private:
    bool Compile();
    void RefreshBindings() {
        const uint64_t epoch = resolver_ != nullptr ? resolver_->BindingEpoch() : 0;
        if (epoch != bindingEpoch_) Rebind(epoch);
    }
    void Rebind(uint64_t epoch);
    void Execute();  // throws TqelEvalError
    // The arity (>= 1) topmost values, deepest first.
    TqelSQLValue* Operands(int arity);
    // Replaces the arity topmost values with result.
    void Replace(int arity, const TqelSQLValue& result) {
        stackCount_ -= arity;
        stack_[static_cast<size_t>(stackCount_++)] = result;
    }
    void Push(const TqelSQLValue& value);
    // ASNUMBER of the text on top of the stack, for postfix entry index.
    double NumberOfText(size_t index, std::string_view text);

    // The last text an ASNUMBER entry read and its number: a join reads the
    // same outer row's cells for all the matches of that row.
    struct TNumberMemo {
        std::string Text;
        double Number = 0.0;
        char Separator = 0;  // 0: nothing read yet
    };

    TqelVariableResolver* resolver_;
    TqelSubQueryCallback subQuery_;
    std::string text_;
    std::vector<TToken> tokens_;
    std::vector<int> postfix_;                   // indexes into tokens_
    std::vector<TqelVariableBinding> bindings_;  // per postfix entry
    std::vector<TNumberMemo> numberMemos_;       // per postfix entry
    uint64_t bindingEpoch_ = UINT64_MAX;
    std::array<TqelSQLValue, kStackSize> stack_;
    int stackCount_ = 0;
    TqelScratchTexts scratch_;  // texts made by the current evaluation
};

// The number of values the evaluation of an entry with this operator takes
// from the stack: 0 for operands, 2 for comparisons, arithmetic, AND and OR,
// a function's arity; -1 for an entry the evaluation skips.
int OperandCount(TTokenOperator op);

// Converts a condition result to a boolean (raises for other texts).
bool ConditionValueToBool(const TqelSQLValue& value);
