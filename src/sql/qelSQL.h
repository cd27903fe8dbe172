#pragma once
// The embedded SQL engine over text tables.
//
// Typical use (the query dataset library):
//   TqelSQL engine;
//   engine.ExecuteSQL("connect to '" + folder + "'");
//   const int result = engine.ExecuteSQL(script);   // may raise EMervaneError
//   if (result > 0) { TqelRecordSet* table = engine.RecordSet(result); ...
//                     engine.ReleaseResult(result); }
// Result codes: 0 failure (message in ErrorText()), -1 success without a
// result table, N > 0 success with the result table at catalog index N.
// Catalog indexes are 1-based; removing a table renumbers those behind it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/FileStamp.h"
#include "sql/internal/qelSQLExpression2.h"
#include "sql/qelRecordSet.h"

struct TqelSQLQuery;
class TqelStatementState;

class TqelSQL : public TqelVariableResolver {
  public:
    TqelSQL();
    ~TqelSQL() override;
    TqelSQL(const TqelSQL&) = delete;
    TqelSQL& operator=(const TqelSQL&) = delete;

    // Runs a script of statements separated by ";" and returns the result of
    // the last one, or 0 at the first failing statement. Errors raised inside
    // a statement (a condition that is not a boolean, a file error) propagate
    // as EMervaneError; ErrorText() then holds the message set last.
    int ExecuteSQL(const std::string& script);

    // Catalog.
    int RecordSetCount() const { return static_cast<int>(catalog_.size()); }
    // The table at 1-based index, or nullptr.
    TqelRecordSet* RecordSet(int index) const;
    // Removes and frees the table at index; false when index is outside.
    bool ReleaseResult(int index);
    // Catalog index of name (letter case ignored), opening the table from
    // its file when it is not in the catalog yet; -1 when not found. A file
    // that an earlier engine read and left unchanged is not read again
    // (sql/qelTableCache.h); the destructor leaves this engine's unchanged file
    // tables the same way.
    int FindTable(const std::string& name);
    bool OpenTable(const std::string& name, bool fromFile);
    // Appends an empty table; returns its index.
    int AddRecordSet(const std::string& name);
    // "$$$" + the result counter; the counter then grows by 1.
    std::string NextResultName();
    // Catalog index of name without opening files, or -1.
    int IndexOfTable(const std::string& name) const;
    int IndexOfTable(const TqelRecordSet* table) const;
    // Removes the table at index from the catalog (and from the statement
    // state); nothing when index is outside.
    void RemoveTable(int index);

    // Catalog statements; each returns -1 for success and 0 for failure.
    int Connect(const std::string& folder);
    int CommitTables();
    int RollbackTables();
    int SaveTableAs(const std::string& name);
    int ReleaseTable(const std::string& name);

    const std::string& CatalogFolder() const { return catalogFolder_; }
    bool MemoryCatalog() const { return memoryCatalog_; }
    // The table file of name in the catalog folder; empty when name cannot
    // stand for a file (it holds a path separator or a NUL).
    std::string TableFilePath(const std::string& name) const;

    // Joins answer key equalities through a hash of one side (default on);
    // off makes every join visit all row combinations. Results are the same.
    void SetHashJoinEnabled(bool enabled) { hashJoinEnabled_ = enabled; }
    bool HashJoinEnabled() const { return hashJoinEnabled_; }
    // A join whose tables' row counts multiply to more than this many row
    // combinations fails with "SELECT: too many row combinations" instead of
    // running (practically) forever. Default 1e12.
    void SetMaxJoinCombinations(double limit) { maxJoinCombinations_ = limit; }
    double MaxJoinCombinations() const { return maxJoinCombinations_; }
    // A join whose result reaches more rows than this fails with "SELECT: the
    // result has more than N rows" and frees the rows it made, instead of
    // taking the machine's memory. Default 50 million.
    void SetMaxResultRows(size_t limit) { maxResultRows_ = limit; }
    size_t MaxResultRows() const { return maxResultRows_; }
    // Whether the last join SELECT went through the hash (for tests).
    bool LastJoinUsedHash() const;

    // Name resolution for expressions.
    uint64_t BindingEpoch() const override;
    TqelVariableBinding BindVariable(const std::string& name) override;

    // The state of the running statement, for the statement implementations
    // (sql/internal/qelStatementState.h).
    TqelStatementState& Statement() { return *statement_; }
    // Runs an IN sub-query in this engine, keeping the running statement's
    // state.
    TqelSubQueryCallback SubQueryCallback();

  private:
    // A table read from its file: the file's key and stamp as it was read.
    struct TFileTable {
        std::string Key;
        TFileStamp Stamp;
    };

    int RunStatement(const std::string& text);
    int Dispatch(TqelSQLQuery& query);
    void MarkWritten(const std::string& name);
    void LeaveUnchangedFileTables();
    bool RunSubQuery(const std::string& text, std::vector<std::string>& items);
    void BumpEpoch() { ++bindingEpoch_; }

    std::vector<std::unique_ptr<TqelRecordSet>> catalog_;
    std::string catalogFolder_;
    bool memoryCatalog_ = false;
    int32_t resultCounter_ = 0;
    std::unique_ptr<TqelStatementState> statement_;
    uint64_t bindingEpoch_ = 1;  // moves with catalog changes; see BindingEpoch()
    bool hashJoinEnabled_ = true;
    double maxJoinCombinations_ = 1e12;
    size_t maxResultRows_ = 50000000;
    // Tables read from files that may go back to the store, and the tables
    // a statement that writes tables named (all of them after a statement
    // whose table could not be told).
    std::unordered_map<const TqelRecordSet*, TFileTable> fileTables_;
    std::unordered_set<const TqelRecordSet*> writtenTables_;
    bool allWritten_ = false;
};

// The engine's last message, one text for the whole process.
const std::string& ErrorText();
void SetErrorText(const std::string& text);
