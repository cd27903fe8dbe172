#pragma once
// TNimbQueryDataSet: the in-memory record buffer that every planning table
// is. It knows its table name and its connection's data folder, loads itself
// from its CSV table file and saves itself back (internal/TableCsv.h has the
// format), runs an SQL script through a fresh engine and takes the result
// table's rows, shows only the records of its master's current record
// (master/detail filtration) and, through TNimbReferentialKey, keeps linked
// datasets consistent on insert, update and delete.
//
// Result flags. TableLoaded, QueryExecuted and MemoryDataSetOpened are
// exclusive: a successful LoadTable, ExecuteQuery or OpenEmpty sets its own
// flag and clears the other two; closing the dataset clears all three and
// sets AutoIncCounter to 0. LoadTable, OpenEmpty and ExecuteQuery never
// raise: on failure their flag is false and the dataset is closed
// (LastErrorText() then tells why). SaveTable, CopyFromDataset, EmptyDataset
// and the persistent save after a post or delete raise EMervaneError.
//
// Master/detail suspension. MasterDetailFiltration and
// DisableMasterDetailFiltration are coupled: setting either to a new value
// sets the other to its opposite, sets Filtered to the new value of
// MasterDetailFiltration and refreshes the dataset when open. A new dataset
// has both false. Loads, saves, copies, queries and cascades set
// DisableMasterDetailFiltration true for their duration and set it back
// through the same coupling at the end, so afterwards a dataset whose value
// was false is filtered.
//
// Internal-operation flag: set while the dataset is loaded, queried or copied
// into; posts and deletes then skip the persistent save, the old-values copy
// and the referential keys, and the master/detail rule accepts every record.
//
// Messages (EMervaneError), exactly:
//   "InspectFields for dataset: <name>, Error: InspectFields function returned ifNewIsEmpty!
//   Canceling..." "Dataset <name> can not be saved because TableName property is not set" "Dataset
//   can not be saved because TableName property is not set" "Error in EmptyDataset method, dataset:
//   <name>" "Dataset not in browse mode" "Connection to database: <DatabasePath> failed! Error:
//   <ErrorText>" "Error while trying to execute query.<ErrorText>" "Invalid value for field
//   '<display name>'"
//   "\"<text>\" is not a valid float"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"
#include "recordbuffer/NimbBufDataset.h"

class TNimbConnection;
class TNimbReferentialKey;
class TqelSQL;

enum class TParamType { Unknown, Input, Output, InputOutput, Result };

// One named parameter of a query dataset. DataType, ParamType and Size are
// design information; Value is set by the caller before a run.
struct TNimbParameter {
    std::string Name;
    TFieldType DataType = TFieldType::String;
    TParamType ParamType = TParamType::Input;
    int Size = 0;
    TVariant Value;

    bool IsNull() const { return Value.IsNull(); }
    std::string AsString() const { return Value.ToString(); }
    void SetAsString(const std::string& text) { Value = TVariant(text); }
    void SetAsInteger(int32_t value) { Value = TVariant(value); }
    void SetAsFloat(double value) { Value = TVariant(value); }
    void Clear() { Value = TVariant(); }
};

// The parameters of a query dataset, in collection order.
class TNimbParameters {
  public:
    TNimbParameter& Add(const std::string& name, TFieldType dataType = TFieldType::String,
                        int size = 0);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TNimbParameter& operator[](int index) { return items_.at(index); }
    const TNimbParameter& operator[](int index) const { return items_.at(index); }
    // The first parameter of that name (ASCII letter case ignored), or nullptr.
    TNimbParameter* FindParam(std::string_view name);
    // Raises EMervaneError "Parameter \"<name>\" not found" when absent.
    TNimbParameter& ParamByName(std::string_view name);
    const std::vector<TNimbParameter>& Items() const { return items_; }

  private:
    std::vector<TNimbParameter> items_;
};

// Outcome of comparing a source's field names with the dataset's fields.
enum class TInspectFieldsResult { ifNewIsEmpty, ifRebuild, ifCreate, ifKeep };

class TNimbQueryDataSet : public TNimbBufDataset {
  public:
    TNimbQueryDataSet();
    ~TNimbQueryDataSet() override;

