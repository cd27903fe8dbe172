#pragma once
// Conversions between numbers and text. Every layer converts through these
// functions so that one number format rules the whole program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NumberFormat.h"

// General format with at most 15 significant digits: the shortest text that
// shows the value rounded to 15 significant digits, no thousands separators,
// the given decimal separator. Fixed notation when 1e-5 <= |v| < 1e15 (after
// rounding), otherwise exponent notation: mantissa, "E", exponent without
// "+" or leading zeros ("1E15", "1.23456789012346E17", "1E-6"). 0 gives "0".
// Infinity and NaN give "Inf", "-Inf" and "Nan".
std::string FloatToStr(double value);
std::string FloatToStr(double value, char decimalSeparator);
// Appends FloatToStr(value, decimalSeparator) to out.
void AppendFloatToStr(std::string& out, double value, char decimalSeparator);
// Writes FloatToStr(value, decimalSeparator) at out, which has room for
// kFloatTextRoom characters, and returns the end of what it wrote.
inline constexpr size_t kFloatTextRoom = 32;
char* WriteFloatToStr(char* out, double value, char decimalSeparator);

// "12.5 pcs": the quantity as FloatToStr writes it, a space and the units;
// the number alone when the units are empty.
std::string QuantityWithUnits(double quantity, const std::string& units);

// Decimal digits with a leading "-" when negative.
std::string IntToStr(int64_t value);

// Strict conversion: surrounding blanks are removed; the rest must be a number
// written with the program's decimal separator: optional sign, digits with at
// most one separator (".5" and "5." are accepted), optional exponent. A
// thousands separator, or a "." when the decimal separator is ",", fails.
std::optional<double> StrToFloatStrict(std::string_view text);
std::optional<double> StrToFloatStrict(std::string_view text, char decimalSeparator);

// Variant conversion: every thousands-separator character of the program's
// format is removed first, leading blanks are allowed, then the rest must be
// a number in the program's decimal separator. Texts over 255 characters fail.
std::optional<double> StrToFloatVariant(std::string_view text);

// The loaders' tolerant conversion: every "." and "," becomes the decimal
// separator, the text is split at the last one and the separators before it
// (thousands separators) are dropped; then the strict conversion. So 1.234,5
// and 1,234.5 and 1234.5 all read as 1234.5 under either separator.
std::optional<double> StrToFloatTolerant(std::string_view text);

// Whole numbers: surrounding blanks removed, optional sign, decimal digits,
// within the 32-bit (or 64-bit) range.
std::optional<int32_t> StrToIntStrict(std::string_view text);
std::optional<int64_t> StrToInt64Strict(std::string_view text);

// A field's text to boolean: any leading part of "TRUE" or "FALSE" in any
// letter case. Empty text gives nothing (the caller decides on null).
std::optional<bool> StrToBoolField(std::string_view text);

// The field conversion errors, with the texts the record buffer raises.
// Each raises EMervaneError when the text does not convert.
double FieldTextToFloat(std::string_view text);     // "\"%s\" is not a valid float"
int32_t FieldTextToInteger(std::string_view text);  // "\"%s\" is not a valid integer"
bool FieldTextToBoolean(std::string_view text);     // "\"%s\" is not a valid boolean"

// Checked division: raises EZeroDivide for x / 0 (x not 0) and EInvalidOp for
// 0 / 0 and NaN operands. All divisions of the datasets and the calculation
// procedures go through it.
double CheckedDivide(double numerator, double denominator);

// Rounds to the nearest integer, halves to the even neighbour.
int64_t RoundHalfEven(double value);
