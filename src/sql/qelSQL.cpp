// The engine object: catalog, catalog statements, the script dispatcher and
// name resolution.

#include "sql/qelSQL.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/ScopeExit.h"
#include "platform/TextCompare.h"
#include "sql/internal/qelSQLStatements.h"
#include "sql/internal/qelStatementState.h"
#include "sql/internal/qelTableCacheStore.h"
#include "sql/qelTableCache.h"
#include "sql/qelTableText.h"

namespace {

// A function-local static, so the one message is made on first use and every engine in the process
// reads and writes the same text.
std::string& ErrorTextStorage() {
    static std::string text;
    return text;
}

// TrimControls and ASCII lower-casing let ":Memory:" select the memory catalog too.
bool IsMemoryFolder(const std::string& folder) {
    return LowerCaseAscii(TrimControls(folder)) == ":memory:";
}

// The byte test settles the usual case without the locale comparison; IndexOfTable applies this
// rule, so the first catalog entry that either test matches wins.
bool SameTableName(const std::string& left, const std::string& right) {
    return left == right || CompareLocaleText(left, right) == 0;
}

}  // namespace

const std::string& ErrorText() { return ErrorTextStorage(); }
void SetErrorText(const std::string& text) { ErrorTextStorage() = text; }

// statement_ is made here and never reset, so the methods below use it without a null check.
TqelSQL::TqelSQL() : statement_(std::make_unique<TqelStatementState>()) {}

// A destructor that let an exception out would end the program, so failures while handing tables
// to the store are swallowed.
TqelSQL::~TqelSQL() {
    try {
        LeaveUnchangedFileTables();
    } catch (...) {
        // Whatever was not left is freed with the catalog.
    }
}

// Leaves every table read from a file to the store when no statement of
// this engine wrote it and its file still has the stamp it was read with.
void TqelSQL::LeaveUnchangedFileTables() {
    // allWritten_ is set once a writing statement named no table; after that any file table may
    // have changed, so none goes back.
    if (allWritten_ || !TableFileCacheEnabled()) return;
    // Moving a table out leaves a null slot in catalog_; this runs from the destructor, so no
    // lookup walks the catalog afterwards.
    for (std::unique_ptr<TqelRecordSet>& table : catalog_) {
        const auto file = fileTables_.find(table.get());
        // Only tables that OpenTable recorded in fileTables_ qualify, and none that a writing
        // statement named.
        if (file == fileTables_.end() || writtenTables_.count(table.get()) != 0) continue;
        if (table->Modified || !table->Persistent || table->IsVariable) continue;
        // A file that is gone, or whose stamp moved since the read, means the records may not
        // match it, so that table is freed instead.
        const std::optional<TFileStamp> now = FileStampOf(file->second.Key);
        if (!now || *now != file->second.Stamp) continue;
        // Statement state only; the records are as the file gave them.
        table->Cursor = 0;
        table->Alias.clear();
        // The store takes ownership under the file key and the stamp of the read; a later engine's
        // OpenTable gets the table back through TakeCachedTable only for that same key and stamp.
        sql_internal::LeaveCachedTable(file->second.Key, file->second.Stamp, std::move(table));
    }
}

// Runs from Dispatch's TWrittenMark after the statement, so a table the statement opened is
// already in the catalog; a name still absent has no table to hold back, and an empty name holds
// back every table.
void TqelSQL::MarkWritten(const std::string& name) {
    const int index = name.empty() ? -1 : IndexOfTable(name);
    if (name.empty()) allWritten_ = true;
    if (index > 0) writtenTables_.insert(RecordSet(index));
}

// Index 1 is catalog_[0]; 0 or anything past RecordSetCount() gives nullptr.
TqelRecordSet* TqelSQL::RecordSet(int index) const {
    if (index < 1 || index > RecordSetCount()) return nullptr;
    return catalog_[static_cast<size_t>(index - 1)].get();
}