    // ---- connection and table file -----------------------------------
    TNimbConnection* NimbConnection() const { return connection_; }
    void SetNimbConnection(TNimbConnection* connection) { connection_ = connection; }
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& name) { tableName_ = name; }
    // Data folder + TableName + ".csv" (the folder as last derived).
    std::string TableFilePath() const;
    // Save the table file after every load, query result, post and delete.
    bool PersistentSave() const { return persistentSave_; }
    void SetPersistentSave(bool value) { persistentSave_ = value; }

    // ---- result flags --------------------------------------------------
    bool TableLoaded() const { return tableLoaded_; }
    // true runs LoadTable; false closes the dataset.
    void SetTableLoaded(bool value);
    // Always reads false; setting true runs SaveTable (which may raise).
    bool TableSaved() const { return false; }
    void SetTableSaved(bool value);
    bool MemoryDataSetOpened() const { return memoryDataSetOpened_; }
    // true runs OpenEmpty; false closes the dataset.
    void SetMemoryDataSetOpened(bool value);
    bool DynamicFieldsCreated() const { return dynamicFieldsCreated_; }
    // true closes and sets up the fields from the field definitions without
    // opening; false closes and clears the three result flags. Never raises.
    void SetDynamicFieldsCreated(bool value);
    // Design-time aid only: always false at run time.
    bool PeristentFieldsCreated() const { return false; }
    void SetPeristentFieldsCreated(bool) {}
    bool QueryExecuted() const { return queryExecuted_; }
    // true connects the connection and runs ExecuteQuery; false closes the
    // dataset, drops its field definitions and objects and frees the engine.
    void SetQueryExecuted(bool value);
    // The message of the last failure that LoadTable, OpenEmpty or
    // ExecuteQuery swallowed; empty after a success.
    const std::string& LastErrorText() const { return lastErrorText_; }

    // Numbering of AutoInc fields by the dataset: each new record (after
    // OnNewRecord) raises the counter by 1 and gets its value in every
    // AutoInc field. 0 after Close.
    int32_t AutoIncCounter() const { return autoIncCounter_; }
    void SetAutoIncCounter(int32_t value) { autoIncCounter_ = value; }

    // ---- master/detail suspension ----------------------------------------
    bool MasterDetailFiltration() const { return masterDetailFiltration_; }
    void SetMasterDetailFiltration(bool value);
    bool DisableMasterDetailFiltration() const { return disableMasterDetailFiltration_; }
    void SetDisableMasterDetailFiltration(bool value);
    // True while the dataset is being loaded, queried or copied into.
    bool InternalOperation() const { return internalOperation_; }

    // ---- persistence -------------------------------------------------------
    // Fills the dataset from its table file (a missing file is created empty
    // first). Never raises; returns TableLoaded().
    bool LoadTable();
    // Writes every record, in the current index order, to the table file,
    // replacing it atomically. Raises "Dataset not in browse mode" on a
    // closed dataset (the old file stays) and the file system's error. A
    // file that another program has changed since this dataset loaded or
    // saved it is not overwritten: raises "Table <name> was not saved: its
    // file <path> was changed by another program after Mervane read it, and
    // that version is kept. Load the table again to work on it; the changes
    // made here since were not saved." (platform/FileStamp.h).
    void SaveTable();
    // Opens the dataset empty with its own field definitions. Never raises;
    // returns MemoryDataSetOpened().
    bool OpenEmpty();
    // Deletes every record as a user would (events, persistent save,
    // referential keys). Raises "Error in EmptyDataset method, dataset: <name>".
    void EmptyDataset();
    // Replaces the records by those of source (fields by position, AutoInc
    // fields numbered afresh); the field set-up takes the source's field
    // definitions. Raises on failure. source must not be this dataset.
    void CopyFromDataset(TDataSet& source);
    // The field-match outcome for a source with these field names.
    TInspectFieldsResult InspectFields(const std::vector<std::string>& sourceNames) const;

    // ---- a table file that does not read ------------------------------------
    // A table file that exists but does not load is kept exactly as it is
    // for the planner to repair: a value that does not convert, a broken
    // line, a failed save right after loading (LoadTable keeps the file by
    // itself when it fails on an existing file), or a header other than the
    // field definitions (the session restore keeps it, see
    // TableHeaderMismatch). While the file is kept:
    //   - SaveTable raises "Table <name> was not saved: its file could not
    //     be read when it was loaded and is kept exactly as it is. <reason>"
    //     and writes nothing;
    //   - no writer of the program may replace or delete the file
    //     (KeepFileUnchanged, platform/FileSystem.h), so SQL statements,
    //     backups and imports cannot write it either;
    //   - inserts, edits and deletes of the dataset raise "Table <name> is
    //     read-only: its file could not be read when it was loaded and is
    //     kept exactly as it is. <reason>", except those of LoadTable.
    // A later successful LoadTable ends it. reason names the file, the line
    // and the column where reading failed and what was expected there.
    void KeepTableFile(const std::string& reason);
    bool TableFileKept() const { return !keptReason_.empty(); }
    const std::string& TableFileKeptReason() const { return keptReason_; }
    // ---- the table file as this dataset knows it -----------------------------
    // True when the records may differ from the table file: they changed
    // since the dataset last loaded or saved the file (a post, a delete, a
    // close, an open-empty, a query result or a copy), it never did, this
    // program replaced the file since in another way (an SQL statement,
    // another dataset on the same file), or the program's decimal separator
    // changed since and the dataset has Float fields (the file must follow
    // the separator, the engine reads it so). A file changed only by another
    // program does not count: the dataset has nothing to write back.
    bool ChangedSinceTableFile() const;

    // Compares the first line of the table file with the names of the field
    // definitions, exactly and in order. Empty when they agree; else
    // "Table file <path>, line 1, column <n>: found ...; expected ..." with
    // the whole expected header. Raises EMervaneError when the file cannot
    // be read.
    std::string TableHeaderMismatch() const;

    // ---- query ----------------------------------------------------------
    std::vector<std::string>& SQL() { return sql_; }
    const std::vector<std::string>& SQL() const { return sql_; }
    void SetSQL(const std::vector<std::string>& lines) { sql_ = lines; }
    TNimbParameters& Parameters() { return parameters_; }
    const TNimbParameters& Parameters() const { return parameters_; }
    // Shortcut for Parameters().ParamByName(name).
    TNimbParameter& ParamByName(std::string_view name) { return parameters_.ParamByName(name); }
    // Runs the script (lines joined, parameters substituted) with a fresh
    // engine connected to the data folder; a result table replaces the
    // records. Never raises; returns QueryExecuted().
    bool ExecuteQuery();
    // The joined script and the substituted text of the last run.
    const std::string& ScriptText() const { return scriptText_; }
    const std::string& SubstitutedText() const { return substitutedText_; }

    // ---- master/detail -------------------------------------------------
    // One line per joined field: "detail=master", or one name for both sides.
    std::vector<std::string>& MasterFields() { return masterFields_; }
    const std::vector<std::string>& MasterFields() const { return masterFields_; }
    void SetMasterFields(const std::vector<std::string>& lines) { masterFields_ = lines; }
    TDataSource* MasterSource() const { return masterSource_; }
    // The data source's dataset must be a query dataset (else EMervaneError
    // "MasterSource of <name> must show a query dataset"). Adds this dataset
    // to that dataset's MasterDataSetToList (and removes it from a previous
    // master's list). nullptr unlinks.
    void SetMasterSource(TDataSource* source);
    // The master dataset linked through MasterSource, or nullptr.
    TNimbQueryDataSet* MasterDataSet() const { return masterDataSet_; }
    const std::vector<TNimbQueryDataSet*>& MasterDataSetToList() const { return details_; }
    const std::vector<TNimbReferentialKey*>& MasterRefKeysList() const { return masterKeys_; }
    const std::vector<TNimbReferentialKey*>& SlaveRefKeysList() const { return slaveKeys_; }

    // The one-record copy of the current record taken when editing,
    // inserting or deleting begins (AutoInc fields become Integer). The
    // values are taken at that moment and put into this dataset when it is
    // asked for, so edits that nobody reads the old values of do not pay
    // for a dataset post.
    TNimbBufDataset& OldValuesDataSet();

    // True while this dataset, as master, deletes or updates slave records,
    // or, as slave, copies joined fields into its new record.
    bool CascadingDelete() const { return cascadingDelete_; }
    bool CascadingUpdate() const { return cascadingUpdate_; }
    bool CascadingInsert() const { return cascadingInsert_; }

    void Close() override;
    void Open() override;
    void SetFilter(const std::string& text) override;

  protected:
    void NewRecordStep() override;
    void AfterInsertStep() override;
    void BeforeInsertStep() override;
    void BeforeEditStep() override;
    void BeforePostStep() override;
    void AfterPostStep(bool postedEdit) override;
    void BeforeDeleteStep() override;
    void AfterDeleteStep() override;
    void AfterScrollStep() override;
    bool AcceptRecordStep() override;
    bool RecordTestsAreQuiet() const override;
    bool RecordTestReads(int cell) const override;
    bool AfterScrollStepLeavesNoTrace() const override;
    bool EditStepsAreQuiet() const override;
    void QuietEditStep() override;
    bool FilterKeyRange(std::vector<int>& cells, std::vector<TVariant>& keys) const override;

  private:
    friend class TNimbReferentialKey;
    struct TFieldSource;
    class TInternalOperationScope;

    // Field set-up (persistence).
    void RepairFields();
    void SetUpFields(const TFieldSource& source);
    void CreateFromDefinitions();
    struct TParsedRows;
    struct TLoadColumn;
    std::vector<TLoadColumn> LoadColumns(int columns) const;
    void StoreLoadedValue(const TLoadColumn& column, std::string_view text, bool knownUtf8);
    // Append and Post of one loaded, queried or copied record; quietly
    // (without the events' scaffolding) when nothing can tell the difference.
    // AppendLoadedRecord returns what PostLoadedRecord is to be given.
    bool AppendLoadedRecord();
    void PostLoadedRecord(bool quiet);
    // Widens string field definitions to the longest text of their column in
    // the loaded rows, up to each definition's MaxSize (true when it widened
    // one); raises naming the file, line and column of a text beyond it.
    bool WidenFieldsForLoadedTexts(const TParsedRows& rows, const std::string& path,
                                   bool knownUtf8);
    std::vector<int32_t> StoredAutoIncNumbers(const TParsedRows& rows) const;
    void LogDuplicateNumbers(const std::vector<int32_t>& duplicates, size_t rowCount) const;
    void ReleaseKeptTableFile();
    void RefuseOutsideChange(const std::string& path) const;
    void RememberTableFile(const std::string& path, const std::optional<TFileStamp>& stamp);
    void RefuseChangeOfKeptTable() const;
    TParsedRows ParseRows(const std::string& path, const std::vector<std::string_view>& lines,
                          int columns) const;
    void LoadRows(const std::string& path, const TParsedRows& rows, bool knownUtf8);
    void PersistentSaveAfterResult();
    void PersistentSaveAfterChange();
    void ReconnectIfAny();
    void SetResultFlags(bool loaded, bool executed, bool opened);
    // Ends LoadTable and ExecuteQuery, whose failures are not raised: sets
    // the result flags on success, closes the dataset on failure, then
    // refreshes it when open (a failure there is kept in LastErrorText).
    bool EndSwallowedOperation(bool succeeded, bool loaded, bool executed);
    void ApplyMasterDetailCoupling(bool filtration);
    void RunExecuteQuery();
    void CopyResultTable(int resultIndex);

    // Master/detail and keys (links).
    bool DetailRuleApplies() const;
    bool DetailKeys(std::vector<int>& cells, std::vector<TVariant>& keys) const;
    void FilterTextKeys(std::vector<int>& cells, std::vector<TVariant>& keys) const;
    bool MatchesMaster() const;
    void RefreshDetails();
    bool RefreshedAsDetail() const;
    void CopyOldValues();
    void MaterializeOldValues();
    bool OldValuesStoreFits() const;
    bool KeyApplies(const TNimbReferentialKey& key, unsigned kind) const;
    void CascadeInsert();
    void CascadeUpdate(TNimbReferentialKey& key);
    void CascadeDelete(TNimbReferentialKey& key);
    void AddKey(TNimbReferentialKey* key, bool asMaster);
    void RemoveKey(TNimbReferentialKey* key);
    void AddDetail(TNimbQueryDataSet* detail);
    void RemoveDetail(TNimbQueryDataSet* detail);

    TNimbConnection* connection_ = nullptr;
    std::string tableName_;
    bool persistentSave_ = false;
    bool tableLoaded_ = false;
    bool memoryDataSetOpened_ = false;
    bool queryExecuted_ = false;
    bool dynamicFieldsCreated_ = false;
    std::string lastErrorText_;
    int32_t autoIncCounter_ = 0;
    bool masterDetailFiltration_ = false;
    bool disableMasterDetailFiltration_ = false;
    bool internalOperation_ = false;
    bool loadingTable_ = false;
    std::string keptReason_;  // why the table file is kept; empty when it is not
    std::string keptPath_;    // the path given to KeepFileUnchanged
    // The table file as the dataset last read or wrote it, and whether the
    // records changed since.
    std::optional<TFileStamp> fileStamp_;
    std::string fileStampPath_;
    char fileDecimalSeparator_ = '.';
    bool changedSinceFile_ = false;

    std::vector<std::string> sql_;
    TNimbParameters parameters_;
    std::string scriptText_;
    std::string substitutedText_;
    std::unique_ptr<TqelSQL> engine_;

    std::vector<std::string> masterFields_;
    TDataSource* masterSource_ = nullptr;
    TNimbQueryDataSet* masterDataSet_ = nullptr;
    std::vector<TNimbQueryDataSet*> details_;
    std::vector<TNimbReferentialKey*> masterKeys_;
    std::vector<TNimbReferentialKey*> slaveKeys_;
    TNimbBufDataset oldValues_;
    // The values of the last copy not yet put into oldValues_, per field.
    std::vector<TVariant> pendingOldValues_;
    bool oldValuesPending_ = false;
    bool cascadingDelete_ = false;
    bool cascadingUpdate_ = false;
    bool cascadingInsert_ = false;
    // FilterOptions as they were when the filter text was last parsed.
    TFilterOptions parsedFilterOptions_ = 0;
    // The cells and keys FilterTextKeys found for a filter text.
    struct TFilterTextKeys {
        bool Valid = false;
        std::string Text;
        TFilterOptions Options = 0;
        std::vector<int> Cells;
        std::vector<TVariant> Keys;
    };
    mutable TFilterTextKeys filterTextKeys_;
};
