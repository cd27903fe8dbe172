// TNimbQueryDataSet: field set-up, loading from and saving to the CSV table
// file, open-empty, empty and copy. The file format is described in
// internal/TableCsv.h.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/Encoding.h"
#include "platform/Error.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/Logs.h"
#include "platform/NumberText.h"
#include "platform/ScopeExit.h"
#include "platform/TextCompare.h"
#include "querydataset/EveryRecordShown.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/internal/EngineTableOfSave.h"
#include "querydataset/internal/LoadProblems.h"
#include "querydataset/internal/QueryDataSetParts.h"
#include "querydataset/internal/TableCsv.h"
#include "recordbuffer/DataSetGuards.h"
#include "sql/qelTableCache.h"

namespace {

bool CompatibleTypes(TFieldType left, TFieldType right) {
    return left == right || (IsTextFieldType(left) && IsTextFieldType(right));
}

std::map<std::string, TFieldDisplay> DisplaysByName(const TDataSet& dataSet) {
    std::map<std::string, TFieldDisplay> displays;
    for (int index = 0; index < dataSet.FieldCount(); ++index) {
        const TField& field = dataSet.Fields(index);
        displays[UpperCaseAscii(field.FieldName())] = field.Display();
    }
    return displays;
}

// Appends one line per visible record of dataSet (rows of them) to lines,
// each value in its file form, and the same records to engineTable when
// there is one. The lines are handed to sink and cleared whenever they
// hold at least a megabyte, so that a large table is never held in memory
// whole as text.
void WriteRecordLines(const TNimbQueryDataSet& dataSet, int rows, char decimalSeparator,
                      querydataset_internal::TCsvLineWriter& lines, TFileSink& sink,
                      querydataset_internal::TEngineTableOfSave* engineTable) {
    constexpr size_t pieceSize = size_t{1} << 20;
    struct TColumn {
        TFieldType Type;
        int Cell;  // -1: the field has no stored value and reads as null
        bool Quoted;
    };
    std::vector<TColumn> columns;
    for (int index = 0; index < dataSet.FieldCount(); ++index) {
        const TField& field = dataSet.Fields(index);
        columns.push_back({field.DataType(), field.FieldDefIndex(),
                           querydataset_internal::IsQuotedCsvType(field.DataType())});
    }
    static const TVariant null;
    for (int row = 0; row < rows; ++row) {
        const TVariant* cells = dataSet.VisibleRowCells(row);
        if (engineTable != nullptr) engineTable->BeginRecord();
        for (const TColumn& column : columns) {
            if (&column != columns.data()) lines.Append(';');
            const TVariant& value = column.Cell >= 0 ? cells[column.Cell] : null;
            const std::string_view piece = lines.AppendValue(value, column.Type, decimalSeparator);
            if (engineTable == nullptr) continue;
            // A text written without pairs is two bytes (its quotes) longer.
            if (column.Quoted)
                engineTable->AddText(piece,
                                     value.IsText() && piece.size() == value.Text().size() + 2);
            else
                engineTable->AddPlain(piece);
        }
        lines.Append("\r\n");
        if (lines.Size() >= pieceSize) {
            sink.Append(lines.Text());
            lines.Clear();
        }
    }
    sink.Append(lines.Text());
}

void SetValueIgnoringReadOnly(TField& field, const TVariant& value) {
    TReadOnlyLift lift(field);
    field.SetValue(value);
}

EMervaneError InvalidValue(const TField& field) {
    return EMervaneError("Invalid value for field '" + field.DisplayName() + "'");
}

}  // namespace

// ---- field repair and set-up ----------------------------------------------------

void TNimbQueryDataSet::RepairFields() {
    if (FieldCount() != FieldDefs().Count() || FieldCount() == 0) return;
    bool allBound = true;
    for (int index = 0; index < FieldCount(); ++index) {
        const TField& field = Fields(index);
        const TFieldDef& def = FieldDefs()[index];
        if (field.FieldName() != def.Name) return;
        if (!CompatibleTypes(field.DataType(), def.DataType)) allBound = false;
    }
    if (allBound) return;
    Close();
    CreateFieldsFromDefs();  // keeps the display properties by name
}

