#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Error.h"
#include "platform/TextCompare.h"

namespace {

constexpr int kGeneralDigits = 15;

// Digits and decimal exponent of |value| rounded to 15 significant digits:
// value = 0.d1d2d3... * 10^(exponent+1) with trailing zeros removed. digits
// receives at most 15 characters; returns their count.
size_t RoundedDigits(double value, char* digits, int& exponent) {
    char buffer[64];
    // The shortest digits that read back as the value, when there are at
    // most 15 of them, are also its digits rounded to 15: the value lies
    // within half a unit of its last binary place of them, and that is less
    // than half a unit of the 15th decimal place. Finding them is much
    // cheaper than rounding to a given precision. (Not so for subnormal
    // values, whose last binary place is far coarser.)
    const double magnitude = std::fabs(value);
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    size_t significant = 0;
    for (const char* cursor = buffer; cursor < result.ptr && *cursor != 'e'; ++cursor) {
        if (*cursor != '.') ++significant;
    }
    if (significant > static_cast<size_t>(kGeneralDigits) ||
        magnitude < std::numeric_limits<double>::min()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                               std::chars_format::scientific, kGeneralDigits - 1);
    }
    // buffer: d.dddddddddddddde[+-]xx
    size_t count = 0;
    const char* cursor = buffer;
    for (; cursor < result.ptr && *cursor != 'e'; ++cursor) {
        if (*cursor != '.') digits[count++] = *cursor;
    }
    exponent = 0;
    std::from_chars(cursor + (cursor[1] == '+' ? 2 : 1), result.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;
    return count;
}

// RoundedDigits for a value with a few decimal places, as most quantities
// and prices have (2.25, 0.1), found without the general conversion; 0 when
// the value is not one of them. When magnitude * 10^places comes out as a
// whole number m below 10^15, magnitude lies within half a unit of m's last
// binary place of m / 10^places: far less than half a unit of the 15th
// significant digit, so m's digits are magnitude's digits rounded to 15.
size_t ShortDecimalDigits(double magnitude, char* digits, int& exponent) {
    static constexpr double kPowers[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int places = 1; places <= 8; ++places) {
        const double scaled = magnitude * kPowers[places - 1];
        if (!(scaled < 1e15)) return 0;
        const auto whole = static_cast<int64_t>(scaled);
        if (whole == 0 || static_cast<double>(whole) != scaled) continue;
        const auto written = std::to_chars(digits, digits + kGeneralDigits, whole);
        size_t count = static_cast<size_t>(written.ptr - digits);
        exponent = static_cast<int>(count) - 1 - places;
        while (count > 1 && digits[count - 1] == '0') --count;
        return count;
    }
    return 0;
}

char* WriteDigits(char* out, std::string_view digits) {
    std::memcpy(out, digits.data(), digits.size());
    return out + digits.size();
}

char* WriteFixedForm(char* out, std::string_view digits, int exponent, char separator) {
    if (exponent < 0) {
        *out++ = '0';
        *out++ = separator;
        const size_t zeros = static_cast<size_t>(-exponent - 1);
        std::memset(out, '0', zeros);
        return WriteDigits(out + zeros, digits);
    }
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out = WriteDigits(out, digits);
        std::memset(out, '0', integerDigits - digits.size());
        return out + (integerDigits - digits.size());
    }
    out = WriteDigits(out, digits.substr(0, integerDigits));
    *out++ = separator;
    return WriteDigits(out, digits.substr(integerDigits));
}

char* WriteExponentForm(char* out, std::string_view digits, int exponent, char separator) {
    *out++ = digits[0];
    if (digits.size() > 1) {
        *out++ = separator;
        out = WriteDigits(out, digits.substr(1));
    }
    *out++ = 'E';
    return std::to_chars(out, out + 8, exponent).ptr;
}

