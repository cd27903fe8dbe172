/*
 * Writes dataset values in the table-file form and prints a dataset's visible rows as lines of
 * ";"-separated values.
 */
#include "cli/CliTables.h"

#include <ostream>
#include <string>

#include "platform/EscapePairs.h"
#include "recordbuffer/DataSet.h"

std::string TableFileValue(const TVariant& value, TFieldType type) {
    // Texts go in double quotes with their special characters escaped by AppendWithEscapePairs, so
    // each text stays one quoted token on one line.
    if (IsTextFieldType(type)) {
        std::string text(1, '"');
        AppendWithEscapePairs(text, value.ToString());
        text.push_back('"');
        return text;
    }
    // A null value, or a variant of another kind, prints False, so the column holds only True or
    // False.
    if (type == TFieldType::Boolean) {
        return !value.IsNull() && value.Kind() == TVariant::TKind::Boolean && value.Boolean()
                   ? "True"
                   : "False";
    }
    return value.ToString();
}

void PrintTable(std::ostream& out, const TDataSet& dataset) {
    for (int field = 0; field < dataset.FieldCount(); ++field) {
        if (field > 0) out << ';';
        out << dataset.Fields(field).FieldName();
    }
    out << '\n';
    const int rows = dataset.VisibleRecordCount();
    for (int row = 0; row < rows; ++row) {
        for (int field = 0; field < dataset.FieldCount(); ++field) {
            if (field > 0) out << ';';
            out << TableFileValue(dataset.ReadVisibleField(row, field),
                                  dataset.Fields(field).DataType());
        }
        out << '\n';
    }
}