TInspectFieldsResult TNimbQueryDataSet::InspectFields(
    const std::vector<std::string>& sourceNames) const {
    if (sourceNames.empty()) return TInspectFieldsResult::ifNewIsEmpty;
    const int count = static_cast<int>(sourceNames.size());
    if (FieldDefs().Count() != count) return TInspectFieldsResult::ifRebuild;
    for (int index = 0; index < count; ++index) {
        if (FieldDefs()[index].Name != sourceNames[index]) return TInspectFieldsResult::ifRebuild;
    }
    if (FieldCount() != count) return TInspectFieldsResult::ifCreate;
    for (int index = 0; index < count; ++index) {
        if (Fields(index).FieldName() != sourceNames[index]) return TInspectFieldsResult::ifCreate;
    }
    return TInspectFieldsResult::ifKeep;
}

void TNimbQueryDataSet::SetUpFields(const TFieldSource& source) {
    switch (InspectFields(source.Names)) {
        case TInspectFieldsResult::ifNewIsEmpty:
            throw EMervaneError(
                "InspectFields for dataset: " + Name() + ", " +
                "Error: InspectFields function returned ifNewIsEmpty! Canceling...");
        case TInspectFieldsResult::ifRebuild: {
            TFieldDefs definitions;  // built first: a duplicate name changes nothing
            for (size_t index = 0; index < source.Names.size(); ++index) {
                TFieldDef def;
                def.Name = source.Names[index];
                switch (source.Kind) {
                    case TFieldSource::TKind::Csv:
                        def.Size = source.CsvSize;
                        break;
                    case TFieldSource::TKind::Query:
                        def.Size = source.QuerySizes.at(index);
                        break;
                    case TFieldSource::TKind::DataSet:
                    case TFieldSource::TKind::OwnDefinitions:
                        def = (*source.Definitions)[static_cast<int>(index)];
                        break;
                }
                definitions.Add(def.Name, def.DataType, def.Size, def.Required, def.Precision);
            }
            Close();
            const auto displays = DisplaysByName(*this);
            ClearFields();
            FieldDefs() = definitions;
            CreateFromDefinitions();
            for (int index = 0; index < FieldCount(); ++index) {
                const auto found = displays.find(UpperCaseAscii(Fields(index).FieldName()));
                if (found != displays.end()) Fields(index).Display() = found->second;
            }
            dynamicFieldsCreated_ = true;
            break;
        }
        case TInspectFieldsResult::ifCreate:
            Close();
            CreateFromDefinitions();
            dynamicFieldsCreated_ = true;
            break;
        case TInspectFieldsResult::ifKeep:
            break;
    }
}

// Drops the field objects and creates a fresh empty dataset (numbering on)
// from the definitions; display properties stay with their field names.
void TNimbQueryDataSet::CreateFromDefinitions() {
    filterTextKeys_.Valid = false;
    const auto displays = DisplaysByName(*this);
    ClearFields();
    const int defCount = FieldDefs().Count();
    if (defCount == 0) return;
    if (MaxIndexesCount() < 2 * defCount + 3) SetMaxIndexesCount(2 * defCount + 3);
    for (int index = 0; index < defCount; ++index) {
        TFieldDef& def = FieldDefs()[index];
        if (def.DataType == TFieldType::Float && def.Precision == 0 && connection_ != nullptr) {
            def.Precision = connection_->FloatPrecision();
        }
    }
    CreateDataset();
    for (int index = 0; index < FieldCount(); ++index) {
        TField& field = Fields(index);
        const auto found = displays.find(UpperCaseAscii(field.FieldName()));
        if (found != displays.end()) field.Display() = found->second;
        if (field.DataType() == TFieldType::Float && field.Display().DisplayFormat.empty() &&
            connection_ != nullptr) {
            field.Display().DisplayFormat = connection_->FloatDisplayFormat();
        }
    }
}

// ---- value conversion of loaded rows ------------------------------------------------

std::vector<TNimbQueryDataSet::TLoadColumn> TNimbQueryDataSet::LoadColumns(int columns) const {
    std::vector<TLoadColumn> plan(static_cast<size_t>(std::max(columns, 0)));
    for (int column = 0; column < columns && column < FieldCount(); ++column) {
        TLoadColumn& entry = plan[static_cast<size_t>(column)];
        entry.Field = &Fields(column);
        entry.Cell = entry.Field->FieldDefIndex();
    }
    return plan;
}

// In an internal operation (a load, a query's result, a copy) the steps
// this dataset adds to Append and Post do nothing but refuse a kept table,
// number the record and mark the records changed since the file; when no
// event handler or data source can observe the rest either, only that is
// done around the quiet append and post.
bool TNimbQueryDataSet::AppendLoadedRecord() {
    if (!internalOperation_ || !AppendsQuietly()) {
        Append();
        return false;
    }
    RefuseChangeOfKeptTable();  // BeforeInsertStep
    AppendQuietly();            // numbered by NewRecordStep
    return true;
}

