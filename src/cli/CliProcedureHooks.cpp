// The one place where mervane-cli connects the procedures of the layers
// above planning to the hooks the record rules and the session call.

#include "cli/CliSession.h"
#include "mrp/PurchaseList.h"
#include "mrp/SingleMRP.h"
#include "planning/CalculationHooks.h"

void InstallProcedureHooks() {
    // The calculation layer fills CalculationHooks() (single-product MRP,
    // unique components) and the import layer ImportRuleHooks() here, once
    // they exist; until then the hooks stay empty and nothing runs.
    InstallSingleMRPHooks();
    CalculationHooks().CalculateUniqueComponents = CalculateUniqueComponents;
    (void)ImportRuleHooks();
}
