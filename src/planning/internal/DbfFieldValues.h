#pragma once
// Values between the fields of a dataset and the fields of a dBase table.

#include <vector>

#include "dbf/DbfTypes.h"
#include "recordbuffer/Field.h"

class TDbfField;

namespace planning_internal {

// The field's value in the form a table field takes: texts as texts,
// Integer and AutoInc as whole numbers, Float as a float, Boolean, DateTime
// as a date-time; null stays null.
TDbfValue DbfValueOf(const TField& field);

// DbfValueOf for the field's stored value (the current record's), without
// copying a text: the stored value of the field's own kind is referred to
// as it is; any other goes through DbfValueOf into converted, which the
// result then refers to. Valid while the record and converted are. Inline:
// a backup copies every value of every record through it.
inline TDbfValueRef DbfValueRefOf(const TField& field, const TVariant& stored,
                                  TDbfValue& converted) {
    using TStored = TVariant::TKind;
    using TKind = TDbfValueKind;
    TDbfValueRef value;
    if (stored.IsNull()) return value;
    switch (field.DataType()) {
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            if (stored.Kind() != TStored::Integer) break;
            // AsInteger keeps the low 32 bits of a stored whole number.
            value.Kind = TKind::Integer;
            value.Integer = static_cast<int32_t>(stored.Integer());
            return value;
        case TFieldType::Float:
        case TFieldType::DateTime:
            if (stored.Kind() != TStored::Float) break;
            value.Kind = field.DataType() == TFieldType::Float ? TKind::Float : TKind::DateTime;
            value.Number = stored.Float();
            return value;
        case TFieldType::Boolean:
            if (stored.Kind() != TStored::Boolean) break;
            value.Kind = TKind::Boolean;
            value.Boolean = stored.Boolean();
            return value;
        case TFieldType::String:
        case TFieldType::FixedChar:
            if (!stored.IsText()) break;
            value.Kind = TKind::Text;
            value.Text = stored.Text();
            return value;
        default:
            break;
    }
    converted = DbfValueOf(field);
    return converted;
}

// For every field of the dataset (by index) the width a Character field
// needs to hold its texts whole: the field's size (kDbfMaxCharacterSize
// when it has none) or its longest text over the records from the first,
// whichever is larger, at most kDbfMaxCharacterSize; 0 for fields that are
// not texts. Calculations store
// whole texts in fields of their designed size, so the longest text can
// exceed the size. The texts are read without moving the cursor.
std::vector<int> CharacterWidths(TDataSet& dataset);

// Writes the field's value into the table field (pending record). A text
// longer than the table field holds is written cut to it (whole UTF-8
// characters) and never silently: the backup/restore log gets "Warning:
// the text of the field <field> of the dataset <dataset>, record
// <identifier>=<value>, has <n> bytes, more than the <size> bytes of the
// dBase field <FIELD>; only its first <size> bytes are written."
// (identifier may be null: the record is then named by its record number).
void StoreInDbfField(const TField& field, TDbfField& stored, const TField* identifier);
// The same for the field's value already read (DbfValueRefOf).
void StoreInDbfField(const TField& field, const TDbfValueRef& value, TDbfField& stored,
                     const TField* identifier);

// Writes a table value into the dataset field (null clears it).
void SetFieldFromDbf(TField& field, const TDbfValue& value);

// The dataset field type that shows a table field: Character as String,
// Integer and AutoInc as Integer, numbers as Float, Logical as Boolean,
// dates and time stamps as DateTime.
TFieldType FieldTypeForDbf(TDbfFieldType type);

}  // namespace planning_internal
