#pragma once
// Private helper types of TNimbQueryDataSet shared by its .cpp files.

#include <string>
#include <string_view>
#include <vector>

#include "querydataset/NimbQueryDataSet.h"

// Where a field set-up takes its field names (and, for some sources, types
// and sizes) from.
struct TNimbQueryDataSet::TFieldSource {
    enum class TKind { Csv, Query, DataSet, OwnDefinitions };
    TKind Kind = TKind::OwnDefinitions;
    std::vector<std::string> Names;
    int CsvSize = 250;                        // Csv: size of every String field
    std::vector<int> QuerySizes;              // Query: size per column
    const TFieldDefs* Definitions = nullptr;  // DataSet: the source's definitions
};

// The values of a table file's record lines, read before the first record
// is appended: every value's bytes one after the other, and per value (row
// by row, exactly Columns values per row) its end offset in Bytes.
struct TNimbQueryDataSet::TParsedRows {
    int Columns = 0;
    size_t Count = 0;
    std::string Bytes;
    std::vector<size_t> Ends;

    std::string_view Value(size_t row, int column) const {
        const size_t at = row * static_cast<size_t>(Columns) + static_cast<size_t>(column);
        const size_t start = at == 0 ? 0 : Ends[at - 1];
        return std::string_view(Bytes).substr(start, Ends[at] - start);
    }
};

// Where the values of one column of loaded rows go, found once per load:
// the field (nullptr for a column beyond the fields: its values are
// dropped) and the field's cell in the pending record (-1 when it has none,
// and then its setter takes the values).
struct TNimbQueryDataSet::TLoadColumn {
    TField* Field = nullptr;
    int Cell = -1;
};

// While loading, querying or copying into the dataset: the internal-operation
// flag is set and master/detail filtration suspended; both are put back at
// the end, also after a failure.
class TNimbQueryDataSet::TInternalOperationScope {
  public:
    explicit TInternalOperationScope(TNimbQueryDataSet& dataSet)
        : dataSet_(dataSet),
          savedInternal_(dataSet.internalOperation_),
          savedDisable_(dataSet.disableMasterDetailFiltration_) {
        dataSet_.internalOperation_ = true;
        dataSet_.SetDisableMasterDetailFiltration(true);
    }
    ~TInternalOperationScope() {
        dataSet_.internalOperation_ = savedInternal_;
        try {
            dataSet_.SetDisableMasterDetailFiltration(savedDisable_);
        } catch (...) {
            // the refresh of the coupling failed; the first error counts
        }
    }
    TInternalOperationScope(const TInternalOperationScope&) = delete;
    TInternalOperationScope& operator=(const TInternalOperationScope&) = delete;

  private:
    TNimbQueryDataSet& dataSet_;
    bool savedInternal_;
    bool savedDisable_;
};
