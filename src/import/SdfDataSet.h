#pragma once
// TSdfDataSet: the reader of the delimited text files that the data import
// takes from other programs (the program keeps one, SdfDataSetTemporary).
// It reads forward only: Open reads the header, each Next the following
// record. It is not the table-file reader of the data folder, which is fixed
// to ";" and decodes the engine's escape pairs; this one reads what
// spreadsheets and other systems write.
//
// File format:
//   - lines end with CR LF, LF or CR; a UTF-8 byte-order mark at the start of
//     the file is skipped;
//   - line 1 names the columns; every later line is one record with exactly
//     as many fields as line 1 names; empty lines are skipped (they still
//     count in the line numbers);
//   - fields are separated by the one delimiter character (code 0: no
//     delimiter, every line is one field);
//   - a field whose first non-blank character is a double quote is quoted:
//     it runs to the next double quote that is not doubled, two double quotes
//     inside it stand for one, and the delimiter inside it is text; after the
//     closing quote only blanks may come before the delimiter or the end of
//     the line. Blanks around a quoted field are dropped. A record is one
//     line: a quote cannot span a line break;
//   - any other field is taken exactly as it stands up to the next delimiter
//     (a double quote inside it is text);
//   - every name and value is turned into UTF-8: valid UTF-8 stays as it is,
//     other bytes are read as the system's 8-bit code page, as the table
//     files' reader does.
//
// Errors are TSdfFormatError (an EMervaneError) whose message names the file
// and the line: "<file>, line <N>: <problem>". The problems, exactly:
//   "the file is empty; its first line must name the columns"
//   "the first line is empty; it must name the columns"
//   "the quote that opens field <F> is not closed on this line"
//   "text after the closing quote of field <F>"
//   "<n> fields where the first line names <m> columns"
// (F is the 1-based field position.) A malformed header does not fail Open:
// the reader then holds the columns read before the fault, and Next raises
// the header's error, so a caller can still list what was read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

class TSdfFormatError : public EMervaneError {
  public:
    TSdfFormatError(const std::string& fileName, int line, const std::string& problem);
    int Line() const { return line_; }

  private:
    int line_;
};

// "<file>, line <N>: <problem>": how every message about a place in a
// source file begins.
std::string SourceLineMessage(const std::string& fileName, int line, const std::string& problem);
// "<file>, line <N>, column \"<column>\": <problem>": about one value.
std::string SourceValueMessage(const std::string& fileName, int line, const std::string& column,
                               const std::string& problem);

class TSdfDataSet {
  public:
    TSdfDataSet() = default;
    TSdfDataSet(const TSdfDataSet&) = delete;
    TSdfDataSet& operator=(const TSdfDataSet&) = delete;

    // The delimiter; ";" until set. A double quote, CR or LF cannot separate
    // fields: setting one raises EMervaneError "The character <code> can not
    // be a delimiter" and keeps the old delimiter. Only while closed (an open
    // reader is closed first).
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char delimiter);

    // Reads the file and its first line. Raises EMervaneError "Could not read
    // file \"<file>\": <reason>" when the file does not exist or cannot be
    // read; the reader is then closed. A malformed first line does not raise
    // here (see above).
    void Open(const std::string& fileName);
    // Open on contents already read (the fuzz target reads no file).
    void OpenContents(const std::string& fileName, std::string contents);
    // Drops the file's contents. Closing a closed reader does nothing.
    void Close();
    bool Active() const { return active_; }
    // The file of the last Open, also after a failed one.
    const std::string& FileName() const { return fileName_; }

    // The column names of the first line.
    const std::vector<std::string>& FieldNames() const { return names_; }
    int FieldCount() const { return static_cast<int>(names_.size()); }
    // Position of the first column whose name equals the text regardless of
    // ASCII letter case, or -1.
    int FieldIndex(std::string_view name) const;
    // The first line's error, or empty when it was read whole.
    const std::string& HeaderError() const { return headerError_; }

    // Moves to the next record; false at the end of the file (the reader
    // stays open). Raises TSdfFormatError for a malformed record or header;
    // the reader then stays on that line and every further call raises again.
    bool Next();
    // Field of the current record (0 <= column < FieldCount()).
    const std::string& Value(int column) const { return values_.at(column); }
    // 1-based line of the current record (1 before the first Next).
    int LineNumber() const { return lineNumber_; }

  private:
    bool NextLine(std::string_view& line);
    void ParseLine(std::string_view line, std::vector<std::string>& fields);
    [[noreturn]] void Fail(const std::string& problem);

    char delimiter_ = ';';
    bool active_ = false;
    std::string fileName_;
    std::string contents_;
    size_t position_ = 0;
    int lineNumber_ = 0;
    std::vector<std::string> names_;
    std::string headerError_;
    // The format error that stopped the reader; Next raises it again.
    std::optional<TSdfFormatError> pendingError_;
    std::vector<std::string> values_;
};

// The program's reader of outside files, shared by the import page's commands
// and the import run.
TSdfDataSet& SdfDataSetTemporary();