bool TqelSQL::ReleaseResult(int index) {
    if (index < 1 || index > RecordSetCount()) return false;
    RemoveTable(index);
    return true;
}

// The pointer leaves the statement state and both sets before the table is freed, so no entry
// keeps an address that a later table could reuse; erasing renumbers the tables behind it, and the
// epoch bump makes expressions bind again.
void TqelSQL::RemoveTable(int index) {
    if (index < 1 || index > RecordSetCount()) return;
    TqelRecordSet* table = catalog_[static_cast<size_t>(index - 1)].get();
    statement_->Forget(table);
    fileTables_.erase(table);
    writtenTables_.erase(table);
    catalog_.erase(catalog_.begin() + (index - 1));
    BumpEpoch();
}

int TqelSQL::IndexOfTable(const std::string& name) const {
    for (size_t index = 0; index < catalog_.size(); ++index) {
        if (SameTableName(catalog_[index]->Name, name)) return static_cast<int>(index) + 1;
    }
    return -1;
}

// Lookup by identity; RunSubQuery uses it to learn whether a table it remembered still exists.
int TqelSQL::IndexOfTable(const TqelRecordSet* table) const {
    for (size_t index = 0; index < catalog_.size(); ++index) {
        if (catalog_[index].get() == table) return static_cast<int>(index) + 1;
    }
    return -1;
}

// A table that OpenTable appends sits at the end of the catalog and is found by the second lookup;
// in a memory catalog OpenTable adds an empty table but returns false, so the result is -1 with
// that table left behind.
int TqelSQL::FindTable(const std::string& name) {
    const int index = IndexOfTable(name);
    if (index > 0) return index;
    if (!OpenTable(name, true)) return -1;
    return IndexOfTable(name);
}

// In a memory catalog an unknown name leaves an empty table behind and still
// reports not found; so does a table file without any line.
bool TqelSQL::OpenTable(const std::string& name, bool fromFile) {
    // A memory catalog never reads files, whatever the caller asked.
    if (memoryCatalog_) fromFile = false;
    if (fromFile && !DirectoryExists(catalogFolder_)) return false;
    // A name already in the catalog is not opened twice; the caller sees false and the catalog is
    // unchanged.
    if (IndexOfTable(name) > 0) return false;
    const std::string path = TableFilePath(name);
    if (fromFile && (path.empty() || !FileExists(path))) return false;
    // The stamp is taken before the file is read: a change in between makes
    // the stamp older than the table, so the table is never taken for a
    // newer file.
    const std::optional<TFileStamp> stamp = fromFile ? FileStampOf(path) : std::nullopt;
    // Without a stamp there is no key, so the store is neither asked for nor given this table.
    const std::string key = stamp ? NormalFilePath(path) : std::string();
    // The store gives back a table that an earlier engine left under this key only when its stamp
    // equals the one just taken; otherwise the result is null and the file is read.
    std::unique_ptr<TqelRecordSet> table =
        stamp ? sql_internal::TakeCachedTable(key, *stamp) : nullptr;
    const bool cached = table != nullptr;
    if (!cached) table = std::make_unique<TqelRecordSet>();
    // Name is set on a cached table as well, so the catalog holds the name as asked here.
    table->Name = name;
    table->Persistent = fromFile;
    TqelRecordSet* added = table.get();
    catalog_.push_back(std::move(table));
    BumpEpoch();
    if (!fromFile) return false;
    // A table from the store is used as it is and not read again.
    const bool loaded = cached || added->LoadFromFile(path);
    // A freshly read table is recorded for the store only when IsSettled or IsOwnWriteStamp
    // accepts its stamp; a failed load leaves the table in the catalog and returns false.
    if (loaded && stamp && (cached || IsSettled(*stamp) || IsOwnWriteStamp(key, *stamp)))
        fileTables_[added] = {key, *stamp};
    return loaded;
}

