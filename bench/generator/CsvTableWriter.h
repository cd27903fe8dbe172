#pragma once
// Writes one planning table in the CSV table format of the dataset library:
//
//   - a header line of the dataset's field names in field order, separated by
//     ";", not quoted;
//   - one line per record with exactly one value per field, one ";" between
//     values and none after the last; every line ends with CR LF;
//   - String and FixedChar values always in double quotes (also when empty or
//     null); Integer and AutoInc as decimal digits; Float in the general
//     format with at most 15 significant digits and "." as decimal separator;
//     Boolean as True or False (a null Boolean is written False); any other
//     null as an empty value.
//
// The writer is for generated data: a text holding a double quote, ";", a
// backslash, a tab, a line break or a NUL, or longer than its field, is a
// programming error of the caller and raises EMervaneError, as does a value of
// the wrong type or an unknown field name. AutoInc fields left unset are
// numbered 1, 2, 3, ... in record order, as a load would number them. A
// FixedChar value must have exactly the field's size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "planning/PlanningSchema.h"

class TCsvTableWriter {
  public:
    // The dataset must have a table name and at least one field.
    explicit TCsvTableWriter(const TDatasetSchema& dataset);

    // Starts a record whose fields are all null.
    void BeginRecord();
    void SetText(std::string_view field, std::string_view value);
    void SetInteger(std::string_view field, int64_t value);
    void SetFloat(std::string_view field, double value);
    void SetBoolean(std::string_view field, bool value);
    // Appends the record's line.
    void EndRecord();

    size_t RecordCount() const { return recordCount_; }
    // The whole file as written so far.
    const std::string& Contents() const { return contents_; }
    // Replaces folder/TableName.csv atomically with the contents.
    void SaveToFolder(const std::string& folder) const;

  private:
    size_t FieldIndex(std::string_view field, TSchemaFieldType expected) const;
    size_t FieldIndex(std::string_view field, TSchemaFieldType first,
                      TSchemaFieldType second) const;

    const TDatasetSchema& dataset_;
    std::string contents_;
    std::vector<std::string> cells_;
    std::vector<bool> isSet_;
    size_t recordCount_ = 0;
    bool inRecord_ = false;
};
