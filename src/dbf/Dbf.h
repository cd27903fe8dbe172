#pragma once
// TDbf: a dBase level 7 table (internal/DbfFormat.h has the file layout).
//
// Design properties (set while closed): the folder FilePath, the file name
// TableName, TableLevel (only 7 is supported), Exclusive, OpenMode, the field
// and index definitions used when the table is created, and the active index.
//
// Open reads the whole file into memory, checks every header field and
// keeps it there while open; nothing is read past the file's bytes, and a
// damaged or truncated file raises a message naming the file and the fault.
// With OpenMode omAutoCreate a missing file is first created from the field
// definitions. An existing file keeps its own fields: the definitions only
// describe new files. Exclusive use takes an advisory lock on the file that
// a second exclusive open (in this or another process) is refused by:
// "Table <path> is in use (opened for exclusive use)".
//
// Every write replaces the whole file atomically (platform
// ReplaceFileAtomically): a crash leaves the old table or the new one. The
// table is written by Flush, Pack, EmptyTable and CreateTable, by Close when
// it holds unwritten changes, and after every Post and Delete when
// WriteThrough is set. Close always closes; when its write fails it raises
// after closing, and the file keeps its old contents.
//
// Cursor: the visible records are the live (not deleted) records that the
// filter accepts, in the order of the active index (ties and no index: file
// order). First, Next, Prior, Last walk them; Eof/Bof as usual.
// Append and Edit start a pending record that Post stores and Cancel drops;
// Post of an appended record gives every AutoInc field the table's next
// number (kept in the field's descriptor; never below the largest stored
// value + 1, so a number is not handed out twice). Delete marks the current
// record deleted and moves to the next visible record (or the previous one
// at the end); Pack removes deleted records from the file. Indexes are kept
// in memory only: the file announces no production index, and
// RegenerateIndexes re-sorts the visible records.
//
// Messages (EMervaneError) besides the file's: "Table <name> is not open",
// "Table <name> is already open", "Table <name> is not in edit or append
// state", "Table <name> is empty", "Field not found : \"<name>\"",
// "Index <name> not found in table <name>", "Key violation: index <name> of
// table <name> already holds <value>", "Only table level 7 is supported".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbfTypes.h"

class TDbf;
namespace dbf_internal {
struct TDbfFieldLayout;
class TDbfFilter;
}  // namespace dbf_internal

enum class TDbfOpenMode { omNormal, omAutoCreate };
enum class TDbfState { Inactive, Browse, Edit, Append };
enum class TDbfAlignment { Left, Right, Center };

// A field of an open table: typed access to the active record (the current
// record while browsing, the pending record while editing or appending) and
// display properties that live while the table is open (the data
// dictionary sets them; nothing of them is written to the file).
class TDbfField {
  public:
    TDbfField(TDbf* table, int index);

    const std::string& FieldName() const;
    TDbfFieldType DataType() const;
    int Size() const;
    int Decimals() const;
    int Index() const { return index_; }

    TDbfValue Value() const;
    // Raises the table's state message outside edit and append, and the
    // format's message for a value the field cannot store.
    void SetValue(const TDbfValueRef& value);
    bool IsNull() const { return Value().IsNull(); }
    std::string AsString() const;  // texts as stored, numbers as written by printf %.15g
    int64_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;

    // Display properties.
    std::string DisplayLabel;
    int DisplayWidth = 0;
    std::string DisplayFormat;
    std::string EditMask;
    std::string Hint;
    TDbfAlignment Alignment = TDbfAlignment::Left;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;

  private:
    TDbf* table_;
    int index_;
};

class TDbf {
  public:
    TDbf();
    // Closes the table, writing unwritten changes; a failed write is lost
    // silently here, so callers close explicitly to hear of it.
    ~TDbf();
    TDbf(const TDbf&) = delete;
    TDbf& operator=(const TDbf&) = delete;

