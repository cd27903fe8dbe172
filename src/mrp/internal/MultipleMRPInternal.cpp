/*
 * Shared helpers for the multiple-product calculation steps, working on the datasets of the
 * Mervane data module. Some raise EMervaneError when a statement's result is missing, or when a
 * dataset cannot be opened empty. Some read rows without moving the cursor: the stock by material,
 * and every bill-of-materials line, read in place or from the Boms1 copy. TFieldWriter chooses
 * quiet or Edit/Post writes once and keeps that choice for every later record.
 */
#include "mrp/internal/MultipleMRPInternal.h"

#include "planning/PlanningSchema.h"
#include "platform/Error.h"
#include "querydataset/EveryRecordShown.h"

namespace mrp_internal {

void SaveIfNotPersistent(TNimbQueryDataSet& dataset) {
    if (!dataset.PersistentSave()) dataset.SaveTable();
}

void TFieldWriter::Write() {
    // quiet_ is cached after the first call (1 means StoreQuietly, 0 means Edit/SetValue/Post), so
    // later records skip the EditsQuietly check.
    if (quiet_ < 0) quiet_ = dataset_.EditsQuietly(fields_) ? 1 : 0;
    if (quiet_ == 1) {
        dataset_.StoreQuietly(fields_, values_);
        return;
    }
    dataset_.Edit();
    // values_ was sized to fields_ in the constructor, so position index pairs each field with its
    // value.
    for (size_t index = 0; index < fields_.size(); ++index)
        fields_[index]->SetValue(values_[index]);
    dataset_.Post();
}

void RequireOpenResult(TNimbQueryDataSet& dataset) {
    if (dataset.Active()) return;
    std::string message = "Error while trying to execute query of the dataset " + dataset.Name();
    // The engine's text is added only when it has one, giving "...the dataset X: text" or just
    // "...the dataset X".
    if (!dataset.LastErrorText().empty()) message += ": " + dataset.LastErrorText();
    throw EMervaneError(message);
}

std::unordered_map<std::string, double> StockByMaterial(const TNimbQueryDataSet& stocks) {
    std::unordered_map<std::string, double> stockOf;
    ForEachStockRow(stocks, [&](const TVariant& code, double stock) {
        // try_emplace keeps the first row of a code: rows "A"=5 then "A"=7 give A -> 5, as a
        // look-up would.
        stockOf.try_emplace(code.ToString(), stock);
    });
    return stockOf;
}

std::vector<TBomLine> ReadEveryBomLine(TDataModuleMervaneDatabase& module) {
    TNimbQueryDataSet& boms = module.Boms;
    TNimbQueryDataSet& copy = module.Boms1;
    const TDatasetSchema* copySchema = FindDatasetSchema(copy.Name());
    // CalculationInProgress stays true for either path and is reset by the guard on return or
    // throw.
    TFlagGuard quiet(CalculationInProgress, true);
    // Boms shows every record in its index order; the copy would sort the
    // same records by the same fields (stably, after the copy's numbering of
    // BomsId in that order), so it would read them in the order they have.
    if (boms.Active() && copySchema != nullptr && !copySchema->IndexFieldNames.empty() &&
        boms.IndexFieldNames() == copySchema->IndexFieldNames) {
        TControlsGuard controls(boms);
        // Both guards outlive ReadBomLines, whose vector is complete before they are destroyed on
        // return.
        const TEveryRecordShown everyLine(boms);
        return ReadBomLines(boms);
    }
    // Declared before the copy, so Boms1 is closed again even when the copy or the read throws.
    TCloseGuard closeCopy(copy);
    copy.CopyFromDataset(boms);
    return ReadBomLines(copy);
}

void OpenEmptyResult(TNimbQueryDataSet& dataset) {
    if (dataset.OpenEmpty()) return;
    throw EMervaneError("Dataset " + dataset.Name() +
                        " could not be opened empty: " + dataset.LastErrorText());
}

std::vector<TDataSet*> MultipleMRPResultDatasets(TDataModuleMervaneDatabase& module) {
    return {&module.MultipleMRPProducts, &module.MultipleMRPComponents,
            &module.MultipleMRPComponentsSummary, &module.MultipleMRPProductsSummary,
            &module.PurchaseList};
}

}  // namespace mrp_internal
