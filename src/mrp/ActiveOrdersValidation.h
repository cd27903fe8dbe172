#pragma once
// Validation of the active production orders before a calculation.

// Checks every active order (MultipleMRPProducts) against Products and Boms,
// repairs what can be taken from Products (base quantity, description,
// units) and stops at the first fault it cannot repair, with one message and
// one MRP log line, leaving the cursor on the faulty order. Sets
// CalculationInProgress while it runs and clears it at the end (a plain
// flag: a calling calculation continues with it cleared). Returns true when
// every order passed.
bool ValidateActiveOrders();
