/*
 * Builds a whole table file in memory. The constructor writes the header line, and each record
 * then runs BeginRecord, any of the typed setters and EndRecord, which appends the record's line.
 * SaveToFolder writes what has been collected. cells_ and isSet_ run parallel to the dataset's
 * fields and hold the open record, while FieldIndex ties every setter to a field of the right type
 * during a record.
 */
#include "CsvTableWriter.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NumberText.h"

namespace {

bool IsText(TSchemaFieldType type) {
    return type == TSchemaFieldType::String || type == TSchemaFieldType::FixedChar;
}

size_t Utf8Length(std::string_view text) {
    size_t length = 0;
    for (const char c : text) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). So "é", two bytes,
        // counts as one character, the unit in which a field's size is given.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
    }
    return length;
}

}  // namespace

// dataset_ is held by reference, so the schema must outlive the writer.
TCsvTableWriter::TCsvTableWriter(const TDatasetSchema& dataset) : dataset_(dataset) {
    if (dataset.TableName.empty() || dataset.Fields.empty()) {
        throw EMervaneError("Dataset " + dataset.Name + " has no table to write");
    }
    for (size_t i = 0; i < dataset.Fields.size(); ++i) {
        if (i > 0) contents_ += ';';
        contents_ += dataset.Fields[i].Name;
    }
    contents_ += "\r\n";
    cells_.resize(dataset.Fields.size());
    isSet_.resize(dataset.Fields.size());
}

size_t TCsvTableWriter::FieldIndex(std::string_view field, TSchemaFieldType expected) const {
    return FieldIndex(field, expected, expected);
}

size_t TCsvTableWriter::FieldIndex(std::string_view field, TSchemaFieldType first,
                                   TSchemaFieldType second) const {
    // Setting a value before BeginRecord or after EndRecord throws; the first field of that name
    // decides.
    if (!inRecord_) throw EMervaneError("Value set outside a record of " + dataset_.Name);
    for (size_t i = 0; i < dataset_.Fields.size(); ++i) {
        const TFieldSchema& schema = dataset_.Fields[i];
        if (schema.Name != field) continue;
        if (schema.Type != first && schema.Type != second) {
            throw EMervaneError("Field " + dataset_.Name + "." + schema.Name + " is of type " +
                                SchemaFieldTypeName(schema.Type));
        }
        return i;
    }
    throw EMervaneError("Dataset " + dataset_.Name + " has no field " + std::string(field));
}

void TCsvTableWriter::BeginRecord() {
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].clear();
        isSet_[i] = false;
    }
    inRecord_ = true;
}

void TCsvTableWriter::SetText(std::string_view field, std::string_view value) {
    const size_t index = FieldIndex(field, TSchemaFieldType::String, TSchemaFieldType::FixedChar);
    // The explicit length 7 keeps the NUL in the set; a plain literal would end before it.
    if (value.find_first_of(std::string_view("\"\\;\r\n\t\0", 7)) != std::string_view::npos) {
        throw EMervaneError(
            "Generated text for " + std::string(field) +
            " holds a character the plain format cannot carry: " + std::string(value));
    }
    const TFieldSchema& schema = dataset_.Fields[index];
    const size_t length = Utf8Length(value);
    // For a FixedChar field of size 1, "" and ".," are refused and "," is taken.
    if (length > static_cast<size_t>(schema.Size) || (schema.Type == TSchemaFieldType::FixedChar &&
                                                      length != static_cast<size_t>(schema.Size))) {
        throw EMervaneError("Generated text for " + std::string(field) + " does not fit its " +
                            std::to_string(schema.Size) + " characters: " + std::string(value));
    }
    cells_[index] = value;
    isSet_[index] = true;
}

void TCsvTableWriter::SetInteger(std::string_view field, int64_t value) {
    const size_t index = FieldIndex(field, TSchemaFieldType::Integer, TSchemaFieldType::AutoInc);
    cells_[index] = IntToStr(value);
    isSet_[index] = true;
}

void TCsvTableWriter::SetFloat(std::string_view field, double value) {
    const size_t index = FieldIndex(field, TSchemaFieldType::Float);
    cells_[index] = FloatToStr(value, '.');
    isSet_[index] = true;
}

void TCsvTableWriter::SetBoolean(std::string_view field, bool value) {
    const size_t index = FieldIndex(field, TSchemaFieldType::Boolean);
    cells_[index] = value ? "True" : "False";
    isSet_[index] = true;
}

void TCsvTableWriter::EndRecord() {
    if (!inRecord_) throw EMervaneError("No record begun in " + dataset_.Name);
    // Counting before the line is written makes the first record's unset AutoInc field 1.
    ++recordCount_;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (i > 0) contents_ += ';';
        const TSchemaFieldType type = dataset_.Fields[i].Type;
        // Text is quoted even when unset, giving "". An unset Integer or Float leaves its value
        // empty between the separators.
        if (IsText(type)) {
            contents_ += '"';
            contents_ += cells_[i];
            contents_ += '"';
        } else if (isSet_[i]) {
            contents_ += cells_[i];
        } else if (type == TSchemaFieldType::AutoInc) {
            contents_ += IntToStr(static_cast<int64_t>(recordCount_));
        } else if (type == TSchemaFieldType::Boolean) {
            contents_ += "False";
        }
    }
    contents_ += "\r\n";
    // The cells keep their values until the next BeginRecord clears them.
    inRecord_ = false;
}

void TCsvTableWriter::SaveToFolder(const std::string& folder) const {
    ReplaceFileAtomically(JoinPath(folder, dataset_.TableName + ".csv"), contents_);
}