void TNimbQueryDataSet::PostLoadedRecord(bool quiet) {
    if (!quiet) {
        Post();
        return;
    }
    PostQuietly();
    changedSinceFile_ = true;  // AfterPostStep of a new record
}

// Stores the text of a loaded (or query result) cell into the column's
// field of the pending record. AutoInc fields are skipped: the dataset
// numbers them. knownUtf8: the text is known to be valid UTF-8, so turning
// it into UTF-8 would leave it as it is.
void TNimbQueryDataSet::StoreLoadedValue(const TLoadColumn& column, std::string_view text,
                                         bool knownUtf8) {
    if (column.Field == nullptr) return;
    TField& field = *column.Field;
    const auto utf8 = [&]() { return knownUtf8 ? std::string(text) : ConvertToUtf8(text); };
    // Every value below is already what the field's setter would store for
    // it (a float, a 32-bit integer, a boolean, a text or null for a field
    // of that type), and the record is the one being appended, so it goes
    // straight into the record's cell; a field without a cell takes it
    // through the setter.
    const int cell = column.Cell;
    const auto put = [&](TVariant value) {
        if (cell >= 0)
            PendingCell(cell) = std::move(value);
        else
            SetValueIgnoringReadOnly(field, value);
    };
    const auto setText = [&](std::string_view value) {
        TReadOnlyLift lift(field);
        field.SetAsString(value);
    };
    switch (field.DataType()) {
        case TFieldType::AutoInc:
            return;
        case TFieldType::Float: {
            if (const auto number = StrToFloatTolerant(text)) {
                put(TVariant(*number));
                return;
            }
            // The writer's forms of the non-finite values read back as such.
            const std::string trimmed = Trim(text);
            if (trimmed == "Inf")
                put(TVariant(std::numeric_limits<double>::infinity()));
            else if (trimmed == "-Inf")
                put(TVariant(-std::numeric_limits<double>::infinity()));
            else if (trimmed == "Nan")
                put(TVariant(std::numeric_limits<double>::quiet_NaN()));
            else
                setText(text);  // empty gives null; else "... is not a valid float"
            return;
        }
        case TFieldType::Integer: {
            const std::string value = knownUtf8 ? std::string(TrimView(text)) : Trim(utf8());
            if (value.empty()) {
                put(TVariant());
                return;
            }
            const auto number = StrToIntStrict(value);
            if (!number) throw InvalidValue(field);
            put(TVariant(static_cast<int64_t>(*number)));
            return;
        }
        case TFieldType::Boolean: {
            const std::string value = Trim(utf8());
            if (value.empty()) {
                put(TVariant());
            } else if (SameTextAscii(value, "True")) {
                put(TVariant(true));
            } else if (SameTextAscii(value, "False")) {
                put(TVariant(false));
            } else if (const auto number = StrToFloatStrict(value)) {
                put(TVariant(*number != 0.0));
            } else {
                throw InvalidValue(field);
            }
            return;
        }
        case TFieldType::DateTime: {
            const std::string value = Trim(utf8());
            double days = 0.0;
            if (value.empty())
                put(TVariant());
            else if (querydataset_internal::ParseDateTime(value, days))
                put(TVariant(days));
            else
                throw InvalidValue(field);
            return;
        }
        case TFieldType::String:
        case TFieldType::FixedChar:
            if (cell < 0)
                put(TVariant(utf8()));
            else if (knownUtf8)
                StoreTextCell(cell, text);
            else
                StoreTextCell(cell, ConvertToUtf8(text));
            return;
        default:
            if (knownUtf8)
                setText(text);
            else
                setText(ConvertToUtf8(text));
            return;
    }
}

// ---- persistent save ----------------------------------------------------------------

void TNimbQueryDataSet::PersistentSaveAfterResult() {
    if (!persistentSave_) return;
    if (tableName_.empty()) {
        throw EMervaneError("Dataset " + Name() +
                            " can not be saved because TableName property is not set");
    }
    SaveTable();
}

void TNimbQueryDataSet::PersistentSaveAfterChange() {
    if (!persistentSave_ || internalOperation_) return;
    if (tableName_.empty()) {
        throw EMervaneError("Dataset can not be saved because TableName property is not set");
    }
    SaveTable();
}

void TNimbQueryDataSet::ReconnectIfAny() {
    if (connection_ == nullptr) return;
    connection_->Reconnect();
}

