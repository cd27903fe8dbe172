#pragma once
// Single-product MRP: for the current row of SingleMRPProducts, which
// components its target quantity needs, how much of each is on stock, what
// is short, and how much of the product the stock allows to make.
//
// The procedures work on the datasets of DataModuleMervaneDatabase():
// SingleMRPProducts (one row per product), SingleMRPComponents (detail: the
// component rows of the current product) and SingleMRPFooter (detail: one
// result row); the component rows come from the statement of
// SingleMRPComponents (the component formula) and the stock of each from
// NimbQueryDataSetQryStocks1 (planning/internal/PlanningStatements.h). They
// take no arguments and return at once while CalculationInProgress is set,
// so the dataset events that their own edits raise start no second
// calculation. Messages go through Dialogs().

#include <string>

// Refills SingleMRPProducts from Products, then calculates the current
// (first) product. An error that escapes either step is shown as
// "Error in procedure DoSingleMRPCalculation. " + message; nothing raises.
// The "Load and calculate" command and the session restore run it.
void DoSingleMRPCalculation();

// Re-runs the statement of SingleMRPProducts: one row per product of
// Products, ordered by Product, with the target quantity equal to the base
// quantity. A failure shows "Error in procedure
// AppendProductsToSingleMRPProducts." and does not raise.
void AppendProductsToSingleMRPProducts();

// The "Calculate" command and the after-scroll reaction of
// SingleMRPProducts: runs the component statement for the current product
// and its target quantity, then availability, shortages and the footer.
// On any failure the three datasets are re-created empty and nothing
// raises; a product whose base quantity is zero or empty is also reported
// by a message that names it (its requirements cannot be calculated).
void CalculateSingleMRP();

// The "Recalculate Partially" command and the rule after a required
// quantity was typed: recomputes requirement, availability, shortage and
// footer for the component rows present, from the current product's target
// quantity, without re-reading the bill of materials. Errors propagate to
// the caller (after the clean-up); a zero or empty base quantity raises an
// error naming the product.
void RecalculateSingleMRP();

// What one run of CalculateSingleMRP came to, for callers that need to know
// (the command-line front end): Ran is false when CalculationInProgress
// stopped it; Failed tells that it ended in its error trap (datasets
// re-created empty), with Error the message and MessageShown true when the
// user was already told.
struct TSingleMRPOutcome {
    bool Ran = false;
    bool Failed = false;
    bool MessageShown = false;
    std::string Error;
};
TSingleMRPOutcome RunSingleMRPCalculation();

// Installs DoSingleMRPCalculation, CalculateSingleMRP and
// RecalculateSingleMRP into the planning layer's calculation hooks, which
// the record rules and the session restore call.
void InstallSingleMRPHooks();