// The largest double written with 15 significant digits, 1.79769313486232E308,
// lies above the largest double, so it overflows when read. A number that
// overflows but is not above that text is the largest double, which every
// written number then reads back. number: a valid plain number (sign
// removed or '-'), mantissaEnd: where its exponent part starts.
std::optional<double> LargestDoubleOrNothing(std::string_view number, size_t mantissaEnd) {
    int exponent = 0;
    if (mantissaEnd < number.size()) {
        std::string_view digits = number.substr(mantissaEnd + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (read.ec != std::errc() || exponent == std::numeric_limits<int>::min()) {
            return std::nullopt;
        }
    }
    // A tenth of the number against a tenth of the written largest double.
    const std::string tenth =
        std::string(number.substr(0, mantissaEnd)) + "e" + std::to_string(exponent - 1);
    double value = 0;
    const auto read = std::from_chars(tenth.data(), tenth.data() + tenth.size(), value);
    if (read.ec != std::errc() || std::fabs(value) > 1.79769313486232e307) return std::nullopt;
    return value < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

// A text of at most 15 digits with an optional sign and point and nothing
// else: the digits as a whole number are exact in a double, and so is the
// power of ten (at most 1e15), so one division rounds once, to the nearest
// double: the value any correct reading gives. Nothing for other texts.
std::optional<double> ParseShortDecimal(std::string_view text) {
    if (text.empty() || text.size() > 17) return std::nullopt;
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    const bool negative = *cursor == '-';
    if (negative || *cursor == '+') ++cursor;
    const auto isDigit = [](char ch) { return static_cast<unsigned char>(ch - '0') <= 9; };
    uint64_t digits = 0;
    const char* const whole = cursor;
    while (cursor != end && isDigit(*cursor))
        digits = digits * 10 + static_cast<uint64_t>(*cursor++ - '0');
    const long wholeDigits = cursor - whole;
    long decimals = 0;
    if (cursor != end && *cursor == '.') {
        const char* const fraction = ++cursor;
        while (cursor != end && isDigit(*cursor))
            digits = digits * 10 + static_cast<uint64_t>(*cursor++ - '0');
        decimals = cursor - fraction;
    }
    if (cursor != end) return std::nullopt;
    const long count = wholeDigits + decimals;
    if (count == 0 || count > 15) return std::nullopt;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double value = static_cast<double>(digits);
    if (decimals > 0) value /= kPowers[decimals];
    return negative ? -value : value;
}

// ParsePlainNumber for the texts ParseShortDecimal leaves (kept apart so the
// common short texts do not pay for this one's frame).
[[gnu::noinline]] std::optional<double> ParseGeneralNumber(std::string_view text) {
    size_t position = 0;
    const size_t length = text.size();
    if (position < length && (text[position] == '+' || text[position] == '-')) ++position;
    size_t mantissaDigits = 0;
    while (position < length && text[position] >= '0' && text[position] <= '9') {
        ++position;
        ++mantissaDigits;
    }
    if (position < length && text[position] == '.') {
        ++position;
        while (position < length && text[position] >= '0' && text[position] <= '9') {
            ++position;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    const size_t mantissaEnd = position;
    if (position < length && (text[position] == 'e' || text[position] == 'E')) {
        ++position;
        if (position < length && (text[position] == '+' || text[position] == '-')) ++position;
        size_t exponentDigits = 0;
        while (position < length && text[position] >= '0' && text[position] <= '9') {
            ++position;
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (position != length) return std::nullopt;
    std::string_view number = text;
    size_t numberMantissaEnd = mantissaEnd;
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        --numberMantissaEnd;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        return LargestDoubleOrNothing(number, numberMantissaEnd);
    }
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return std::nullopt;  // out of range
    }
    return value;
}

// Reads a plain decimal number with '.' as the decimal point: optional sign,
// digits with at most one point (at least one digit), optional exponent. The
// whole text must be used.
std::optional<double> ParsePlainNumber(std::string_view text) {
    if (const std::optional<double> fast = ParseShortDecimal(text)) return fast;
    return ParseGeneralNumber(text);
}

// The text with the given decimal separator turned into '.'; fails when it
// holds a '.' that is not the separator.
std::optional<std::string> WithDotDecimal(std::string_view text, char decimalSeparator) {
    std::string normalized(text);
    if (decimalSeparator == '.') return normalized;
    for (char& character : normalized) {
        if (character == '.') return std::nullopt;
        if (character == decimalSeparator) character = '.';
    }
    return normalized;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

}  // namespace

std::string FloatToStr(double value) {
    return FloatToStr(value, ProgramNumberFormat().DecimalSeparator);
}

std::string FloatToStr(double value, char decimalSeparator) {
    std::string text;
    AppendFloatToStr(text, value, decimalSeparator);
    return text;
}

void AppendFloatToStr(std::string& out, double value, char decimalSeparator) {
    char buffer[kFloatTextRoom];
    out.append(buffer,
               static_cast<size_t>(WriteFloatToStr(buffer, value, decimalSeparator) - buffer));
}

char* WriteFloatToStr(char* out, double value, char decimalSeparator) {
    if (std::isnan(value)) return WriteDigits(out, "Nan");
    if (std::isinf(value)) return WriteDigits(out, value > 0 ? "Inf" : "-Inf");
    const double magnitude = std::fabs(value);
    // Whole numbers below 1e15 (most quantities) are their own digits.
    if (magnitude < 1e15) {
        const auto whole = static_cast<int64_t>(value);
        if (static_cast<double>(whole) == value)
            return std::to_chars(out, out + kFloatTextRoom, whole).ptr;
    }
    char digits[kGeneralDigits + 1];
    int exponent = 0;
    size_t count = ShortDecimalDigits(magnitude, digits, exponent);
    if (count == 0) count = RoundedDigits(value, digits, exponent);
    const std::string_view shown(digits, count);
    if (value < 0) *out++ = '-';
    if (exponent < kGeneralDigits && exponent >= -5)
        return WriteFixedForm(out, shown, exponent, decimalSeparator);
    return WriteExponentForm(out, shown, exponent, decimalSeparator);
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::optional<double> StrToFloatStrict(std::string_view text) {
    return StrToFloatStrict(text, ProgramNumberFormat().DecimalSeparator);
}

std::optional<double> StrToFloatStrict(std::string_view text, char decimalSeparator) {
    // Nothing to turn into "." (the common case): read the text as it is.
    if (decimalSeparator == '.' || text.find_first_of(".,") == std::string_view::npos)
        return ParsePlainNumber(TrimView(text));
    const std::optional<std::string> normalized = WithDotDecimal(TrimView(text), decimalSeparator);
    if (!normalized) return std::nullopt;
    return ParsePlainNumber(*normalized);
}

std::optional<double> StrToFloatVariant(std::string_view text) {
    if (text.size() > 255) return std::nullopt;
    const TNumberFormat& format = ProgramNumberFormat();
    // Nothing to remove, skip or turn into "." (the common case): read the
    // text as it is, without the copies below.
    if (format.DecimalSeparator == '.' &&
        text.find(format.ThousandSeparator) == std::string_view::npos &&
        (text.empty() || (text.front() != ' ' && text.front() != '\t')))
        return ParsePlainNumber(text);
    std::string kept;
    kept.reserve(text.size());
    for (char character : text) {
        if (character != format.ThousandSeparator) kept.push_back(character);
    }
    size_t start = 0;
    while (start < kept.size() && (kept[start] == ' ' || kept[start] == '\t')) ++start;
    const std::optional<std::string> normalized =
        WithDotDecimal(std::string_view(kept).substr(start), format.DecimalSeparator);
    if (!normalized) return std::nullopt;
    return ParsePlainNumber(*normalized);
}

std::optional<double> StrToFloatTolerant(std::string_view text) {
    // Most texts are short plain decimals, read the same by every path below.
    if (const std::optional<double> fast = ParseShortDecimal(text)) return fast;
    // A text with at most one "." and no "," (what the writers write with
    // "." as the separator) reads the same under either separator: as it is.
    const size_t firstComma = text.find(',');
    const size_t firstDot = text.find('.');
    if (firstComma == std::string_view::npos &&
        (firstDot == std::string_view::npos ||
         text.find('.', firstDot + 1) == std::string_view::npos)) {
        return ParsePlainNumber(TrimView(text));
    }
    const char separator = ProgramNumberFormat().DecimalSeparator;
    std::string unified(text);
    for (char& character : unified) {
        if (character == '.' || character == ',') character = separator;
    }
    const size_t last = unified.rfind(separator);
    if (last != std::string::npos) {
        std::string integerPart;
        for (size_t index = 0; index < last; ++index) {
            if (unified[index] != separator) integerPart.push_back(unified[index]);
        }
        unified = integerPart + unified.substr(last);
    }
    return StrToFloatStrict(unified, separator);
}

std::optional<int64_t> StrToInt64Strict(std::string_view text) {
    std::string_view trimmed = TrimView(text);
    if (!trimmed.empty() && trimmed.front() == '+') {
        trimmed.remove_prefix(1);
        if (!trimmed.empty() && trimmed.front() == '-') return std::nullopt;
    }
    if (trimmed.empty()) return std::nullopt;
    int64_t value = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int32_t> StrToIntStrict(std::string_view text) {
    const std::optional<int64_t> value = StrToInt64Strict(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

std::optional<bool> StrToBoolField(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string upper = UpperCaseAscii(text);
    if (std::string_view("TRUE").starts_with(upper)) return true;
    if (std::string_view("FALSE").starts_with(upper)) return false;
    return std::nullopt;
}

double FieldTextToFloat(std::string_view text) {
    const std::optional<double> value = StrToFloatStrict(text);
    if (!value) throw EMervaneError(Quoted(text) + " is not a valid float");
    return *value;
}

int32_t FieldTextToInteger(std::string_view text) {
    const std::optional<int32_t> value = StrToIntStrict(text);
    if (!value) throw EMervaneError(Quoted(text) + " is not a valid integer");
    return *value;
}

bool FieldTextToBoolean(std::string_view text) {
    const std::optional<bool> value = StrToBoolField(text);
    if (!value) throw EMervaneError(Quoted(text) + " is not a valid boolean");
    return *value;
}

double CheckedDivide(double numerator, double denominator) {
    if (std::isnan(numerator) || std::isnan(denominator)) throw EInvalidOp();
    if (denominator == 0) {
        if (numerator == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    if (std::isinf(numerator) && std::isinf(denominator)) throw EInvalidOp();
    return numerator / denominator;
}

int64_t RoundHalfEven(double value) {
    // Beyond this magnitude a double has no fraction and no 64-bit integer holds it.
    if (!(std::fabs(value) < 9.2e18)) throw EInvalidOp();
    return static_cast<int64_t>(std::nearbyint(value));
}

std::string QuantityWithUnits(double quantity, const std::string& units) {
    return units.empty() ? FloatToStr(quantity) : FloatToStr(quantity) + " " + units;
}
