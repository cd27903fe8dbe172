/*
 * Compiles an expression, given as text or as a slice of an existing token list, into a postfix
 * list of token indexes, then evaluates that list on a fixed stack of values. Compile keeps one
 * variable binding and one number memo for each postfix slot. Rebind fills the bindings from the
 * resolver and records the epoch they were made at; SetExpression and SetTokens reset that epoch,
 * so the next evaluation binds anew. Evaluate turns evaluation errors into an empty value, and
 * EvaluateCondition makes a boolean of the result.
 */
#include "sql/internal/qelSQLExpression2.h"

#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "sql/internal/qelSQLFunctions.h"
#include "sql/qelRecordSet.h"

TqelSQLExpression2::TqelSQLExpression2(TqelVariableResolver* resolver,
                                       TqelSubQueryCallback subQuery)
    : resolver_(resolver), subQuery_(std::move(subQuery)) {}

bool TqelSQLExpression2::SetExpression(const std::string& text) {
    text_ = text;
    tokens_.clear();
    postfix_.clear();
    // UINT64_MAX is an epoch the engine's counters do not reach in practice, so the bindings count
    // as out of date.
    bindingEpoch_ = UINT64_MAX;
    TqelSQLTokenizer tokenizer(subQuery_);
    if (!tokenizer.Tokenize(text, tokens_)) return false;
    return Compile();
}

// Tokens first..last are copied, both ends included; a negative first counts as 0, and a last past
// the end stops at the end. With first 2 and last 4, three tokens are copied; a last below first
// copies none, and Evaluate then gives an empty value.
bool TqelSQLExpression2::SetTokens(const std::vector<TToken>& tokens, int first, int last) {
    text_.clear();
    tokens_.clear();
    postfix_.clear();
    bindingEpoch_ = UINT64_MAX;
    if (first < 0) first = 0;
    for (int index = first; index <= last && index < static_cast<int>(tokens.size()); ++index) {
        tokens_.push_back(tokens[static_cast<size_t>(index)]);
    }
    return Compile();
}

// Infix to postfix with an operator stack; equal priorities group from the
// left. Keywords and hashes are dropped and a comma only closes its argument,
// so function arguments need no separator in postfix form: LEFT(Name, 3) is
// Name, 3, LEFT.
bool TqelSQLExpression2::Compile() {
    std::vector<int> operators;
    bool ok = true;
    for (int index = 0; index < static_cast<int>(tokens_.size()); ++index) {
        const TToken& token = tokens_[static_cast<size_t>(index)];
        switch (token.Kind) {
            case tkOperand:
                postfix_.push_back(index);
                break;
            case tkOpen:
                operators.push_back(index);
                break;
            case tkOperator:
                // Popping on equal priority groups from the left: "a - b - c" becomes a b - c -,
                // not a b c - -.
                while (!operators.empty() &&
                       tokens_[static_cast<size_t>(operators.back())].Kind != tkOpen &&
                       tokens_[static_cast<size_t>(operators.back())].Priority >= token.Priority) {
                    postfix_.push_back(operators.back());
                    operators.pop_back();
                }
                operators.push_back(index);
                break;
            case tkComma:
                // An argument ends: its pending operators apply to it alone, so
                // MID(s, 1 + 1, 2) is MID of s, 2 and 2.
                while (!operators.empty() &&
                       tokens_[static_cast<size_t>(operators.back())].Kind != tkOpen) {
                    postfix_.push_back(operators.back());
                    operators.pop_back();
                }
                break;
            case tkClose:
                while (!operators.empty() &&
                       tokens_[static_cast<size_t>(operators.back())].Kind != tkOpen) {
                    postfix_.push_back(operators.back());
                    operators.pop_back();
                }
                // A close without its open fails the compile, and the loop stops there.
                if (operators.empty()) {
                    ok = false;
                } else {
                    operators.pop_back();
                }
                break;
            default:
                break;
        }
        if (!ok) break;
    }
    // An open still on the stack stops the draining and makes the result false, so "(a + b" does
    // not compile.
    while (!operators.empty() && tokens_[static_cast<size_t>(operators.back())].Kind != tkOpen) {
        postfix_.push_back(operators.back());
        operators.pop_back();
    }
    // Bindings and memos are indexed by postfix position, not by token index, and start empty.
    bindings_.assign(postfix_.size(), TqelVariableBinding{});
    numberMemos_.assign(postfix_.size(), TNumberMemo{});
    return ok && operators.empty();
}

