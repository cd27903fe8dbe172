#pragma once
// Validation of the planning data before a calculation: the active orders
// (ValidateActiveOrders, declared in mrp/ActiveOrdersValidation.h, which
// this header includes) and the master data itself (ValidateProductsAndBoms),
// with the two commands that start them.
//
// Both work on the datasets of DataModuleMervaneDatabase(), stop at the
// first fault with one information box (through Dialogs()) and leave the
// grids on the faulty record. Errors raised by the datasets themselves
// propagate after the clean-up.

#include <optional>

#include "mrp/ActiveOrdersValidation.h"

// Checks every product of Products and its bill of materials: a zero or
// empty base quantity stops, a product without lines asks whether to go on
// (OK/Cancel), a line whose component base quantity is zero or empty stops.
// When all of that passed, the bills of materials are checked for a cycle (a
// product that is, directly or through its sub-products, its own
// component), which stops with a message naming it ("A -> B -> A"), with
// Products on the cycle's first product and Boms on its line. On success
// Products and Boms return to the rows they were on. True when everything
// passed (or the user went on past empty bills of materials).
bool ValidateProductsAndBoms();

// The "Validate orders" command: asks "Are you sure you want to start data
// validation?" (OK/Cancel), clears the MRP log, runs ValidateActiveOrders
// with CalculationInProgress set and the five result grids frozen, shows
// "Validation was successful." or "Validation failed!", then "Finished!".
// Returns the validation's result, nothing when the question was cancelled.
std::optional<bool> RunValidateOrdersCommand();

// The "Validate data" command: asks "Are you sure you want to start data
// validation?" (OK/Cancel), shows "Starting data validation. Please, be
// patient, this might take a while...", runs ValidateProductsAndBoms and
// shows "Validation successful!" or "Validation unsuccessful!". Returns the
// validation's result, nothing when the question was cancelled.
std::optional<bool> RunValidateDataCommand();
