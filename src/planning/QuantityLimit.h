#pragma once
// The largest quantity the planning tables accept from the user.
//
// Quantities are doubles: whole numbers up to 2^53 are exact and texts carry
// 15 significant digits, so beyond 1E15 a quantity no longer reads back as
// typed and lot counts lose their units. The record rules refuse a typed
// quantity beyond the limit, and the validations report one found in the
// tables. Calculations may still produce larger results from valid inputs.

#include <cmath>
#include <string>

inline constexpr double kMaxQuantity = 1e15;
inline constexpr const char* kMaxQuantityText = "1E15";

// True for a value outside -1E15..1E15, and for infinities and NaN.
inline bool QuantityBeyondLimit(double value) { return !(std::fabs(value) <= kMaxQuantity); }

// "The quantity 2E16 in the field "F" is beyond 1E15, the largest quantity
// Mervane calculates with."
std::string QuantityBeyondLimitText(double value, const std::string& field);
