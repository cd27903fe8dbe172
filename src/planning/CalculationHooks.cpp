/*
 * Provides the process-wide hook sets as function-local statics, created on first call.
 */
#include "planning/CalculationHooks.h"

TCalculationHooks& CalculationHooks() {
    static TCalculationHooks hooks;
    return hooks;
}

TImportRuleHooks& ImportRuleHooks() {
    static TImportRuleHooks hooks;
    return hooks;
}
