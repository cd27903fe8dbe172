#pragma once
// The full and partial multiple-product MRP calculation.
//
// Given the active production orders (MultipleMRPProducts, priority =
// ascending MultipleMRPProductsId) the calculation builds one component row
// per order and bill-of-materials line, hands the stock of each component to
// the orders in priority order, raises or appends production orders for
// short semi-finished components (the dependent-order explosion), decides
// per order whether and how much of it can be produced, and rebuilds the
// summaries and the purchase list. It is a fixed sequence of table saves,
// SQL statements and table loads over the datasets of
// DataModuleMervaneDatabase(); the switches come from MainWindowSwitches().
//
// Both variants write the calculation marker (planning/InterruptedWork.h)
// before they change the first result table and remove it after the last
// result table is saved; a run that is killed or stops with an error leaves
// it behind, and the next start reports the incomplete results.
//
// Errors are EMervaneError and propagate to the caller after the clean-up:
// CalculationInProgress is cleared and every dataset's controls are enabled
// again. Messages go through Dialogs(), log lines through AppendToMRPLog.

// Full calculation with its log lines (start, finish, time used); the body
// is CalculateMultipleMRPFull. Returns false when the validation before the
// calculation failed (nothing was calculated), true otherwise.
bool DoFullMRPCalculation();

// Partial calculation with its log lines; the body is
// CalculateMultipleMRPPartial: the component rows are kept as they stand
// (edited requirements included), only availability, shortages, order
// results, summaries and the purchase list are recomputed.
void DoPartialMRPCalculation();

// The bodies, without the log frame and the frozen grids.
bool CalculateMultipleMRPFull();
void CalculateMultipleMRPPartial();

// ---- the steps, in the order the calculation runs them ---------------------

// Passes of [consolidate, constrain, consolidate, rebuild components,
// allocate stock, explode] until the explosion adds nothing; then the
// visible component dataset is reloaded.
void CalculateMaterialsFull();
// Allocation of the present component rows, then the reload.
void CalculateMaterialsPartial();
// Writes the orders and rebuilds the component table from the bills of
// materials by the delete and insert statements (the statements of
// NimbQueryDataSetQryDeleteMultipleMRPComponents and
// NimbQueryDataSetQryAppendMultipleMRPComponents, the component formula in
// planning/internal/PlanningStatements.h); without active orders only the
// delete runs, and the table stays empty. Raises, before any
// statement runs, when an active order has a zero or empty base quantity
// (its requirements would divide by zero).
void AppendComponentsFromBoms();
// Stock allocation in priority order on the component table file: the stock
// totals of NimbQueryDataSetQryStocks2 and the requirement totals of
// NimbQueryDataSetQrySummaryRequirements. Returns the number of component
// rows.
int CalculateComponentAvailability();
// Raises or appends orders for short semi-finished components (the
// explodable shortages of NimbQueryDataSetFindExplodable against the order
// totals of NimbQueryDataSetFindExploded); true when it changed or added at
// least one order. When checkCycles is true it first
// stops with an error naming the cycle when the bills of materials reachable
// from the active orders contain one. Without component rows
// (anyComponentRow false) nothing can be short: the two statements are not
// run and no order changes.
bool ExplodeDependentRequirements(bool checkCycles, bool anyComponentRow);
void ReloadMultipleMRPComponents();
// QuantityCanBeProduced and QuantityThatCanBeProduced of every order.
void CalculateProductionOrders();
void CalculateProductionOrder();
// The two summaries, then the purchase list.
void CalculateSummaryTables();
void SaveMultipleMRPDatasets();