// The new table is last, so the count is its index: with 3 tables the call returns 4.
int TqelSQL::AddRecordSet(const std::string& name) {
    auto table = std::make_unique<TqelRecordSet>();
    table->Name = name;
    catalog_.push_back(std::move(table));
    BumpEpoch();
    return RecordSetCount();
}

// The counter is read before it grows: the first call gives "$$$0", the next "$$$1".
std::string TqelSQL::NextResultName() { return "$$$" + std::to_string(resultCounter_++); }

// The length 3 keeps the NUL in the set; a bare literal would end the string before it. With
// folder "data" and name "Orders" the path is "data/Orders.csv".
std::string TqelSQL::TableFilePath(const std::string& name) const {
    if (name.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return std::string();
    return catalogFolder_ + "/" + name + ".csv";
}

int TqelSQL::Connect(const std::string& folder) {
    // The message is set first, so a 0 return leaves it in ErrorText(); after a success ExecuteSQL
    // replaces it with "OK" when this is the last statement.
    SetErrorText("Catalog " + folder + " does not exist");
    memoryCatalog_ = IsMemoryFolder(folder);
    if (memoryCatalog_ || DirectoryExists(folder)) {
        catalogFolder_ = folder;
        return -1;
    }
    return 0;
}

// Tables are written in catalog order; the first persistent modified table whose file is missing
// ends the commit with 0, leaving the tables before it written and those after it still modified.
int TqelSQL::CommitTables() {
    for (const auto& table : catalog_) {
        if (!table->Persistent || !table->Modified) continue;
        const std::string path = TableFilePath(table->Name);
        if (path.empty() || !FileExists(path)) return 0;
        table->SaveToFile(path);
        table->Modified = false;
    }
    return -1;
}

// Each persistent modified table is read again from its file; one whose file is gone stays
// modified and is skipped.
int TqelSQL::RollbackTables() {
    for (const auto& table : catalog_) {
        if (!table->Persistent || !table->Modified) continue;
        const std::string path = TableFilePath(table->Name);
        if (path.empty() || !FileExists(path)) continue;
        table->LoadFromFile(path);
        table->Modified = false;
    }
    // Reading a file again can change a table's fields, so expressions must bind again.
    BumpEpoch();
    return -1;
}

// An unknown name fails with a message, but a name that cannot stand for a file raises
// EMervaneError.
int TqelSQL::SaveTableAs(const std::string& name) {
    const int index = IndexOfTable(name);
    if (index < 0) {
        SetErrorText("SAVE TABLE: unknown table name " + name);
        return 0;
    }
    TqelRecordSet* table = RecordSet(index);
    const std::string path = TableFilePath(table->Name);
    if (path.empty())
        throw EMervaneError("Could not write file \"" + table->Name + ".csv\": invalid table name");
    // From here on the table counts as a file table, so COMMIT and ROLLBACK handle it.
    table->IsVariable = false;
    table->Persistent = true;
    table->SaveToFile(path);
    table->Modified = false;
    return -1;
}

int TqelSQL::ReleaseTable(const std::string& name) {
    const int index = IndexOfTable(name);
    if (index < 0) {
        SetErrorText("RELEASE TABLE: unknown table name " + name);
        return 0;
    }
    RemoveTable(index);
    return -1;
}

bool TqelSQL::LastJoinUsedHash() const { return statement_->LastJoinUsedHash(); }

// Both counters only grow, so their sum moves whenever either does.
uint64_t TqelSQL::BindingEpoch() const { return bindingEpoch_ + statement_->Epoch(); }

// Outside the output phase "T.f" names field f of the statement's table or
// alias T (exact letter case); any other name is a field of CurrentTable.
TqelVariableBinding TqelSQL::BindVariable(const std::string& name) {
    // Every empty binding returned here makes the expression push the name as its own text.
    const TqelRecordSet* table = statement_->CurrentTable();
    std::string_view field = name;
    const size_t dot = name.find('.');
    // In the output phase a dotted name is looked up whole, as a field of CurrentTable.
    if (!statement_->OutputPhase() && dot != std::string::npos) {
        const std::string qualifier = name.substr(0, dot);
        if (!statement_->HasTableName(qualifier)) return {};
        table = statement_->TableNamed(qualifier);
        field = std::string_view(name).substr(dot + 1);
    }
    if (table == nullptr) return {};
    const int fieldIndex = table->IndexOfField(field);
    if (fieldIndex < 0) return {};
    return TqelVariableBinding{table, fieldIndex};
}

// The lambda holds this, so the engine must outlive any tokenizer or expression that keeps the
// callback.
TqelSubQueryCallback TqelSQL::SubQueryCallback() {
    return [this](const std::string& text, std::vector<std::string>& items) {
        return RunSubQuery(text, items);
    };
}

// Runs an IN sub-query as a script of its own; the statement around it keeps
// its table names, current table and phase.
bool TqelSQL::RunSubQuery(const std::string& text, std::vector<std::string>& items) {
    TqelStatementState& state = *statement_;
    // EnterSubQuery raises the depth and the restore below lowers it, so the depth counts the
    // sub-queries open at once.
    if (state.SubQueryDepth() >= kMaxSubQueryDepth) {
        SetErrorText("Sub-queries nested too deeply: " + text);
        return false;
    }
    // The statement around the sub-query keeps the names, table and phase it
    // had, less the tables the sub-query removed.
    const std::unordered_map<std::string, TqelRecordSet*> names = state.TableNames();
    TqelRecordSet* const current = state.CurrentTable();
    const bool phase = state.OutputPhase();
    // The restore runs on every way out, including an early return or an exception from
    // ExecuteSQL; names and the current table come back only for tables still in the catalog, and
    // the epoch bump makes the outer expressions bind again.
    TScopeExit restore([&] {
        state.LeaveSubQuery();
        state.ClearTableNames();
        for (const auto& [name, table] : names) {
            if (IndexOfTable(table) > 0) state.MapTableName(name, table);
        }
        state.SetCurrentTable(IndexOfTable(current) > 0 ? current : nullptr);
        state.SetOutputPhase(phase);
        state.BumpEpoch();
    });
    state.EnterSubQuery();
    // ExecuteSQL clears the table names at each statement, which is why they were copied above.
    const int result = ExecuteSQL(text);
    // -1, success without a result table, counts as failure here, since there is no table to take
    // items from.
    if (result <= 0) return false;
    const TqelRecordSet* table = RecordSet(result);
    items.clear();
    // Only the first field of each row gives an item; a result with no fields gives an empty list.
    if (table->FieldCount() > 0) {
        for (const TqelRecord& record : table->Records)
            items.push_back(record.Field(0).value.str());
    }
    // The result table goes before the restore runs, so the restore sees the catalog without it.
    ReleaseResult(result);
    return true;
}

int TqelSQL::ExecuteSQL(const std::string& script) {
    SetErrorText(std::string());
    SetErrorText("Empty SQL statement");
    if (script.empty()) return 0;
    std::vector<std::string> statements = SplitStatementText(TrimControls(script), ';');
    // Blank statement texts are removed from the back, so each erase leaves the indexes still to
    // visit in place.
    for (size_t index = statements.size(); index-- > 0;) {
        if (TrimControls(statements[index]).empty()) statements.erase(statements.begin() + index);
    }
    if (statements.empty()) return 0;
    for (size_t index = 0; index < statements.size(); ++index) {
        // Aliases of one statement do not carry into the next.
        statement_->ClearTableNames();
        const int result = RunStatement(statements[index]);
        // The first failing statement ends the script; what the statements before it did remains.
        if (result == 0) return 0;
        // Only a full run sets "OK"; the script returns what its last statement returned, so
        // "SELECT ...; COMMIT" gives -1.
        if (index + 1 == statements.size()) {
            SetErrorText("OK");
            return result;
        }
    }
    return 0;
}

int TqelSQL::RunStatement(const std::string& statement) {
    std::string text;
    text.reserve(statement.size());
    // A CR LF pair becomes one space, and a lone CR or LF is kept: "a\r\nb" turns into "a b".
    for (size_t index = 0; index < statement.size(); ++index) {
        if (statement[index] == '\r' && index + 1 < statement.size() &&
            statement[index + 1] == '\n') {
            text.push_back(' ');
            ++index;
        } else {
            text.push_back(statement[index]);
        }
    }
    text = std::string(TrimControls(text));
    // Each check presets the message its failure leaves, so a 0 return carries a message.
    SetErrorText("Empty SQL statement");
    if (text.empty()) return 0;
    TqelSQLQuery query(*this);
    SetErrorText("Could not tokenize: " + text);
    TqelSQLTokenizer tokenizer(SubQueryCallback());
    if (!tokenizer.Tokenize(text, query.Tokens)) {
        // A failed sub-query keeps its own message, which names the problem.
        if (!tokenizer.SubQueryFailed()) SetErrorText("Could not tokenize: " + text);
        return 0;
    }
    SetErrorText("No tokens");
    if (query.Tokens.empty()) return 0;
    return Dispatch(query);
}

int TqelSQL::Dispatch(TqelSQLQuery& query) {
    // Statements that write a table name it at a fixed token; that table
    // never goes back to the store, also when the statement fails part-way.
    int writtenToken = -1;
    // The position of the written table's name: "UPDATE Orders ..." names it at token 1, "INSERT
    // INTO Orders ..." at token 2.
    switch (query.Tokens[0].Operator) {
        case tosqlUPDATE:
        case tosqlSAVETABLE:
        case tosqlRELEASETABLE:
            writtenToken = 1;
            break;
        case tosqlINSERT:
        case tosqlDELETE:
        case tosqlCREATE:
        case tosqlDROP:
        case tosqlALTER:
            writtenToken = 2;
            break;
        default:
            break;
    }
    // The destructor runs after the handler returns or throws, so a write that fails part-way
    // still holds its table back. The name is copied before the handler runs, as handlers may
    // erase tokens (SQLAssign does). A writing statement too short to hold its name gives an empty
    // name, which marks every table written.
    struct TWrittenMark {
        TqelSQL& engine;
        std::string name;
        bool active;
        ~TWrittenMark() {
            if (active) engine.MarkWritten(name);
        }
    } mark{*this,
           writtenToken >= 0 && static_cast<size_t>(writtenToken) < query.Tokens.size()
               ? TokenText(query, static_cast<size_t>(writtenToken))
               : std::string(),
           writtenToken >= 0};
    switch (query.Tokens[0].Operator) {
        case tosqlSELECT:
            return SQLSelect(query, nullptr);
        case tosqlINSERT:
            // Fewer than five tokens fails and leaves the dispatcher's "No tokens" message.
            if (query.Tokens.size() < 5) return 0;
            // Token 3 decides the form: "INSERT INTO T SELECT ..." copies a query, and anything
            // else takes values.
            return TokenIs(query, 3, tosqlSELECT) ? SQLInsertSelect(query) : SQLInsertValues(query);
        case tosqlUPDATE:
            return SQLUpdate(query);
        case tosqlDELETE:
            return SQLDelete(query);
        case tosqlCREATE:
            return SQLCreate(query);
        case tosqlDROP:
            return SQLDrop(query);
        case tosqlALTER:
            return SQLAlter(query);
        case tosqlCOMMIT:
            return SQLCommit(query);
        case tosqlROLLBACK:
            return SQLRollback(query);
        case tosqlCONNECT:
            return SQLConnect(query);
        case tosqlASSIGN:
            return SQLAssign(query);
        case tosqlSAVETABLE:
            return SQLSaveTable(query);
        case tosqlRELEASETABLE:
            return SQLReleaseTable(query);
        default:
            SetErrorText("Unknown SQL command");
            return 0;
    }
}
