// The one place where mervane-cli connects the procedures of the layers
// above planning to the hooks the record rules and the session call.

#include "cli/CliSession.h"
#include "mrp/ProcedureHooks.h"
#include "planning/CalculationHooks.h"

void InstallProcedureHooks() {
    // The import layer fills ImportRuleHooks() here once it exists; until
    // then those hooks stay empty and nothing runs.
    InstallCalculationProcedureHooks();
    (void)ImportRuleHooks();
}
