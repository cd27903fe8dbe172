// TNimbQueryDataSet::ExecuteQuery: the script is joined, its parameters put
// in (internal/ScriptText.h says how, safely), and run by a fresh engine
// connected to the data folder; a result table replaces the records.

#include <algorithm>

#include "platform/Encoding.h"
#include "platform/Error.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/internal/QueryDataSetParts.h"
#include "querydataset/internal/ScriptText.h"
#include "recordbuffer/DataSetGuards.h"
#include "sql/qelSQL.h"
#include "sql/qelTableText.h"

namespace {

// Frees the engine's result table when the copy ends, also after a failure.
// Frees the dataset's engine when the run ends, also after a failure: the
// engine holds every table its script read (whole bill-of-materials and
// component tables), and keeping it until the dataset's next run left one
// such catalog alive per query dataset, which multiplied the calculation's
// peak memory and the page faults that come with it.
class TEngineRelease {
  public:
    explicit TEngineRelease(std::unique_ptr<TqelSQL>& engine) : engine_(engine) {}
    ~TEngineRelease() { engine_.reset(); }
    TEngineRelease(const TEngineRelease&) = delete;
    TEngineRelease& operator=(const TEngineRelease&) = delete;

  private:
    std::unique_ptr<TqelSQL>& engine_;
};

class TResultRelease {
  public:
    TResultRelease(TqelSQL& engine, int index) : engine_(engine), index_(index) {}
    ~TResultRelease() { engine_.ReleaseResult(index_); }
    TResultRelease(const TResultRelease&) = delete;
    TResultRelease& operator=(const TResultRelease&) = delete;

  private:
    TqelSQL& engine_;
    int index_;
};

}  // namespace

bool TNimbQueryDataSet::ExecuteQuery() {
    TControlsGuard controls(*this);
    lastErrorText_.clear();
    bool executed = false;
    try {
        RepairFields();
        TInternalOperationScope scope(*this);
        RunExecuteQuery();
        executed = true;
    } catch (const std::exception& error) {
        lastErrorText_ = error.what();
    }
    return EndSwallowedOperation(executed, false, true);
}

void TNimbQueryDataSet::RunExecuteQuery() {
    if (connection_ == nullptr) throw EMervaneError("Dataset " + Name() + " has no NimbConnection");
    if (!connection_->Connected()) connection_->SetConnected(true);

    engine_.reset();
    engine_ = std::make_unique<TqelSQL>();
    TEngineRelease releaseEngine(engine_);
    const int connected =
        engine_->ExecuteSQL("connect to " + QuoteLiteral(connection_->DataFolder()));
    if (connected > 0) engine_->ReleaseResult(connected);
    if (connected == 0) {
        throw EMervaneError("Connection to database: " + connection_->DatabasePath() +
                            " failed! Error: " + ErrorText());
    }

    Close();
    scriptText_ = querydataset_internal::JoinScriptLines(sql_);
    std::vector<querydataset_internal::TScriptParameter> parameters;
    for (const TNimbParameter& parameter : parameters_.Items()) {
        parameters.push_back({parameter.Name, parameter.Value});
    }
    substitutedText_.clear();
    substitutedText_ = querydataset_internal::SubstituteParameters(scriptText_, parameters);

    int result = 0;
    try {
        result = engine_->ExecuteSQL(substitutedText_);
    } catch (const std::exception&) {
        throw EMervaneError("Error while trying to execute query." + ErrorText());
    }
    if (result > 0) CopyResultTable(result);
    // 0 (failure reported by result code only) and -1 leave the dataset closed.
}

void TNimbQueryDataSet::CopyResultTable(int resultIndex) {
    TResultRelease release(*engine_, resultIndex);
    const TqelRecordSet* table = engine_->RecordSet(resultIndex);
    if (table == nullptr) return;
    const int fieldCount = table->FieldCount();
    const int rowCount = table->RecordCount();

    TFieldSource source;
    source.Kind = TFieldSource::TKind::Query;
    source.Names = table->FieldNames;
    source.QuerySizes.assign(static_cast<size_t>(fieldCount), 0);
    // The columns' sizes serve only fields made anew from the result
    // (SetUpFields); fields that stay need no pass over every cell before the
    // copy (on a large sorted result a second round of scattered reads), and
    // the copy then checks each cell's UTF-8 as it reads it.
    const bool sized = InspectFields(source.Names) == TInspectFieldsResult::ifRebuild;
    // When every cell is valid UTF-8, the copy below need not check again.
    bool allUtf8 = true;
    for (int row = 0; sized && row < rowCount; ++row) {
        const TqelRecord& record = table->Records[static_cast<size_t>(row)];
        const int cells = std::min(fieldCount, record.FieldCount());
        for (int column = 0; column < cells; ++column) {
            const TqelCellText& cell = record.Fields[static_cast<size_t>(column)].value;
            const std::string_view text = cell;
            const bool utf8 = cell.IsShortAscii() || IsValidUtf8(text);
            allUtf8 = allUtf8 && utf8;
            const size_t length = utf8 ? text.size() : ConvertToUtf8(text).size();
            int& size = source.QuerySizes[static_cast<size_t>(column)];
            size = std::max(size, static_cast<int>(std::min<size_t>(length, 1u << 30)));
        }
    }
    for (int& size : source.QuerySizes) {
        if (size == 0) size = 255;
    }
    SetUpFields(source);
    Open();

    const std::vector<TLoadColumn> plan = LoadColumns(fieldCount);
    // The rows of a sorted result lie in memory in the order they were made:
    // the cells of the row a few rows ahead are asked for now.
    constexpr int kRowsAhead = 8;
    for (int row = 0; row < rowCount; ++row) {
        if (row + kRowsAhead < rowCount)
            table->Records[static_cast<size_t>(row + kRowsAhead)].Fields.Prefetch();
        const TqelRecord& record = table->Records[static_cast<size_t>(row)];
        const bool quiet = AppendLoadedRecord();
        TEditGuard unposted(*this);
        for (int column = 0; column < fieldCount; ++column) {
            if (column >= record.FieldCount()) {
                StoreLoadedValue(plan[static_cast<size_t>(column)], std::string_view(), true);
                continue;
            }
            const TqelCellText& cell = record.Fields[static_cast<size_t>(column)].value;
            const std::string_view text = cell.view();
            // Unsized, a cell's own check gives what the whole result's gives: a valid
            // cell is stored as it is either way, an invalid one converted.
            const bool utf8 = sized ? allUtf8 : cell.IsShortAscii() || IsValidUtf8(text);
            StoreLoadedValue(plan[static_cast<size_t>(column)], text, utf8);
        }
        PostLoadedRecord(quiet);
    }
    Refresh();
    First();
    PersistentSaveAfterResult();
}