    // ---- design properties -------------------------------------------------
    std::string Name;  // component name, for messages; TableName when empty
    const std::string& FilePath() const { return filePath_; }
    void SetFilePath(const std::string& folder);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& fileName);
    int TableLevel() const { return tableLevel_; }
    void SetTableLevel(int level);
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool value);
    TDbfOpenMode OpenMode() const { return openMode_; }
    void SetOpenMode(TDbfOpenMode mode);
    std::vector<TDbfFieldDef>& FieldDefs() { return fieldDefs_; }
    std::vector<TDbfIndexDef>& IndexDefs() { return indexDefs_; }
    const std::vector<TDbfIndexDef>& IndexDefs() const { return indexDefs_; }
    // Name of the active index; empty for file order. Can be changed while
    // open (the cursor then goes to the first record).
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    // The key fields of the active index, "" without one.
    std::string IndexFieldNames() const;
    bool WriteThrough = false;

    // FilePath joined with TableName.
    std::string FullPath() const;

    // ---- life ------------------------------------------------------------
    // Writes an empty table from the field definitions (replacing a file of
    // that name unless it is locked for exclusive use). The table must be
    // closed.
    void CreateTable();
    void Open();
    // Opens the table empty, from the field definitions, without reading or
    // writing its file: the file is written (replaced) at the table's first
    // write, as Close writes a table with changes. For a table whose file
    // does not exist yet, which Open (omAutoCreate) would first write empty.
    // Exclusive use takes its lock from that first write on.
    void OpenAsNew();
    void Close();
    bool Active() const { return state_ != TDbfState::Inactive; }
    TDbfState State() const { return state_; }
    // Writes the table now when it holds unwritten changes.
    void Flush();
    bool Modified() const { return dirty_; }

    // ---- fields ------------------------------------------------------------
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TDbfField& Fields(int index) { return *fields_.at(static_cast<size_t>(index)); }
    TDbfField* FindField(std::string_view name);
    TDbfField& FieldByName(std::string_view name);

    // ---- cursor ------------------------------------------------------------
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof();
    bool Bof();
    bool IsEmpty();
    // Number of visible records.
    int RecordCount();
    // Records in the file, deleted ones included.
    int PhysicalRecordCount() const;
    // 1-based file position of the current record, 0 when none.
    int RecNo();
    // Moves to the first visible record whose field equals the value; false
    // (position kept) when none does.
    bool Locate(std::string_view fieldName, const TDbfValue& value);

    // ---- editing ---------------------------------------------------------
    void Append();
    // Appends many records without keeping them in memory: while add runs,
    // every record appended and posted goes straight into a new file of the
    // table, after the live records the table holds (deleted ones are
    // dropped, as Pack drops them). The new file then replaces the table's
    // file atomically, once, and the table is closed. Inside add only
    // Append, the fields' SetValue, Post and Cancel are used. When add or
    // the write raises, the file keeps its old contents, the table is
    // closed and the error passes on. A table with a unique index is
    // refused: the records written are not kept to check keys against.
    void AppendToFileAndClose(const std::function<void()>& add);
    // AppendToFileAndClose for the closed table without reading its records
    // into memory: the table is opened (with the lock of exclusive use) from
    // its file's header and field descriptors, checked as Open checks them,
    // with no records in memory (a walk inside add sees none); the file's
    // live records are copied into the new file piece by piece before add
    // runs. Returns false, leaving the table closed and the file as it is,
    // when a Character field of the file is narrower than the definition of
    // its name (WidenCharacterFields needs the records in memory). The
    // file's messages and the failures of AppendToFileAndClose as they are.
    bool AppendToFileWithoutReading(const std::function<void()>& add);
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // ---- filter ----------------------------------------------------------
    const std::string& Filter() const { return filterText_; }
    // Parsed at once when open (and at Open otherwise); a text that does not
    // parse raises and leaves the previous filter.
    void SetFilter(const std::string& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value);

    // ---- maintenance -----------------------------------------------------
    // Removes deleted records and writes the table.
    void Pack();
    // Removes every record and writes the table.
    void EmptyTable();
    void RegenerateIndexes();
    // Widens every Character field of the open table to the size of the
    // Character definition of the same name in defs when that is larger (at
    // most kDbfMaxCharacterSize; never narrower), keeping every record (the
    // deleted ones too) with its values, the AutoInc numbers, the filter and
    // the active index. The file is replaced once, atomically; when that
    // fails the table stays as it was and the error is raised. A pending
    // edit is posted first. Returns whether a field was widened.
    bool WidenCharacterFields(const std::vector<TDbfFieldDef>& defs);

  private:
    friend class TDbfField;
    struct TLock;
    struct TStream;

    const std::string& DisplayName() const;
    void CheckActive() const;
    void CheckInactive() const;
    void ReadFile();
    void BuildFields();
    void FinishOpening(bool changed);
    void DropOpenState();
    void WriteFile();
    void Relock();
    void ParseFilter();
    const char* ActiveRecord();
    void ResolvePosition();
    void ResetPosition();
    char* RecordAt(size_t record);
    const char* RecordAt(size_t record) const;
    bool IsDeleted(size_t record) const;
    bool Visible(size_t record) const;
    void EnsureOrder();
    void SortOrder();
    void MoveToPosition(size_t position, bool forward);
    void CheckUniqueKeys(size_t record) const;
    void AssignAutoIncs();
    void SaveCounters();
    void RestoreCounters();
    void PostToStream();
    void CheckNoUniqueIndex() const;
    void WriteAppending(const std::function<void(TStream&)>& copyRecords,
                        const std::function<void()>& add);
    void OpenHeaderFrom(int descriptor, const std::string& path);
    void CopyRecordsFromFile(TStream& stream, uint32_t records, size_t headerLength);
    void CheckNotStreaming() const;
    void AfterChange();
    const dbf_internal::TDbfFieldLayout& Layout(int index) const;

    std::string filePath_;
    std::string tableName_;
    int tableLevel_ = 7;
    bool exclusive_ = false;
    TDbfOpenMode openMode_ = TDbfOpenMode::omNormal;
    std::vector<TDbfFieldDef> fieldDefs_;
    std::vector<TDbfIndexDef> indexDefs_;
    std::string indexName_;

    TDbfState state_ = TDbfState::Inactive;
    std::unique_ptr<struct TDbfOpenTable> table_;
    std::vector<std::unique_ptr<TDbfField>> fields_;
    std::unique_ptr<TLock> lock_;
    bool dirty_ = false;

    std::string filterText_;
    bool filtered_ = false;
    std::unique_ptr<dbf_internal::TDbfFilter> filter_;

    // Visible records in order; entries deleted since the order was built
    // are skipped while walking.
    std::vector<uint32_t> order_;
    bool orderValid_ = false;
    size_t position_ = 0;   // index into order_ of the current record
    int64_t current_ = -1;  // current record, -1 when none
    bool eof_ = true;
    bool bof_ = true;
    bool positionPending_ = false;  // the cursor goes to the first record when next needed
    size_t liveInOrder_ = 0;        // entries of order_ not deleted
    std::string pending_;           // the pending record while editing or appending
    TStream* stream_ = nullptr;     // the new file while AppendToFileAndClose runs
};
