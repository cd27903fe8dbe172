// The one place where mervane-cli connects the procedures of the layers
// above planning to the hooks the record rules and the session call.

#include "cli/CliSession.h"
#include "import/ImportVariants.h"
#include "mrp/ProcedureHooks.h"

void InstallProcedureHooks() {
    InstallCalculationProcedureHooks();
    InstallImportProcedureHooks();
}
