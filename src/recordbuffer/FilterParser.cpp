/*
 * Wraps the internal expression parser and evaluator in one compiled-expression object. Compile
 * parses against the field list, rejects over-long text results and, for filters, non-boolean
 * results. Only then does it replace root_ and text_, so a failed parse leaves the previous
 * expression in place. Evaluation walks root_ with the stored wildcard and case options, and
 * EvaluateValue maps the result type back to a TVariant.
 */
#include "recordbuffer/FilterParser.h"

#include "recordbuffer/internal/FilterExpression.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::EvaluateFilterExpression;
using recordbuffer_internal::FailFilter;
using recordbuffer_internal::FormatMessage;
using recordbuffer_internal::kTextLimit;
using recordbuffer_internal::ParseFilterExpression;
using recordbuffer_internal::TExprType;
using recordbuffer_internal::TExprValue;
using recordbuffer_internal::TNodePtr;

TNimbBufDatasetParser::TNimbBufDatasetParser(std::vector<TFilterField> fields, bool partialMatch,
                                             bool caseInsensitive)
    : fields_(std::make_shared<const std::vector<TFilterField>>(std::move(fields))),
      partialMatch_(partialMatch),
      caseInsensitive_(caseInsensitive) {}

TNimbBufDatasetParser::TNimbBufDatasetParser(
    std::shared_ptr<const std::vector<TFilterField>> fields, bool partialMatch,
    bool caseInsensitive)
    : fields_(std::move(fields)), partialMatch_(partialMatch), caseInsensitive_(caseInsensitive) {}

TNimbBufDatasetParser::~TNimbBufDatasetParser() = default;

void TNimbBufDatasetParser::ParseExpression(std::string_view text) { Compile(text, true); }

void TNimbBufDatasetParser::ParseAnyExpression(std::string_view text) { Compile(text, false); }

void TNimbBufDatasetParser::Compile(std::string_view text, bool requireBoolean) {
    TNodePtr root = ParseFilterExpression(text, *fields_);
    // The length check runs before the boolean check, so an over-long text expression reports its
    // length instead of a type mismatch.
    if (root->Type == TExprType::Text && root->MaxLength > kTextLimit) {
        FailFilter(FormatMessage("Index result for \"%s\" too long, >100 characters (%d).",
                                 {std::string(text), std::to_string(root->MaxLength)}));
    }
    if (requireBoolean && root->Type != TExprType::Boolean) {
        FailFilter("Filter expression does not give a boolean result");
    }
    // The new tree and text are committed together, only after both checks have passed.
    root_ = std::move(root);
    text_ = std::string(text);
}

bool TNimbBufDatasetParser::Evaluate(const TVariant* cells) const {
    // Reads only the Bool member of the result, whatever type the expression has.
    return EvaluateFilterExpression(*root_, cells, partialMatch_, caseInsensitive_).Bool;
}

TVariant TNimbBufDatasetParser::EvaluateValue(const TVariant* cells) const {
    const TExprValue value =
        EvaluateFilterExpression(*root_, cells, partialMatch_, caseInsensitive_);
    switch (value.Type) {
        case TExprType::Boolean:
            return TVariant(value.Bool);
        case TExprType::Integer:
            return TVariant(static_cast<long long>(value.Int));
        case TExprType::Text:
            return TVariant(value.Text);
        default:
            // Any other result type, such as a float or a date, comes back as the Float member.
            return TVariant(value.Float);
    }
}
