/*
 * Runs InstallSingleMRPHooks, then points the calculation hooks' CalculateUniqueComponents entry
 * at this module's function.
 */
#include "mrp/ProcedureHooks.h"

#include "mrp/MaterialsUsageList.h"
#include "mrp/SingleMRP.h"
#include "planning/CalculationHooks.h"

void InstallCalculationProcedureHooks() {
    InstallSingleMRPHooks();
    CalculationHooks().CalculateUniqueComponents = CalculateUniqueComponents;
}
