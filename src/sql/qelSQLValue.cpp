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
