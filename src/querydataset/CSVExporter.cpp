/*
 * Builds the whole export text in memory and only then hands it to ReplaceFileAtomically, so a
 * failure while reading values leaves the file untouched. The text is a header of field names,
 * then one CR LF line per visible record. AppendValue picks the form of each value from the
 * field's declared type, not from the value's own kind.
 */
#include "querydataset/CSVExporter.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NumberText.h"
#include "querydataset/internal/TableCsv.h"
#include "recordbuffer/DataSet.h"

namespace {

// A spreadsheet reads a quoted text back exactly when every double quote
// inside it is doubled.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char ch : text) {
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
    }
    out.push_back('"');
}

// Field names are quoted only when this finds a reason; values of text type are always quoted by
// AppendValue.
bool NeedsQuotes(std::string_view text, char delimiter) {
    for (const char ch : text) {
        if (ch == delimiter || ch == '"' || ch == '\r' || ch == '\n') return true;
    }
    return false;
}

void AppendValue(std::string& out, const TVariant& value, TFieldType type,
                 const TCSVExportFormat& format) {
    switch (type) {
        case TFieldType::String:
        case TFieldType::FixedChar:
        case TFieldType::Unknown:
            // Text types are quoted even when null, so a null and an empty text both export as "",
            // and Unknown is treated as text.
            AppendQuoted(out, value.IsNull() ? std::string() : value.ToString());
            return;
        default:
            break;
    }
    // From here on a null leaves the cell empty, giving two delimiters in a row.
    if (value.IsNull()) return;
    switch (type) {
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            // A non-integer variant in an integer field goes through double and is truncated
            // toward zero, so 7.9 gives 7.
            out += value.Kind() == TVariant::TKind::Integer
                       ? IntToStr(value.Integer())
                       : IntToStr(static_cast<int64_t>(value.ToDouble()));
            return;
        case TFieldType::Float:
            out += FloatToStr(value.ToDouble(), format.DecimalSeparator);
            return;
        case TFieldType::Boolean:
            // Any nonzero value, such as -1 or 2, counts as True.
            out += value.ToDouble() != 0 ? "True" : "False";
            return;
        case TFieldType::DateTime:
            out += querydataset_internal::FormatDateTime(value.ToDouble());
            return;
        // Any other type leaves the cell empty.
        default:
            return;
    }
}

}  // namespace

std::optional<char> ParseExportDecimalSeparator(std::string_view text) {
    if (text == ",") return ',';
    if (text == ".") return '.';
    return std::nullopt;
}

std::optional<char> ParseExportFieldDelimiter(std::string_view text) {
    if (text == ";") return ';';
    if (text == ",") return ',';
    return std::nullopt;
}

std::string ExportDatasetToCsvText(TDataSet& dataset, const TCSVExportFormat& format) {
    if (!dataset.Active()) {
        throw EMervaneError("Operation cannot be performed on an inactive dataset");
    }
    // Runs before any text is built, so errors from a pending insert or edit are raised first.
    dataset.CheckBrowseMode();
    const int fieldCount = dataset.FieldCount();
    std::string out;
    for (int index = 0; index < fieldCount; ++index) {
        if (index > 0) out.push_back(format.FieldDelimiter);
        const std::string& name = dataset.Fields(index).FieldName();
        if (NeedsQuotes(name, format.FieldDelimiter))
            AppendQuoted(out, name);
        else
            out += name;
    }
    out += "\r\n";
    const int rows = dataset.VisibleRecordCount();
    for (int row = 0; row < rows; ++row) {
        for (int index = 0; index < fieldCount; ++index) {
            if (index > 0) out.push_back(format.FieldDelimiter);
            // Reads by visible row index instead of moving the cursor, so the current record stays
            // current.
            AppendValue(out, dataset.ReadVisibleField(row, index), dataset.Fields(index).DataType(),
                        format);
        }
        out += "\r\n";
    }
    return out;
}

void TCSVExporter::Execute() {
    if (Dataset == nullptr) throw EMervaneError("No dataset is given to export.");
    if (FileName.empty()) throw EMervaneError("No file name is given for the export.");
    // If building the text raises, the file is never touched.
    ReplaceFileAtomically(FileName, ExportDatasetToCsvText(*Dataset, FormatSettings));
}
