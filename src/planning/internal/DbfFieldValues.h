#pragma once
// Values between the fields of a dataset and the fields of a dBase table.

#include "dbf/DbfTypes.h"
#include "recordbuffer/Field.h"

class TDbfField;

namespace planning_internal {

// The field's value in the form a table field takes: texts as texts,
// Integer and AutoInc as whole numbers, Float as a float, Boolean, DateTime
// as a date-time; null stays null.
TDbfValue DbfValueOf(const TField& field);

// Writes a table value into the dataset field (null clears it).
void SetFieldFromDbf(TField& field, const TDbfValue& value);

// The dataset field type that shows a table field: Character as String,
// Integer and AutoInc as Integer, numbers as Float, Logical as Boolean,
// dates and time stamps as DateTime.
TFieldType FieldTypeForDbf(TDbfFieldType type);

}  // namespace planning_internal
