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
    RunSummary(DataModuleMervaneDatabase().MultipleMRPProductsSummary);
}
