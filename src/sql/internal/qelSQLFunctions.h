#pragma once
// Built-in functions and value rules shared by the evaluator (internal).

#include <optional>
#include <string>

#include "sql/internal/qelSQLToken.h"
#include "sql/internal/qelSQLValue.h"

// Thrown inside the evaluator for an evaluation error; never leaves it.
struct TqelEvalError {};

[[noreturn]] void FailEvaluation();

// Variant conversion of the value rules (raises TqelEvalError).
double ValueToNumber(const TqelSQLValue& value);
// Strict conversion of a value's text, nothing when it is not a number.
std::optional<double> StrictNumberOf(const TqelSQLValue& value);
// The strict conversion of text, 0 when it is no finite number (ASNUMBER of a
// text; also how grouping and ordering read numbers).
double StrictNumberOrZero(std::string_view text);
// <0, 0, >0 by the value rules (raises TqelEvalError).
int CompareValues(const TqelSQLValue& left, const TqelSQLValue& right);
// Results that are new texts are kept in texts.
TqelSQLValue Arithmetic(TTokenOperator op, const TqelSQLValue& left, const TqelSQLValue& right,
                        TqelScratchTexts& texts);
bool LikeMatch(const std::string& value, const std::string& pattern);

// Number of arguments a function operator pops; -1 for non-functions.
int FunctionArity(TTokenOperator op);
// Applies a built-in function to its arguments (first argument first).
TqelSQLValue ApplyFunction(TTokenOperator op, const TqelSQLValue* args, TqelScratchTexts& texts);

// Dates (exposed for tests through the functions).
bool ReadDate(const std::string& text, int& year, int& month, int& day);
std::string WriteDate(int year, int month, int day);
