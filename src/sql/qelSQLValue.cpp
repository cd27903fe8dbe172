#include "sql/internal/qelSQLValue.h"

#include <charconv>
#include <cmath>

#include "platform/NumberText.h"

// Whole numbers below 1e15 are their digits. Other numbers in the fixed range
// whose shortest round-trip form has at most 15 significant digits: that form
// is also the value rounded to 15 digits (the spacing of 15-digit decimals is
// far wider than a double's precision), so it is the general form's text.
// Everything else goes through the general formatter.
void AppendSQLNumberText(std::string& out, double value) {
    const double magnitude = std::fabs(value);
    if (value == std::trunc(value) && magnitude < 1e15) {
        char buffer[24];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
        out.append(buffer, end);
        return;
    }
    if (std::isfinite(value) && magnitude >= 1e-5 && magnitude < 1e15) {
        char buffer[64];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (result.ec == std::errc()) {
            int significant = 0;
            bool started = false;
            for (const char* cursor = buffer; cursor != result.ptr; ++cursor) {
                if (*cursor < '0' || *cursor > '9') continue;
                started = started || *cursor != '0';
                if (started) ++significant;
            }
            if (significant <= 15) {
                const char separator = ProgramNumberFormat().DecimalSeparator;
                if (separator != '.') {
                    for (char* cursor = buffer; cursor != result.ptr; ++cursor) {
                        if (*cursor == '.') *cursor = separator;
                    }
                }
                out.append(buffer, result.ptr);
                return;
            }
        }
    }
    AppendFloatToStr(out, value, ProgramNumberFormat().DecimalSeparator);
}

// A text of this form with at most 15 significant digits reads as the double
// nearest to it, and no other decimal of at most 15 digits reads as the same
// double (doubles keep 15 decimal digits), so that double's shortest
// round-trip digits are the text's own: the whole number is written as its
// digits, the fraction through the fixed form above, both as the text was.
bool IsSQLNumberTextForm(std::string_view text, char decimalSeparator) {
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (isDigit(decimalSeparator)) return false;
    size_t position = !text.empty() && text.front() == '-' ? 1 : 0;
    const size_t wholeStart = position;
    while (position < text.size() && isDigit(text[position])) ++position;
    const size_t wholeDigits = position - wholeStart;
    if (wholeDigits == 0 || wholeDigits > 15) return false;
    const bool zeroWhole = text[wholeStart] == '0';
    if (zeroWhole && wholeDigits > 1) return false;  // leading zeros are dropped
    if (position == text.size()) return !(zeroWhole && wholeStart == 1);  // "-0" is written "0"
    if (text[position] != decimalSeparator) return false;
    const size_t fractionStart = ++position;
    while (position < text.size() && isDigit(text[position])) ++position;
    const size_t fractionDigits = position - fractionStart;
    if (position != text.size() || fractionDigits == 0 || text.back() == '0') return false;
    if (!zeroWhole) return wholeDigits + fractionDigits <= 15;
    // 0.000d is the smallest magnitude taken: smaller ones may be written
    // in another form.
    size_t zeros = 0;
    while (text[fractionStart + zeros] == '0') ++zeros;
    return zeros <= 3 && fractionDigits - zeros <= 15;
}

std::string SQLNumberToText(double value) {
    std::string text;
    AppendSQLNumberText(text, value);
    return text;
}

TqelSQLValue TqelScratchTexts::Keep(std::string text) {
    if (used_ == texts_.size()) texts_.emplace_back();
    std::string& kept = texts_[used_++];
    kept = std::move(text);
    return TqelSQLValue::MakeText(kept);
}

void AppendSQLValueText(std::string& out, const TqelSQLValue& value) {
    switch (value.Kind) {
        case TqelValueKind::Empty:
            return;
        case TqelValueKind::Text:
            out.append(value.Text);
            return;
        case TqelValueKind::Number:
            AppendSQLNumberText(out, value.NumValue);
            return;
        case TqelValueKind::Integer: {
            char buffer[16];
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.IntValue).ptr);
            return;
        }
        case TqelValueKind::Boolean:
            out.append(value.BoolValue ? "True" : "False");
            return;
    }
}

std::string SQLValueToText(const TqelSQLValue& value) {
    std::string text;
    AppendSQLValueText(text, value);
    return text;
}
