#pragma once
// Helpers of the import procedures: the data folder and the opening of a
// variant's source table.

#include <string>

class TField;
class TSdfDataSet;

namespace import_internal {

// The data folder of the program's connection, ending with a separator.
std::string DataFolder();

// The one character of a SourceTableDelimiter value; code 0 when it is empty.
char DelimiterOfText(const std::string& text);

// Opens the reader on folder + table with the delimiter, and when that
// fails, on the data folder + folder + table (a folder given relative to the
// data folder). Raises the error of the second attempt when neither opens.
void OpenSourceTable(TSdfDataSet& reader, char delimiter, const std::string& folder,
                     const std::string& table);

}  // namespace import_internal