// ---- LoadTable ------------------------------------------------------------------------

// The numbers of the numbered (first AutoInc) column as the file stores them,
// one per row, when every row holds a distinct whole number above 0; empty
// otherwise, and then the rows are numbered 1, 2, 3, ... in file order. Other
// tables refer to these numbers (the import fields to their tables, the
// component rows to their active orders), and a file saved in another order
// than its numbers, or with gaps after deletions, would otherwise come back
// with every reference pointing at another row. Numbers above 0 that occur
// more than once are named in the backup/restore log before the rows are
// renumbered: references to them cannot be told apart any more. (Files
// written by SQL statements hold 0 in every row: renumbered without a word.)
std::vector<int32_t> TNimbQueryDataSet::StoredAutoIncNumbers(const TParsedRows& rows) const {
    int column = -1;
    for (int index = 0; index < FieldCount(); ++index) {
        if (Fields(index).DataType() == TFieldType::AutoInc) {
            column = index;
            break;
        }
    }
    if (column < 0 || rows.Count == 0) return {};
    std::vector<int32_t> numbers;
    numbers.reserve(rows.Count);
    bool usable = true;
    int32_t highest = 0;
    for (size_t row = 0; row < rows.Count; ++row) {
        const std::optional<int32_t> number =
            column < rows.Columns ? StrToIntStrict(rows.Value(row, column)) : std::nullopt;
        if (!number || *number <= 0 || *number == std::numeric_limits<int32_t>::max()) {
            usable = false;
            continue;
        }
        numbers.push_back(*number);
        highest = std::max(highest, *number);
    }
    // Repeated numbers in file order. The numbers seen are told by a flag
    // per number when they are about as dense as the rows (the usual 1 to
    // n, with some gaps), otherwise by a hash set.
    const bool dense = static_cast<size_t>(highest) <= 4 * numbers.size() + 64;
    std::vector<char> seenFlags(dense ? static_cast<size_t>(highest) + 1 : 0, 0);
    std::unordered_set<int32_t> seenSet;
    std::vector<int32_t> duplicates;
    for (const int32_t number : numbers) {
        const bool repeated = dense ? std::exchange(seenFlags[static_cast<size_t>(number)], 1) != 0
                                    : !seenSet.insert(number).second;
        if (!repeated) continue;
        usable = false;
        if (std::find(duplicates.begin(), duplicates.end(), number) == duplicates.end())
            duplicates.push_back(number);
    }
    if (!duplicates.empty()) LogDuplicateNumbers(duplicates, rows.Count);
    return usable ? numbers : std::vector<int32_t>();
}

void TNimbQueryDataSet::LogDuplicateNumbers(const std::vector<int32_t>& duplicates,
                                            size_t rowCount) const {
    constexpr size_t kNamed = 20;
    std::string list;
    for (size_t index = 0; index < duplicates.size() && index < kNamed; ++index)
        list += (index == 0 ? "" : ", ") + std::to_string(duplicates[index]);
    if (duplicates.size() > kNamed)
        list += " and " + std::to_string(duplicates.size() - kNamed) + " more";
    std::string field;
    for (int index = 0; index < FieldCount() && field.empty(); ++index) {
        if (Fields(index).DataType() == TFieldType::AutoInc) field = Fields(index).FieldName();
    }
    const bool one = duplicates.size() == 1;
    AppendToBackupLog("Table " + Name() + " (" + TableFilePath() + "): the identifier" +
                      (one ? " " : "s ") + list + (one ? " occurs" : " occur") +
                      " more than once in " + field + ", so its records are numbered 1 to " +
                      std::to_string(rowCount) +
                      " in file order; records of other tables that refer to these identifiers "
                      "may now point at other records.");
}

