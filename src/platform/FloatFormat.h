#pragma once
// Display formats of float values: the number pattern given to float fields
// (the options' "Display Format For Float Fields") and used by the grids and
// the reports.
//
// Pattern syntax (the usual number format pattern):
//   0      a digit that is always shown
//   #      a digit shown only when significant
//   .      the decimal point (the first one counts), shown as the program's
//          decimal separator
//   ,      anywhere in the integer part: group thousands with the program's
//          thousands separator
//   E+ E- e+ e-  exponent notation; the 0s after it give the exponent's
//          least digits ("E+" always shows the sign, "E-" only a minus)
//   "..." '...'  literal text
//   ;      separates sections: positive;negative;zero. A missing or empty
//          negative section means the positive one with a leading "-"; a
//          missing or empty zero section means the positive one.
// Other characters are literal: text before the first digit placeholder is
// shown before the number, text after the last one after it.
//
// An empty pattern gives FloatToStr (general format, 15 significant digits).
// Infinity and NaN always give FloatToStr's texts.

#include <string>

std::string FormatFloat(const std::string& pattern, double value);
// The same with explicit separators (tests, reports with their own format).
std::string FormatFloat(const std::string& pattern, double value, char decimalSeparator,
                        char thousandSeparator);
