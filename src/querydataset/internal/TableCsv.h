#pragma once
// The CSV table file of a query dataset: its writer and its reader.
//
// File format:
//   - one line per row; lines are written ended by CR LF and read ended by
//     CR LF, LF or CR; UTF-8 without byte-order mark (a mark is skipped);
//   - line 1: the field names in field order joined by ";", not quoted (a
//     reader removes double quotes around a name);
//   - every other line: one record, one value per field joined by ";".
//   - values: text fields always in double quotes ("" when empty or null);
//     Integer/AutoInc as decimal digits, empty when null; Float in the
//     general format with the program's decimal separator, empty when null;
//     Boolean "True"/"False" (null is written "False"); DateTime
//     "yyyy-mm-dd hh:mm:ss", empty when null.
//   - inside a quoted text the characters that would break the line or the
//     quotes are written as the engine's escape pairs: backslash "\\",
//     CR "\n", LF "\l", TAB "\t", code 0 "\0", double quote "\"". A text
//     without such characters is written exactly as it is.
// Reading a record line: blanks and control characters before a value are
// skipped. A value that starts with a double quote runs to the next double
// quote followed by ";" or the end of the line; inside it a backslash takes
// the next character with it (decoding the pairs above, any other pair kept
// as it stands) and two double quotes stand for one. Any other value runs to
// the next ";", its escape pairs are decoded and trailing spaces removed. A
// short line leaves the remaining values empty, an empty line is a record of
// empty values, values beyond the header's columns are ignored. A file with
// no line reads as one column "Line" and no records.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/Field.h"
#include "recordbuffer/Variant.h"

namespace querydataset_internal {

// The lines of a file's text (byte-order mark skipped).
std::vector<std::string_view> SplitFileLines(std::string_view contents);

// Header line to column names.
std::vector<std::string> ParseHeaderLine(std::string_view line);

// One record line to its values (exactly as many as the line holds). When
// unclosed is given, it receives the 1-based position of the first value
// that opens with a double quote and runs to the end of the line without a
// closing one (read as the rest of the line), or 0.
void ParseRecordLine(std::string_view line, std::vector<std::string>& values,
                     size_t* unclosed = nullptr);

// The same reading into flat storage: each value's bytes are appended to
// bytes and its end offset there to ends. Returns the number of values the
// line holds.
size_t ParseRecordLineInto(std::string_view line, std::string& bytes, std::vector<size_t>& ends,
                           size_t* unclosed = nullptr);

// A whole file read into memory (tests and the fuzz target; LoadTable
// streams the same steps).
struct TCsvTable {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;  // each exactly Columns.size() values
    size_t LongestLine = 0;                      // bytes; 250 for an empty file
};
TCsvTable ParseCsvTable(std::string_view contents);

// The escape pairs of a text, and their decoding.
std::string EscapeText(std::string_view text);
std::string UnescapeText(std::string_view text);

// Whether values of the field type are written in double quotes (the
// texts); the others are written without quotes, in digits, signs, the
// decimal separator, letters, blanks and ":" only.
bool IsQuotedCsvType(TFieldType type);

// A value in its file form for a field of the given type.
std::string FormatCsvValue(const TVariant& value, TFieldType type);

// The text of record lines, written value by value. Room is made ahead of
// each value, so its characters go in with plain stores instead of one
// checked append each (a save writes millions of values).
class TCsvLineWriter {
  public:
    // Appends FormatCsvValue(value, type) with decimalSeparator as the
    // program's one, and returns it (valid until the next append).
    std::string_view AppendValue(const TVariant& value, TFieldType type, char decimalSeparator);
    void Append(char character) {
        *Room(1) = character;
        ++size_;
    }
    void Append(std::string_view text);
    std::string_view Text() const { return {text_.get(), size_}; }
    size_t Size() const { return size_; }
    void Clear() { size_ = 0; }

  private:
    // Where the next more bytes go (text_ grows when it lacks them).
    char* Room(size_t more) {
        if (room_ - size_ < more) Grow(more);
        return text_.get() + size_;
    }
    void Grow(size_t more);
    // Counts the bytes from start to end, just written at the end, and
    // returns them.
    std::string_view Written(const char* start, const char* end);

    // room_ bytes, of which the first size_ are written; the rest are left
    // uninitialised (a save's buffer grows to megabytes).
    std::unique_ptr<char[]> text_;
    size_t room_ = 0;
    size_t size_ = 0;
};

// DateTime values (days since 1899-12-30) and their file text.
std::string FormatDateTime(double days);
bool ParseDateTime(std::string_view text, double& days);

}  // namespace querydataset_internal