// The rows are read row by row, all string columns at once: the parsed
// values lie in that order, and a pass per column over the large tables
// touched a new cache line at every value. Each column keeps its own
// widening as if its values were read alone, and the outcome is that of
// reading the columns one after the other: the first column (from the left)
// holding a text beyond the maximum fails the load at its first such text,
// with the columns before it widened and it and those after it as they were
// up to that text.
bool TNimbQueryDataSet::WidenFieldsForLoadedTexts(const TParsedRows& rows, const std::string& path,
                                                  bool knownUtf8) {
    struct TTextColumn {
        int Column = 0;
        TFieldDef* Def = nullptr;
        int Size = 0;                 // the widened size so far
        size_t FailedRow = SIZE_MAX;  // the first row whose text is beyond the maximum
        size_t FailedLength = 0;
    };
    std::vector<TTextColumn> columns;
    for (int column = 0; column < FieldCount() && column < rows.Columns; ++column) {
        const int defIndex = FieldDefs().IndexOf(Fields(column).FieldName());
        if (defIndex < 0) continue;
        TFieldDef& def = FieldDefs()[defIndex];
        if (!IsTextFieldType(def.DataType) || def.Size <= 0) continue;
        columns.push_back({column, &def, def.Size});
    }
    for (size_t row = 0; row < rows.Count; ++row) {
        for (TTextColumn& column : columns) {
            if (column.FailedRow != SIZE_MAX) continue;
            const std::string_view text = rows.Value(row, column.Column);
            if (text.size() <= static_cast<size_t>(column.Size) && knownUtf8) continue;
            const size_t length =
                knownUtf8 || IsValidUtf8(text) ? text.size() : ConvertToUtf8(text).size();
            if (length <= static_cast<size_t>(column.Size)) continue;
            const int maxSize = column.Def->MaxSize;
            if (maxSize > 0 && length > static_cast<size_t>(maxSize)) {
                column.FailedRow = row;
                column.FailedLength = length;
                continue;
            }
            column.Size = static_cast<int>(length);
        }
    }
    bool widened = false;
    for (const TTextColumn& column : columns) {
        TFieldDef& def = *column.Def;
        if (column.Size != def.Size) {
            def.Size = column.Size;
            widened = true;
        }
        if (column.FailedRow == SIZE_MAX) continue;
        // The header is line 1, so row r is line r + 2.
        throw EMervaneError(querydataset_internal::LoadProblemText(
            path, column.FailedRow + 2, static_cast<size_t>(column.Column) + 1, def.Name,
            "the text has " + std::to_string(column.FailedLength) +
                " bytes, more than the maximum string size",
            "a text of at most " + std::to_string(def.MaxSize) + " bytes"));
    }
    return widened;
}

bool TNimbQueryDataSet::LoadTable() {
    TControlsGuard controls(*this);
    lastErrorText_.clear();
    bool loaded = false;
    bool fileExisted = false;
    try {
        RepairFields();
        TInternalOperationScope scope(*this);
        TFlagGuard loading(loadingTable_, true);
        if (connection_ == nullptr)
            throw EMervaneError("Dataset " + Name() + " has no NimbConnection");
        connection_->Reconnect();
        if (!connection_->Connected()) {
            throw EMervaneError("Connection to database: " + connection_->DatabasePath() +
                                " failed!");
        }
        Close();
        if (tableName_.empty()) {
            throw EMervaneError("Dataset " + Name() +
                                " can not be loaded because TableName property is not set");
        }
        const std::string path = TableFilePath();
        fileExisted = PathExists(path);
        if (!FileExists(path)) ReplaceFileAtomically(path, std::string());
        // Taken before reading: a change while reading makes the file newer
        // than the stamp, never older.
        const std::optional<TFileStamp> stamp = FileStampOf(path);
        std::string contents = ReadWholeFile(path);
        std::vector<std::string_view> lines = querydataset_internal::SplitFileLines(contents);
        // Every line and value of a valid UTF-8 file is valid UTF-8 (lines and
        // values end at ASCII characters), so none is checked again.
        const bool fileIsUtf8 = IsValidUtf8(contents);

        TFieldSource source;
        source.Kind = TFieldSource::TKind::Csv;
        if (lines.empty()) {
            source.Names = {"Line"};
            source.CsvSize = 250;
        } else {
            source.Names = querydataset_internal::ParseHeaderLine(lines[0]);
            size_t longest = 0;
            for (std::string_view line : lines) {
                const size_t length =
                    fileIsUtf8 || IsValidUtf8(line) ? line.size() : ConvertToUtf8(line).size();
                longest = std::max(longest, length);
            }
            source.CsvSize = static_cast<int>(std::min<size_t>(longest, 1u << 30));
        }
        SetUpFields(source);
        Open();
        const TParsedRows rows = ParseRows(path, lines, static_cast<int>(source.Names.size()));
        // The parsed values are copies: the file text is let go before the
        // records are built, which on the large component table is a third
        // of what loading it holds at its height.
        std::vector<std::string_view>().swap(lines);
        std::string().swap(contents);
        LoadRows(path, rows, fileIsUtf8);
        Refresh();
        First();
        // The file read in full: it is the dataset's own again, also for the
        // save that follows.
        ReleaseKeptTableFile();
        RememberTableFile(path, stamp);
        try {
            PersistentSaveAfterResult();
        } catch (const std::exception& error) {
            throw EMervaneError(
                "Table file " + path +
                " was read, but it could not be written right after loading: " + error.what());
        }
        loaded = true;
    } catch (const std::exception& error) {
        lastErrorText_ = error.what();
    }
    if (!loaded && fileExisted) KeepTableFile(lastErrorText_);
    return EndSwallowedOperation(loaded, true, false);
}

