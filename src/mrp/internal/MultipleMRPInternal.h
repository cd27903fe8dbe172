#pragma once
// Helpers shared by the multiple-product calculation steps (the calculation,
// summaries, purchase list, constraints and consolidation). Internal to the
// mrp library and its tests.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mrp/BomCycles.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "querydataset/NimbQueryDataSet.h"
#include "recordbuffer/DataSetGuards.h"

namespace mrp_internal {

// Writes the dataset to its table file unless it writes itself after every
// post (a persistent dataset is already current on disk).
void SaveIfNotPersistent(TNimbQueryDataSet& dataset);

// Raises EMervaneError naming the dataset and the engine's message when the
// dataset's statement left it closed. Used after statements whose result
// rows the next step reads.
void RequireOpenResult(TNimbQueryDataSet& dataset);

// The stock of each material in the open result of the grouped stock query
// (NimbQueryDataSetQryStocks2), by the material's code as a whole text: the
// first visible row of a code counts, as a look-up of the code finds it, and
// a row without a code is no material's. Reads the rows without moving the
// dataset's cursor.
std::unordered_map<std::string, double> StockByMaterial(const TNimbQueryDataSet& stocks);

// Calls visit(code, stock) for every visible row of that result that has a
// code (TVariant, double), in row order, without moving the cursor: the
// walk behind StockByMaterial, for callers that key the stock otherwise.
template <typename TVisit>
void ForEachStockRow(const TNimbQueryDataSet& stocks, TVisit&& visit) {
    const int material = stocks.FieldByName("Material").Index();
    const int stock = stocks.FieldByName("Stock").Index();
    const int rows = stocks.VisibleRecordCount();
    for (int row = 0; row < rows; ++row) {
        const TVariant& code = stocks.VisibleCell(row, material);
        if (!code.IsNull()) visit(code, stocks.VisibleCell(row, stock).ToDouble());
    }
}

// Opens the dataset empty with its own fields: the result of a statement
// that is not run because it joins an empty table (the engine refuses such
// a join; its result would have no row). Raises EMervaneError naming the
// dataset when it cannot be opened.
void OpenEmptyResult(TNimbQueryDataSet& dataset);

// Every bill-of-materials line, whatever the filters and the master/detail
// link of Boms show, in the order of the index of the working dataset Boms1
// (the order a copy into Boms1 would give them): read in place when Boms is
// sorted by that index, otherwise copied into Boms1 with the record rules
// silent, read, and the copy closed again.
std::vector<TBomLine> ReadEveryBomLine(TDataModuleMervaneDatabase& module);

// Writes values into some fields of record after record of a dataset that
// a calculation walks: quietly (StoreQuietly) when the dataset allows it for
// these fields, else by Edit, the fields' SetValue and Post. Decided once,
// on the first record written: the walks that use it run no code that could
// change the answer between records.
class TFieldWriter {
  public:
    TFieldWriter(TNimbQueryDataSet& dataset, std::vector<TField*> fields)
        : dataset_(dataset), fields_(std::move(fields)), values_(fields_.size()) {}
    // The value of the field at position index for the next Write.
    TVariant& operator[](size_t index) { return values_[index]; }
    // Stores the values into the current record.
    void Write();

  private:
    TNimbQueryDataSet& dataset_;
    std::vector<TField*> fields_;
    std::vector<TVariant> values_;
    int quiet_ = -1;  // -1 until decided
};

// The five datasets whose grids are frozen while a multiple-product procedure
// runs: MultipleMRPProducts, MultipleMRPComponents,
// MultipleMRPComponentsSummary, MultipleMRPProductsSummary, PurchaseList.
std::vector<TDataSet*> MultipleMRPResultDatasets(TDataModuleMervaneDatabase& module);

}  // namespace mrp_internal