// Only variable slots get a binding; with no resolver every variable stays unbound and evaluates
// to its own name.
void TqelSQLExpression2::Rebind(uint64_t epoch) {
    for (size_t index = 0; index < postfix_.size(); ++index) {
        const TToken& token = tokens_[static_cast<size_t>(postfix_[index])];
        bindings_[index] = token.Operator == toVariable && resolver_ != nullptr
                               ? resolver_->BindVariable(token.Name)
                               : TqelVariableBinding{};
    }
    bindingEpoch_ = epoch;
}

// A negative count from FunctionArity marks a token that the evaluation skips.
int OperandCount(TTokenOperator op) {
    switch (op) {
        case toAString:
        case toNumber:
        case toVariable:
            return 0;
        case toEq:
        case toNe:
        case toLt:
        case toLe:
        case toGt:
        case toGe:
        case toAdd:
        case toSubtract:
        case toMultiply:
        case toDivide:
        case toAnd:
        case toOr:
            return 2;
        default:
            return FunctionArity(op);
    }
}

// Gives the postfix position of the variable when the expression is only one variable with
// toAsNumber applied to it, ignoring skipped tokens; any other shape gives -1. For postfix [Price,
// toAsNumber] the answer is 0.
int TqelSQLExpression2::NumberOfNamePosition() const {
    int name = -1;
    bool number = false;
    for (size_t index = 0; index < postfix_.size(); ++index) {
        const TTokenOperator op = tokens_[static_cast<size_t>(postfix_[index])].Operator;
        if (OperandCount(op) < 0) continue;  // skipped by the evaluation
        if (name < 0 && op == toVariable) {
            name = static_cast<int>(index);
        } else if (name >= 0 && !number && op == toAsNumber) {
            number = true;
        } else {
            return -1;
        }
    }
    return number ? name : -1;
}

// Errors during the run end in an empty value instead of leaving this method. Only the top value
// is the result: postfix 1 2 leaves two values and gives 2.
TqelSQLValue TqelSQLExpression2::Evaluate() {
    stackCount_ = 0;
    scratch_.Reset();
    if (postfix_.empty()) return TqelSQLValue();
    RefreshBindings();
    try {
        Execute();
    } catch (const TqelEvalError&) {
        return TqelSQLValue();
    } catch (const EMervaneError&) {
        return TqelSQLValue();
    }
    if (stackCount_ == 0) return TqelSQLValue();
    return stack_[static_cast<size_t>(stackCount_ - 1)];
}

// Values are computed in their stack slots: an operation reads its operands
// where they lie and leaves its result in the lowest of them. Operands that
// the stack lacks are empty values below the ones it has (what popping an
// empty stack gives).
TqelSQLValue* TqelSQLExpression2::Operands(int arity) {
    // Slots move up from the top down, so none is overwritten before it is copied: a stack [x]
    // asked for 2 operands becomes [empty, x].
    if (stackCount_ < arity) {
        const int missing = arity - stackCount_;
        for (int slot = stackCount_ - 1; slot >= 0; --slot)
            stack_[static_cast<size_t>(slot + missing)] = stack_[static_cast<size_t>(slot)];
        for (int slot = 0; slot < missing; ++slot)
            stack_[static_cast<size_t>(slot)] = TqelSQLValue();
        stackCount_ = arity;
    }
    return &stack_[static_cast<size_t>(stackCount_ - arity)];
}

void TqelSQLExpression2::Push(const TqelSQLValue& value) {
    // A full stack fails the evaluation rather than writing past stack_.
    if (stackCount_ >= kStackSize) FailEvaluation();
    stack_[static_cast<size_t>(stackCount_++)] = value;
}

// The strict number of text, 0 when it is none (what ApplyFunction gives for
// a text): read again only when the text or the separator changed.
double TqelSQLExpression2::NumberOfText(size_t index, std::string_view text) {
    // The memo belongs to this postfix slot. The separator is part of its key because the
    // program's number format can change between evaluations; the same text on the next row reuses
    // the number.
    TNumberMemo& memo = numberMemos_[index];
    const char separator = ProgramNumberFormat().DecimalSeparator;
    if (memo.Separator != separator || memo.Text != text) {
        memo.Number = StrictNumberOrZero(text);
        memo.Text.assign(text);
        memo.Separator = separator;
    }
    return memo.Number;
}