// Reads the values of every line after the header. A line with a value
// that opens a quote it never closes, or with more values than the header
// has columns, fails the load with the line, the column and what was
// expected there.
TNimbQueryDataSet::TParsedRows TNimbQueryDataSet::ParseRows(
    const std::string& path, const std::vector<std::string_view>& lines, int columns) const {
    using querydataset_internal::LoadProblemText;
    const auto fieldName = [&](size_t column) {
        return column < static_cast<size_t>(FieldCount())
                   ? Fields(static_cast<int>(column)).FieldName()
                   : std::string();
    };
    TParsedRows rows;
    rows.Columns = columns;
    rows.Count = lines.size() > 0 ? lines.size() - 1 : 0;
    rows.Ends.reserve(rows.Count * static_cast<size_t>(columns));
    // A value's bytes are never more than its text in the line (quotes and
    // pairs only shrink), so the lines' length is room enough: reserved at
    // once, the buffer is never copied to a larger one while it grows.
    if (rows.Count > 0) {
        rows.Bytes.reserve(
            static_cast<size_t>(lines.back().data() + lines.back().size() - lines[1].data()));
    }
    for (size_t lineIndex = 1; lineIndex < lines.size(); ++lineIndex) {
        size_t unclosed = 0;
        const size_t count = querydataset_internal::ParseRecordLineInto(
            lines[lineIndex], rows.Bytes, rows.Ends, &unclosed);
        if (unclosed != 0) {
            throw EMervaneError(LoadProblemText(
                path, lineIndex + 1, unclosed, fieldName(unclosed - 1),
                "the value opens with a double quote that is not closed before the end of the "
                "line",
                "a closing double quote followed by \";\" or the end of the line"));
        }
        if (count > static_cast<size_t>(columns)) {
            throw EMervaneError(LoadProblemText(
                path, lineIndex + 1, static_cast<size_t>(columns) + 1, std::string(),
                "found a value after the last column",
                "the end of the line after " + std::to_string(columns) + " values"));
        }
        // A short line leaves the remaining values empty.
        rows.Ends.resize(rows.Ends.size() + static_cast<size_t>(columns) - count,
                         rows.Bytes.size());
    }
    return rows;
}

// Appends one record per parsed line. A value its field cannot take fails
// the load with the line, the column and what was expected there.
void TNimbQueryDataSet::LoadRows(const std::string& path, const TParsedRows& rows, bool knownUtf8) {
    using querydataset_internal::LoadProblemText;
    const int columns = rows.Columns;
    // Field sizes are bound when the (still empty) dataset opens.
    if (WidenFieldsForLoadedTexts(rows, path, knownUtf8)) {
        Close();
        Open();
    }
    const std::vector<int32_t> storedNumbers = StoredAutoIncNumbers(rows);
    const std::vector<TLoadColumn> plan = LoadColumns(columns);
    ReserveForAppends(rows.Count);
    for (size_t rowIndex = 0; rowIndex < rows.Count; ++rowIndex) {
        const size_t lineNumber = rowIndex + 2;
        if (!storedNumbers.empty()) SetAutoIncCounter(storedNumbers[rowIndex] - 1);
        const bool quiet = AppendLoadedRecord();
        TEditGuard unposted(*this);
        for (int column = 0; column < columns; ++column) {
            try {
                StoreLoadedValue(plan[static_cast<size_t>(column)], rows.Value(rowIndex, column),
                                 knownUtf8);
            } catch (const std::exception& error) {
                const TField& field = Fields(column);
                throw EMervaneError(LoadProblemText(
                    path, lineNumber, static_cast<size_t>(column) + 1, field.FieldName(),
                    error.what(),
                    querydataset_internal::ExpectedValueText(field.DataType(), field.Size())));
            }
        }
        if (!storedNumbers.empty()) SetNextAutoIncValue(storedNumbers[rowIndex]);
        PostLoadedRecord(quiet);
    }
    if (!storedNumbers.empty()) {
        const int32_t highest = *std::max_element(storedNumbers.begin(), storedNumbers.end());
        SetAutoIncCounter(highest);
        SetNextAutoIncValue(highest + 1);
    }
}

