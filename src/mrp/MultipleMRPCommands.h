#pragma once
// The window's commands of the multiple-product calculation as plain
// procedures, so that the window and mervane-cli run the same code: the
// question, the messages, the frozen grids, the MRP log and "Finished!".
//
// Errors that the procedures let escape propagate to the caller (the window
// shows them in its error box, mervane-cli prints them and exits with 1);
// CalculationInProgress is cleared and every control enabled before.

enum class TCommandOutcome {
    Cancelled,  // the user answered Cancel to the question: nothing ran
    Completed,  // the procedure ran to its end
    Failed      // the procedure stopped on a reported fault (validation failed)
};

// "CALCULATE MRP": question, message, DoFullMRPCalculation, "Finished!".
TCommandOutcome RunFullMRPCommand();

// "Recalculate Partially": with askFirst the question of the preparation
// page comes first; the result pages' buttons run without it.
TCommandOutcome RunPartialMRPCommand(bool askFirst);

// "Consolidate orders", "Apply quantity constraints", "Consolidate" (of the
// purchase list): question, cleared log, the procedure, its elapsed-time
// line, "Finished!".
TCommandOutcome RunConsolidateOrdersCommand();
TCommandOutcome RunApplyQuantityConstraintsCommand();
TCommandOutcome RunConsolidatePurchaseListCommand();

// "CALCULATE" of the materials usage list.
void RunUniqueComponentsCommand();
