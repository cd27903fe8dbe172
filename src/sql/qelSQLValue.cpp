#include "sql/internal/qelSQLValue.h"

#include <charconv>
#include <cmath>

#include "platform/NumberText.h"

namespace {}  // namespace

// Whole numbers below 1e15 are their digits. Other numbers in the fixed range
// whose shortest round-trip form has at most 15 significant digits: that form
// is also the value rounded to 15 digits (the spacing of 15-digit decimals is
// far wider than a double's precision), so it is the general form's text.
// Everything else goes through the general formatter.
std::string SQLNumberToText(double value) {
    const double magnitude = std::fabs(value);
    if (value == std::trunc(value) && magnitude < 1e15) {
        char buffer[24];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
        return std::string(buffer, end);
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
                std::string text(buffer, result.ptr);
                const char separator = ProgramNumberFormat().DecimalSeparator;
                if (separator != '.') {
                    for (char& ch : text) {
                        if (ch == '.') ch = separator;
                    }
                }
                return text;
            }
        }
    }
    return FloatToStr(value);
}

TqelSQLValue TqelSQLValue::MakeText(std::string text) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Text;
    value.Text = std::move(text);
    return value;
}

TqelSQLValue TqelSQLValue::MakeTextRef(std::string_view text) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Text;
    value.Ref = text;
    value.Borrowed = true;
    return value;
}

TqelSQLValue TqelSQLValue::MakeNumber(double number) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Number;
    value.NumValue = number;
    return value;
}

TqelSQLValue TqelSQLValue::MakeInteger(int32_t integer) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Integer;
    value.IntValue = integer;
    return value;
}

TqelSQLValue TqelSQLValue::MakeBoolean(bool boolean) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Boolean;
    value.BoolValue = boolean;
    return value;
}

std::string SQLValueToText(const TqelSQLValue& value) {
    switch (value.Kind) {
        case TqelValueKind::Empty:
            return std::string();
        case TqelValueKind::Text:
            return std::string(value.TextValue());
        case TqelValueKind::Number:
            return SQLNumberToText(value.NumValue);
        case TqelValueKind::Integer:
            return IntToStr(value.IntValue);
        case TqelValueKind::Boolean:
            return value.BoolValue ? "True" : "False";
    }
    return std::string();
}

TqelSQLValue OwnedValue(const TqelSQLValue& value) {
    if (!value.Borrowed) return value;
    TqelSQLValue owned = value;
    owned.Text = value.Ref;
    owned.Ref = std::string_view();
    owned.Borrowed = false;
    return owned;
}