// ---- SaveTable ---------------------------------------------------------------------------

void TNimbQueryDataSet::SaveTable() {
    TControlsGuard controls(*this);
    const bool savedDisable = disableMasterDetailFiltration_;
    TScopeExit restoreDisable([&] {
        SetDisableMasterDetailFiltration(savedDisable);
        if (Active()) Refresh();
    });
    if (TableFileKept()) {
        throw EMervaneError("Table " + Name() +
                            " was not saved: its file could not be read when it was loaded and "
                            "is kept exactly as it is. " +
                            keptReason_);
    }
    SetDisableMasterDetailFiltration(true);
    if (!Active()) throw EMervaneError("Dataset not in browse mode");
    if (tableName_.empty()) {
        throw EMervaneError("Dataset " + Name() +
                            " can not be saved because TableName property is not set");
    }
    if (connection_ == nullptr) throw EMervaneError("Dataset " + Name() + " has no NimbConnection");
    if (connection_->DataFolder().empty()) connection_->SetConnected(true);
    TBookmark remembered = GetBookmark();
    const bool savedFiltered = Filtered();
    TScopeExit restoreView([&] {
        SetFiltered(savedFiltered);
        if (BookmarkValid(remembered)) GotoBookmark(remembered);
        FreeBookmark(remembered);
    });
    SetFiltered(false);
    Refresh();  // posts a pending insert or edit first
    First();
    const std::string path = TableFilePath();
    ForgetTableFile(path);
    const char decimalSeparator = ProgramNumberFormat().DecimalSeparator;
    const int rows = VisibleRecordCount();
    querydataset_internal::TCsvLineWriter lines;
    for (int index = 0; index < FieldCount(); ++index) {
        if (index > 0) lines.Append(';');
        lines.Append(Fields(index).FieldName());
    }
    // The engine's table of the file is built as the file is written when an
    // engine has read the file before (it will most likely read it again).
    using querydataset_internal::TEngineTableOfSave;
    std::optional<TEngineTableOfSave> engineTable;
    if (TEngineTableOfSave::PlainSeparator(decimalSeparator) && TableFileOpenedByEngine(path)) {
        engineTable.emplace(lines.Text(), static_cast<size_t>(FieldCount()),
                            static_cast<size_t>(rows));
    }
    lines.Append("\r\n");
    RefuseOutsideChange(path);
    ReplaceFileAtomicallyInPieces(path, [&](TFileSink& sink) {
        WriteRecordLines(*this, rows, decimalSeparator, lines, sink,
                         engineTable ? &*engineTable : nullptr);
        // Writing a large table takes a while: a change another program
        // made to the file meanwhile is kept as well.
        RefuseOutsideChange(path);
    });
    RememberTableFile(path, FileStampOf(path));
    if (engineTable) LeaveWrittenTableFile(path, engineTable->Finish());
    restoreView.Run();
    restoreDisable.Run();
}

// ---- OpenEmpty and the field set-up flag -------------------------------------------------

bool TNimbQueryDataSet::OpenEmpty() {
    lastErrorText_.clear();
    try {
        RepairFields();
        Close();
        TFieldSource source;
        source.Kind = TFieldSource::TKind::OwnDefinitions;
        for (const TFieldDef& def : FieldDefs().Items()) source.Names.push_back(def.Name);
        source.Definitions = &FieldDefs();
        SetUpFields(source);
        Open();
        SetResultFlags(false, false, true);
        return true;
    } catch (const std::exception& error) {
        lastErrorText_ = error.what();
        Close();
        return false;
    }
}

void TNimbQueryDataSet::SetDynamicFieldsCreated(bool value) {
    Close();
    if (!value) {
        dynamicFieldsCreated_ = false;
        return;
    }
    try {
        RepairFields();
        TFieldSource source;
        source.Kind = TFieldSource::TKind::OwnDefinitions;
        for (const TFieldDef& def : FieldDefs().Items()) source.Names.push_back(def.Name);
        source.Definitions = &FieldDefs();
        SetUpFields(source);
    } catch (const std::exception& error) {
        lastErrorText_ = error.what();
    }
    Close();
}

// ---- EmptyDataset ---------------------------------------------------------------------------