void TqelSQLExpression2::Execute() {
    for (size_t index = 0; index < postfix_.size(); ++index) {
        const TToken& token = tokens_[static_cast<size_t>(postfix_[index])];
        switch (token.Operator) {
            case toAString:
                Push(TqelSQLValue::MakeText(token.Value.Text));
                break;
            case toNumber:
                Push(TqelSQLValue::MakeNumber(token.Value.Number));
                break;
            case toVariable: {
                const TqelVariableBinding& binding = bindings_[index];
                if (binding.Table == nullptr) {
                    // A name that is no field stands for its own text.
                    Push(TqelSQLValue::MakeText(token.Name));
                    break;
                }
                // The value comes from the row at the table's Cursor; a missing row, or a row too
                // short for the field, fails the evaluation.
                const TqelRecord* record = binding.Table->Record(binding.Table->Cursor);
                if (record == nullptr || binding.FieldIndex >= record->FieldCount())
                    FailEvaluation();
                Push(TqelSQLValue::MakeText(
                    record->Fields[static_cast<size_t>(binding.FieldIndex)].value.view()));
                break;
            }
            case toEq:
            case toNe:
            case toLt:
            case toLe:
            case toGt:
            case toGe: {
                const TqelSQLValue* operands = Operands(2);
                // One comparison serves all six operators; only the test on its sign differs.
                const int order = CompareValues(operands[0], operands[1]);
                bool result = false;
                switch (token.Operator) {
                    case toEq:
                        result = order == 0;
                        break;
                    case toNe:
                        result = order != 0;
                        break;
                    case toLt:
                        result = order < 0;
                        break;
                    case toLe:
                        result = order <= 0;
                        break;
                    case toGt:
                        result = order > 0;
                        break;
                    default:
                        result = order >= 0;
                        break;
                }
                // Replace leaves the boolean in the lower operand's slot, so the stack shrinks by
                // one.
                Replace(2, TqelSQLValue::MakeBoolean(result));
                break;
            }
            case toAdd:
            case toSubtract:
            case toMultiply:
            case toDivide: {
                const TqelSQLValue* operands = Operands(2);
                Replace(2, Arithmetic(token.Operator, operands[0], operands[1], scratch_));
                break;
            }
            case toAnd:
            case toOr: {
                const TqelSQLValue* operands = Operands(2);
                const TqelSQLValue& left = operands[0];
                const TqelSQLValue& right = operands[1];
                // Both sides are already computed, with no short cut, and each must be a boolean.
                if (left.Kind != TqelValueKind::Boolean || right.Kind != TqelValueKind::Boolean)
                    FailEvaluation();
                Replace(2, TqelSQLValue::MakeBoolean(token.Operator == toAnd
                                                         ? (left.BoolValue && right.BoolValue)
                                                         : (left.BoolValue || right.BoolValue)));
                break;
            }
            case toAsNumber: {
                TqelSQLValue* operand = Operands(1);
                // Text goes through this slot's memo; other kinds go to ApplyFunction.
                if (operand->Kind == TqelValueKind::Text) {
                    Replace(1, TqelSQLValue::MakeNumber(NumberOfText(index, operand->Text)));
                } else {
                    Replace(1, ApplyFunction(token.Operator, operand, scratch_));
                }
                break;
            }
            case tosqlIN: {
                // The operand's text is looked up in the sub-query's item set; a token without a
                // list gives false.
                const std::string text = SQLValueToText(*Operands(1));
                Replace(1, TqelSQLValue::MakeBoolean(token.InList != nullptr &&
                                                     token.InList->ItemSet.count(text) > 0));
                break;
            }
            default: {
                // A function's operands are replaced by its result, so the stack shrinks by its
                // arity less one.
                const int arity = FunctionArity(token.Operator);
                if (arity < 0) break;  // no operation: skipped
                Replace(arity, ApplyFunction(token.Operator, Operands(arity), scratch_));
                break;
            }
        }
    }
}

// Text equal to "True" or "False" under SameTextAscii, or a number text, gives its truth: "0" is
// false and "1" true. Any other text raises EMervaneError, which is the one failure that leaves
// EvaluateCondition.
bool ConditionValueToBool(const TqelSQLValue& value) {
    switch (value.Kind) {
        case TqelValueKind::Boolean:
            return value.BoolValue;
        case TqelValueKind::Empty:
            return false;
        case TqelValueKind::Number:
            return value.NumValue != 0.0;
        case TqelValueKind::Integer:
            return value.IntValue != 0;
        case TqelValueKind::Text: {
            const std::string_view text = value.TextValue();
            if (SameTextAscii(text, "True")) return true;
            if (SameTextAscii(text, "False")) return false;
            if (const std::optional<double> number = StrToFloatVariant(text)) return *number != 0.0;
            throw EMervaneError("\"" + std::string(text) + "\" is not a valid boolean value");
        }
    }
    return false;
}

// Evaluation errors give an empty value, which counts as false.
bool TqelSQLExpression2::EvaluateCondition() { return ConditionValueToBool(Evaluate()); }
