#pragma once
// TCSVExporter: writes one dataset to a delimited text file for a
// spreadsheet, the "Export" command of every grid and of mervane-cli.
//
// File format (unlike the table files of internal/TableCsv.h, it is meant to
// be read by other programs):
//   - UTF-8 without byte-order mark, every line ended by CR LF;
//   - line 1: the field names in field order joined by the delimiter; a name
//     is quoted only when it holds the delimiter, a double quote or a line
//     break;
//   - then one line per visible record of the dataset, from the first in its
//     current order to the last, one value per field joined by the
//     delimiter:
//       text fields: always in double quotes, a double quote inside doubled
//         (""), delimiters and line breaks kept as they are inside the
//         quotes; null gives "";
//       Integer/AutoInc: decimal digits; Float: the general format (at most
//         15 significant digits, no thousands separators) with the chosen
//         decimal separator; Boolean: True or False; DateTime:
//         YYYY-MM-DD HH:MM:SS; a null number, Boolean or DateTime is empty.
//
// The records are read without moving the dataset's cursor, so no scroll
// event, master/detail refresh or record rule runs and the record that was
// current stays current. A pending insert or edit is posted first (or
// dropped when unchanged), as moving to the first record would.
//
// The file is replaced atomically: a failure leaves any earlier file as it
// was.

#include <optional>
#include <string>
#include <string_view>

class TDataSet;

struct TCSVExportFormat {
    char DecimalSeparator = ',';
    char FieldDelimiter = ';';
};

// The texts the export dialog and mervane-cli accept: "," or "." for the
// decimal separator, ";" or "," for the delimiter; anything else gives
// nothing (the caller keeps its current setting).
std::optional<char> ParseExportDecimalSeparator(std::string_view text);
std::optional<char> ParseExportFieldDelimiter(std::string_view text);

// The whole file text of the dataset in the format above. Raises
// EMervaneError "Operation cannot be performed on an inactive dataset" for
// a closed dataset and the dataset's errors of posting a pending record.
std::string ExportDatasetToCsvText(TDataSet& dataset, const TCSVExportFormat& format);

class TCSVExporter {
  public:
    // The dataset is not owned.
    TDataSet* Dataset = nullptr;
    std::string FileName;
    TCSVExportFormat FormatSettings;

    // Writes the dataset to FileName. Raises EMervaneError on any failure
    // (no dataset, closed dataset, file not writable); the file is then
    // as it was before.
    void Execute();
};
