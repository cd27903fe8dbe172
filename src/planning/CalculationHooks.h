#pragma once
// Replaceable entry points of procedures that live above the planning layer.
//
// The record rules and the session procedures of this layer start
// calculations (the single-product calculation, the unique components), and
// the import-variant rules run bodies of the import layer. Those procedures
// are built on this layer, so it cannot call them directly: each front end
// (the window, mervane-cli) installs them here at start-up. An empty hook
// means nothing runs. All procedures take no arguments: they work on the
// current records of the data module's datasets.

#include <functional>

struct TCalculationHooks {
    // Refills SingleMRPProducts from Products and calculates the current
    // product; reports its own failures (it is not expected to raise).
    std::function<void()> DoSingleMRPCalculation;
    // Calculates the components and footer of the current SingleMRPProducts row.
    std::function<void()> CalculateSingleMRP;
    // Recomputes the present component rows of the current product from its
    // target quantity, without re-reading the bill of materials; may raise.
    std::function<void()> RecalculateSingleMRP;
    // Rebuilds UniqueComponents and UniqueComponentsProducts.
    std::function<void()> CalculateUniqueComponents;
};

struct TImportRuleHooks {
    // After the post of a new import variant (NewImportVariantInserted set,
    // CalculationInProgress clear): give it its default destination rows.
    std::function<void()> NewImportVariantPosted;
    // After scroll of ImportToTables / ImportToFields (errors are ignored).
    std::function<void()> ImportToTablesAfterScroll;
    std::function<void()> ImportToFieldsAfterScroll;
};

// The process-wide hooks; empty until a front end installs them.
TCalculationHooks& CalculationHooks();
TImportRuleHooks& ImportRuleHooks();

// Runs the hook when it is set.
inline void RunHook(const std::function<void()>& hook) {
    if (hook) hook();
}
