#pragma once
// Tables of the engine: cells, records, tables and the table file reader and
// writer. Every cell holds text.

#include <cstdint>
#include <string>
#include <vector>

#include "sql/internal/qelSQLToken.h"
#include "sql/qelCellText.h"
#include "sql/qelRecordCells.h"

class TqelRecord {
  public:
    TqelRecordCells Fields;
    bool Marked = false;    // scratch flag of grouping and HAVING
    int32_t GroupRows = 0;  // rows merged into this group row

    int FieldCount() const { return static_cast<int>(Fields.size()); }
    // The cell at 0-based position index. Raises EMervaneError
    // "fieldcount:" + number of cells when there is no such cell.
    TqelSQLRecordField& Field(int index);
    const TqelSQLRecordField& Field(int index) const;
    void AddField(std::string_view text);
    bool DeleteField(int index);
    // One line of the table file: each cell in its file form, joined by ";"
    // (a lone empty cell is written "").
    std::string AsText() const;
};

class TqelRecordSet {
  public:
    std::string Name;
    std::vector<std::string> FieldNames;
    std::vector<TTokenOperator> AggregateKinds;
    // Long texts that cells of this table borrow (qelCellText.h), and the
    // room of its records' cells (qelRecordCells.h): read from its file, or
    // made by the statement that built the table; kept until the table is
    // cleared or freed. Declared before Records, so freed after them.
    TqelTextBlocks Texts;
    std::vector<TqelRecord> Records;
    bool Persistent = false;
    bool Modified = false;
    int32_t Cursor = 0;
    std::string Alias;
    bool IsVariable = false;

    TqelRecordSet() = default;
    TqelRecordSet(const TqelRecordSet&) = default;
    TqelRecordSet(TqelRecordSet&&) = default;
    // No assignment: it would free the blocks before the records that use
    // them.
    TqelRecordSet& operator=(const TqelRecordSet&) = delete;
    TqelRecordSet& operator=(TqelRecordSet&&) = delete;

    int FieldCount() const { return static_cast<int>(FieldNames.size()); }
    int RecordCount() const { return static_cast<int>(Records.size()); }
    // 0-based; nullptr when index is outside the records.
    TqelRecord* Record(int index) {
        return index < 0 || index >= RecordCount() ? nullptr : &Records[static_cast<size_t>(index)];
    }
    const TqelRecord* Record(int index) const {
        return index < 0 || index >= RecordCount() ? nullptr : &Records[static_cast<size_t>(index)];
    }
    // First field whose name equals name ignoring letter case, or -1.
    int IndexOfField(std::string_view name) const;

    bool AddField(const std::string& name, const std::string& defaultValue = std::string());
    bool DeleteField(const std::string& name);
    bool DeleteField(int index);
    // Appends a record with one empty cell per field; returns its index.
    int AddRecord();
    void DeleteRecord(int index);
    // Removes every record whose Marked flag is set, keeping the order.
    void DeleteMarkedRecords();
    void Clear();

    std::string FieldList() const;
    std::string QualifiedFieldList() const;
    std::string QualifiedFieldList(const std::string& qualifier) const;

    // Appends to record (a record of this table) the cell that the file
    // reader gives for piece standing as one value of a record line, that
    // is followed by ";" or the line end: a piece without quotes, backslash,
    // ";" or line end is the cell as it is; a piece in double quotes holding
    // no double quote, line end or lone backslash inside is the text between
    // the quotes with its escape pairs decoded. False (record unchanged) for
    // any other piece. A record line holding a single empty piece is a
    // record without cells: the caller leaves that one out.
    bool AddCellOfPiece(TqelRecord& record, std::string_view piece);
    // Appends to record (a record of this table) a cell holding text, kept
    // as the file reader keeps it: in the cell when it fits, else in Texts.
    void AddReadCell(TqelRecord& record, std::string_view text) {
        record.Fields.emplace_back().value.Borrow(text.size() <= 15 ? text : Texts.Keep(text));
    }

    // Reads the table file. False (table unchanged) when there is no file;
    // false (table emptied) when the file has no line. Raises EMervaneError
    // when the file exists but cannot be read.
    bool LoadFromFile(const std::string& path);
    void LoadFromText(std::string_view contents);
    // Writes the table file atomically (CR LF line ends). Raises on failure.
    void SaveToFile(const std::string& path) const;
    // The file contents with the given line end.
    std::string SaveToText(const char* lineEnd) const;
};
