#pragma once
// The state of the statement an engine runs (internal to the engine): the
// table whose fields unqualified names read, whether names are result
// columns (the output phase), the table names and aliases of the FROM list,
// the depth of IN sub-queries and whether the last join went through the
// hash. TqelSQL::BindVariable resolves names with it; the statement
// implementations change it through TqelSQL::Statement(). Every change of
// what a name resolves to moves Epoch on, which makes the expressions bind
// their names again.

#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>

class TqelRecordSet;

class TqelStatementState {
  public:
    TqelRecordSet* CurrentTable() const { return currentTable_; }
    void SetCurrentTable(TqelRecordSet* table) {
        if (currentTable_ == table) return;
        currentTable_ = table;
        ++epoch_;
    }
    bool OutputPhase() const { return outputPhase_; }
    void SetOutputPhase(bool outputPhase) {
        if (outputPhase_ == outputPhase) return;
        outputPhase_ = outputPhase;
        ++epoch_;
    }
    // The table of a table name or alias (exact letter case), or nullptr.
    TqelRecordSet* TableNamed(const std::string& name) const {
        const auto entry = tableNames_.find(name);
        return entry == tableNames_.end() ? nullptr : entry->second;
    }
    bool HasTableName(const std::string& name) const { return tableNames_.count(name) > 0; }
    void MapTableName(const std::string& name, TqelRecordSet* table) {
        tableNames_[name] = table;
        ++epoch_;
    }
    void ClearTableNames() {
        tableNames_.clear();
        ++epoch_;
    }
    const std::unordered_map<std::string, TqelRecordSet*>& TableNames() const {
        return tableNames_;
    }
    // Forgets a table that leaves the catalog (the caller moves the epoch).
    void Forget(const TqelRecordSet* table) {
        if (currentTable_ == table) currentTable_ = nullptr;
        for (auto entry = tableNames_.begin(); entry != tableNames_.end();) {
            entry = entry->second == table ? tableNames_.erase(entry) : std::next(entry);
        }
    }

    int SubQueryDepth() const { return subQueryDepth_; }
    void EnterSubQuery() { ++subQueryDepth_; }
    void LeaveSubQuery() { --subQueryDepth_; }

    bool LastJoinUsedHash() const { return lastJoinUsedHash_; }
    void SetLastJoinUsedHash(bool used) { lastJoinUsedHash_ = used; }

    uint64_t Epoch() const { return epoch_; }
    void BumpEpoch() { ++epoch_; }

  private:
    TqelRecordSet* currentTable_ = nullptr;
    bool outputPhase_ = false;
    std::unordered_map<std::string, TqelRecordSet*> tableNames_;
    int subQueryDepth_ = 0;
    bool lastJoinUsedHash_ = false;
    uint64_t epoch_ = 0;
};
