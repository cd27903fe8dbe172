/*
 * Converts single values between dataset fields and dBase table fields in both directions, and
 * sizes Character fields for a dataset. DbfValueOf maps a field by its data type. The first
 * StoreInDbfField overload feeds that value to the second, which logs an over-long text before
 * writing. SetFieldFromDbf and FieldTypeForDbf cover reading a table back. CharacterWidths scans
 * every visible record, reading a record buffer's stored values in place when the dataset is one.
 */
#include "planning/internal/DbfFieldValues.h"

#include <algorithm>

#include "dbf/Dbf.h"
#include "platform/Logs.h"
#include "recordbuffer/DataSet.h"
#include "recordbuffer/NimbBufDataset.h"

namespace planning_internal {

// Null is tested before the type, so a null of any type stays null; String, FixedChar and any
// other unlisted type go through AsString.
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
            // The date-time goes over as its numeric value, not as formatted text.
            return TDbfValue::OfDateTime(field.Value().ToDouble());
        default:
            return TDbfValue::OfText(field.AsString());
    }
}

namespace {

std::string RecordName(const TField& field, const TField* identifier) {
    // Names the record in the warning, e.g. "Id=42" with an identifier field, else "number 7" from
    // the record number.
    if (identifier != nullptr) return identifier->FieldName() + "=" + identifier->AsString();
    return "number " + std::to_string(field.DataSet()->RecNo());
}

// The length of a field's text: its stored text, or the text of another
// stored value (null reads as "").
size_t TextLength(const TVariant& value) {
    return value.IsText() ? value.Text().size() : value.ToString().size();
}

}  // namespace

std::vector<int> CharacterWidths(TDataSet& dataset) {
    // A text field with its position in a row's stored values.
    struct TText {
        int Index;
        int Cell;
    };
    std::vector<int> widths(static_cast<size_t>(dataset.FieldCount()), 0);
    std::vector<TText> texts;
    for (int index = 0; index < dataset.FieldCount(); ++index) {
        const TField& field = dataset.Fields(index);
        if (!IsTextFieldType(field.DataType())) continue;
        // A field of size 0 starts at the maximum, which the row loop then skips.
        widths[index] = field.Size() > 0 ? field.Size() : kDbfMaxCharacterSize;
        texts.push_back({index, field.FieldDefIndex()});
    }
    // A record buffer lends its stored values; other datasets copy them.
    const auto* buffer = dynamic_cast<const TNimbCustomBufDataset*>(&dataset);
    // With no text fields, no row is read at all.
    const int rows = texts.empty() ? 0 : dataset.VisibleRecordCount();
    static const TVariant null;
    for (int row = 0; row < rows; ++row) {
        const TVariant* cells = buffer != nullptr ? buffer->VisibleRowCells(row) : nullptr;
        for (const TText& text : texts) {
            int& width = widths[text.Index];
            // A width already at the maximum cannot grow, so that field's remaining rows are not
            // read.
            if (width >= kDbfMaxCharacterSize) continue;
            size_t length = 0;
            if (buffer == nullptr) {
                length = TextLength(dataset.ReadVisibleField(row, text.Index));
            } else {
                // A missing row or a field without a stored cell (Cell < 0) counts as null, length
                // 0.
                length = TextLength(cells != nullptr && text.Cell >= 0 ? cells[text.Cell] : null);
            }
            width = std::max(width, static_cast<int>(length));
        }
    }
    // Clamps lengths past the maximum: a field of size 10 whose longest text is 25 bytes ends at
    // 25, and one whose longest text exceeds the maximum ends at the maximum.
    for (int& width : widths) width = std::min(width, kDbfMaxCharacterSize);
    return widths;
}

void StoreInDbfField(const TField& field, TDbfField& stored, const TField* identifier) {
    const TDbfValue value = DbfValueOf(field);
    StoreInDbfField(field, value, stored, identifier);
}

void StoreInDbfField(const TField& field, const TDbfValueRef& value, TDbfField& stored,
                     const TField* identifier) {
    // Only Character table fields warn, and the comparison is in bytes; the write itself is left
    // to SetValue.
    if (value.Kind == TDbfValueKind::Text &&
        value.Text.size() > static_cast<size_t>(stored.Size()) &&
        stored.DataType() == TDbfFieldType::Character) {
        const size_t size = static_cast<size_t>(stored.Size());
        AppendToBackupLog("Warning: the text of the field " + field.FieldName() +
                          " of the dataset " + field.DataSet()->Name() + ", record " +
                          RecordName(field, identifier) + ", has " +
                          std::to_string(value.Text.size()) + " bytes, more than the " +
                          std::to_string(size) + " bytes of the dBase field " + stored.FieldName() +
                          "; only its first " + std::to_string(size) + " bytes are written.");
    }
    stored.SetValue(value);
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
            // The 32-bit table integer is widened to long long for the variant.
            field.SetValue(TVariant(static_cast<long long>(value.Integer)));
            return;
        case TDbfValue::TKind::Boolean:
            field.SetAsBoolean(value.Boolean);
            return;
        case TDbfValue::TKind::Float:
        // Float and DateTime both carry their value in Number.
        case TDbfValue::TKind::DateTime:
            field.SetValue(TVariant(value.Number));
            return;
    }
}

// Unlisted table types, including the numeric ones, map to Float.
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
