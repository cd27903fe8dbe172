#pragma once
// The main window's switches that the procedures read: the calculation check
// boxes and the two backup check boxes. The window binds them to its check
// boxes; the command-line front end reads them from the window layout file.
// On a first run every one of them is checked.

#include <string>

class TPropertyStorage;

struct TMainWindowSwitches {
    bool CheckBoxValidateData = true;              // "Validate data"
    bool CheckBoxAutoCorrectData = true;           // correct data while validating
    bool CheckBoxExplodeDependent = true;          // dependent-order explosion
    bool CheckBoxApplyQuantityConstraints = true;  // lot-size rules
    bool CheckBoxConsolidateOrdersBefore = true;   // consolidate before constraints
    bool CheckBoxConsolidateOrdersAfter = true;    // consolidate after constraints
    bool CheckBoxSaveBackupsOnClose = true;        // "Backup on close"
    bool CheckBoxDoBackupBeforeRestore = true;     // "Backup before restoring"

    // Reads "<name>.Checked" of each switch present in the storage.
    void ReadFrom(const TPropertyStorage& storage);
    // Writes "<name>.Checked" of each switch.
    void WriteTo(TPropertyStorage& storage) const;
};

// The process-wide switch state.
TMainWindowSwitches& MainWindowSwitches();

// "SessionProperties/MainForm.xml", relative to the working folder.
inline const char* MainFormLayoutFile() { return "SessionProperties/MainForm.xml"; }
