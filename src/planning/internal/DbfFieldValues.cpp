#include "planning/internal/DbfFieldValues.h"

namespace planning_internal {

TDbfValue DbfValueOf(const TField& field) {
    if (field.IsNull()) return TDbfValue::Null();
    switch (field.DataType()) {
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            return TDbfValue::OfInteger(field.AsInteger());
        case TFieldType::Float:
            return TDbfValue::OfFloat(field.AsFloat());
        case TFieldType::Boolean:
            return TDbfValue::OfBoolean(field.AsBoolean());
        case TFieldType::DateTime:
            return TDbfValue::OfDateTime(field.Value().ToDouble());
        default:
            return TDbfValue::OfText(field.AsString());
    }
}

void SetFieldFromDbf(TField& field, const TDbfValue& value) {
    switch (value.Kind) {
        case TDbfValue::TKind::Null:
            field.Clear();
            return;
        case TDbfValue::TKind::Text:
            field.SetAsString(value.Text);
            return;
        case TDbfValue::TKind::Integer:
            field.SetValue(TVariant(static_cast<long long>(value.Integer)));
            return;
        case TDbfValue::TKind::Boolean:
            field.SetAsBoolean(value.Boolean);
            return;
        case TDbfValue::TKind::Float:
        case TDbfValue::TKind::DateTime:
            field.SetValue(TVariant(value.Number));
            return;
    }
}

TFieldType FieldTypeForDbf(TDbfFieldType type) {
    switch (type) {
        case TDbfFieldType::Character:
            return TFieldType::String;
        case TDbfFieldType::Integer:
        case TDbfFieldType::AutoInc:
            return TFieldType::Integer;
        case TDbfFieldType::Logical:
            return TFieldType::Boolean;
        case TDbfFieldType::Date:
        case TDbfFieldType::TimeStamp:
            return TFieldType::DateTime;
        default:
            return TFieldType::Float;
    }
}

}  // namespace planning_internal
