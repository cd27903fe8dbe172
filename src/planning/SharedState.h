#pragma once
// Process-wide flags shared by the procedures, the record rules and the
// window.

// Set by procedures that change many rows (calculations, appends,
// consolidations, constraints, validations, imports, session and backup
// procedures, start-up while options load) and cleared in their clean-up.
// A plain flag, not a counter: a nested procedure that clears it clears it
// for its caller too. Record rules and after-scroll reactions do nothing
// while it is set; ClearDataset then empties without asking.
inline bool CalculationInProgress = false;

// Set for the whole import run; the synchronised browsing of the import grids
// does nothing while it is set.
inline bool ImportInProgress = false;

// Sets CalculationInProgress for its lifetime and clears it at the end, also
// after an exception (it clears, it does not restore: the flag is not a
// counter).
class TCalculationInProgressGuard {
  public:
    TCalculationInProgressGuard() { CalculationInProgress = true; }
    ~TCalculationInProgressGuard() { CalculationInProgress = false; }
    TCalculationInProgressGuard(const TCalculationInProgressGuard&) = delete;
    TCalculationInProgressGuard& operator=(const TCalculationInProgressGuard&) = delete;
};
