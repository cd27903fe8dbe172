#pragma once
// Small text helpers of the record buffer layer.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace recordbuffer_internal {

// Replaces each "%s" and "%d" of the pattern, in order, by the next argument.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string> args);

// Number of characters (code points; an invalid byte counts as one).
size_t Utf8Length(std::string_view text);
// Characters [start, start + count) of the text (0-based, clipped).
std::string Utf8Substring(std::string_view text, size_t start, size_t count);

// Field names joined by ";" split into trimmed, non-empty names.
std::vector<std::string> SplitFieldNames(std::string_view names);
// The same names as views into the text (for searches that run often).
std::vector<std::string_view> SplitFieldNameViews(std::string_view names);

// Date-times are days since 1899-12-30 with the time of day as fraction.
// "yyyy-mm-dd", plus " hh:mm:ss" when the time is not midnight.
std::string DateTimeToText(double value);
// "yyyymmdd".
std::string DateToDtos(double value);
// Reads "yyyy-mm-dd" with an optional " hh:mm:ss"; raises
// "\"%s\" is not a valid date" otherwise.
double TextToDateTime(std::string_view text);

}  // namespace recordbuffer_internal
