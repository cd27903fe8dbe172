#include "sql/qelSQLValue.h"

#include "platform/NumberText.h"

TqelSQLValue TqelSQLValue::MakeText(std::string text) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Text;
    value.Text = std::move(text);
    return value;
}

TqelSQLValue TqelSQLValue::MakeTextRef(const std::string* text) {
    TqelSQLValue value;
    value.Kind = TqelValueKind::Text;
    value.Ref = text;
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
    case TqelValueKind::Empty: return std::string();
    case TqelValueKind::Text: return value.TextValue();
    case TqelValueKind::Number: return FloatToStr(value.NumValue);
    case TqelValueKind::Integer: return IntToStr(value.IntValue);
    case TqelValueKind::Boolean: return value.BoolValue ? "True" : "False";
    }
    return std::string();
}

TqelSQLValue OwnedValue(const TqelSQLValue& value) {
    if (value.Ref == nullptr) return value;
    TqelSQLValue owned = value;
    owned.Text = *value.Ref;
    owned.Ref = nullptr;
    return owned;
}
