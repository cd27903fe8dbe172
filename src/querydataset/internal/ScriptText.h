#pragma once
// The text a query dataset hands to the engine: its script lines joined, and
// its parameters substituted.
//
// Substitution replaces every ":" + name (ASCII letter case ignored) by the
// parameter's value as text, one parameter after the other in collection
// order. Each occurrence is judged by where it stands in the script:
//   - inside a quoted section (', " or `): the value's text with every
//     occurrence of that quote character doubled, so it cannot end the
//     literal (the engine reads a doubled quote inside a literal as one);
//   - elsewhere (a table or field name, a number): numbers go in as their
//     text; a text must be a plain name (letters, digits, "_", "."; bytes
//     of non-ASCII UTF-8 letters count as letters), else the substitution
//     raises EMervaneError.
// Null values substitute as an empty text.

#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/Variant.h"

namespace querydataset_internal {

// " " + line for every line, in order.
std::string JoinScriptLines(const std::vector<std::string>& lines);

struct TScriptParameter {
    std::string Name;
    TVariant Value;
};

// The value as it goes into the text: numbers with the program's decimal
// separator, booleans "True"/"False", null as "".
std::string ParameterValueText(const TVariant& value);

bool IsPlainName(std::string_view text);

// Raises EMervaneError
//   "Parameter <name> stands for a name here and its value is not a plain name: <value>"
std::string SubstituteParameters(std::string text, const std::vector<TScriptParameter>& parameters);

}  // namespace querydataset_internal
