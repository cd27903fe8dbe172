#include "mrp/MRPSummaries.h"

#include "mrp/internal/MultipleMRPInternal.h"

using namespace mrp_internal;

namespace {

void RunSummary(TNimbQueryDataSet& summary) {
    summary.ExecuteQuery();
    RequireOpenResult(summary);
    summary.First();
}

}  // namespace

void CalculateMultipleMRPComponentsSummary() {
    RunSummary(DataModuleMervaneDatabase().MultipleMRPComponentsSummary);
}

void CalculateMultipleMRPProductsSummary() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& summary = module.MultipleMRPProductsSummary;
    // The statement joins the orders with their component rows, and the
    // engine refuses a join with an empty table. Without orders or without
    // component rows the summary is empty.
    if (module.MultipleMRPProducts.RecordCount() == 0 ||
        module.MultipleMRPComponents.RecordCount() == 0) {
        OpenEmptyResult(summary);
        return;
    }
    RunSummary(summary);
}