void TNimbQueryDataSet::EmptyDataset() {
    if (!Active() || FieldCount() == 0 || RecordCount() == 0) return;
    const std::string savedFilter = Filter();
    const bool savedFiltered = Filtered();
    try {
        SetFiltered(false);
        First();
        while (RecordCount() > 0) {
            const int before = RecordCount();
            // The persistent save after each deletion switches filtering on
            // again (master/detail coupling); every record must stay in reach.
            if (Filtered()) SetFiltered(false);
            if (IsEmpty()) First();
            Delete();
            if (RecordCount() >= before) break;
        }
        SetFilter(savedFilter);
        SetFiltered(savedFiltered);
        Refresh();
    } catch (...) {
        try {
            SetFilter(savedFilter);
            SetFiltered(savedFiltered);
        } catch (...) {
        }
        throw EMervaneError("Error in EmptyDataset method, dataset: " + Name());
    }
}

// ---- CopyFromDataset -------------------------------------------------------------------------

namespace {

// True when a field of the type stores the value exactly as given (what
// its setter would store): null, a text in a text field, a float in a float
// field, a boolean in a boolean field. A copy between fields of the same
// type reads almost only such values; the rest (integers, with their range
// check, and every conversion) go through the setter.
bool StoredAsGiven(TFieldType type, const TVariant& value) {
    switch (value.Kind()) {
        case TVariant::TKind::Null:
            return true;
        case TVariant::TKind::Text:
            return type == TFieldType::String || type == TFieldType::FixedChar;
        case TVariant::TKind::Float:
            return type == TFieldType::Float;
        case TVariant::TKind::Boolean:
            return type == TFieldType::Boolean;
        default:
            return false;
    }
}

}  // namespace

void TNimbQueryDataSet::CopyFromDataset(TDataSet& source) {
    if (&source == this)
        throw EMervaneError("Dataset " + Name() + " can not be copied into itself");
    RepairFields();
    TControlsGuard controlsThis(*this);
    TControlsGuard controlsSource(source);
    const bool savedDisable = disableMasterDetailFiltration_;
    const std::string savedFilter = Filter();
    const bool savedFiltered = Filtered();

    // Put back in this order at the end: the source's filters, this dataset's
    // filters, the internal-operation flag.
    TFlagGuard internal(internalOperation_, true);
    TScopeExit restoreOwn([&] {
        SetDisableMasterDetailFiltration(savedDisable);
        SetFilter(savedFilter);
        SetFiltered(savedFiltered);
    });
    SetDisableMasterDetailFiltration(true);
    SetFilter(std::string());
    SetFiltered(false);
    ReconnectIfAny();
    Close();
    TFieldSource fieldSource;
    fieldSource.Kind = TFieldSource::TKind::DataSet;
    for (const TFieldDef& def : source.FieldDefs().Items()) fieldSource.Names.push_back(def.Name);
    fieldSource.Definitions = &source.FieldDefs();
    SetUpFields(fieldSource);
    Open();

    // The source's filters are read here, after this dataset was set up
    // again: this dataset's own steps never change them.
    const TEveryRecordShown everySourceRecord(source);
    if (!source.Active())
        throw EMervaneError("Operation cannot be performed on an inactive dataset");
    // Read without moving the source's cursor, so its scroll events and
    // detail refreshes do not run once per record. A buffer dataset's values
    // are read where they are stored, without a copy.
    const auto* sourceBuffer = dynamic_cast<const TNimbCustomBufDataset*>(&source);
    const int rows = source.VisibleRecordCount();
    const int columns = std::min(source.FieldCount(), FieldCount());
    const std::vector<TLoadColumn> plan = LoadColumns(columns);
    ReserveForAppends(static_cast<size_t>(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row) {
        const bool quiet = AppendLoadedRecord();
        TEditGuard unposted(*this);
        for (int column = 0; column < columns; ++column) {
            const TLoadColumn& target = plan[static_cast<size_t>(column)];
            TField& field = *target.Field;
            if (field.DataType() == TFieldType::AutoInc) continue;
            TVariant read;
            if (sourceBuffer == nullptr) read = source.ReadVisibleField(row, column);
            const TVariant& value =
                sourceBuffer != nullptr ? sourceBuffer->VisibleCell(row, column) : read;
            if (target.Cell >= 0 && StoredAsGiven(field.DataType(), value)) {
                if (value.IsText())
                    StoreTextCell(target.Cell, value.Text());
                else
                    PendingCell(target.Cell) = value;
                continue;
            }
            SetValueIgnoringReadOnly(field, value);
        }
        PostLoadedRecord(quiet);
    }
    if (Active()) First();
}
