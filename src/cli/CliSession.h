#pragma once
// The start-up and close that mervane-cli runs around every command but
// `sql`, the same steps as the desktop program's (planning/PlanningLifecycle.h):
// the data module on the --data folder, the Backups table opened, options
// loaded and applied, string sizes, the session restored from the CSV files
// (log lines to the output stream); on the way out the session is saved, a
// backup is taken when the switch "Backup on close" is set, and Backups is
// packed and closed.

#include <memory>

#include "cli/CliContext.h"

class TBackupModuleScope;
class TDataModuleDBFBackupTables;
class TDataModuleMervaneDatabase;
class TDataModuleScope;

class TCliSession {
  public:
    // Reads the main window's switches from "SessionProperties/MainForm.xml"
    // (relative to the working folder), creates and installs the data module,
    // installs the procedure hooks and runs the start-up steps. The dialogs
    // and the log sink must already be installed. Raises EMervaneError when
    // the data folder does not exist, and when a table file exists but does
    // not read (the restore has shown which; nothing is written).
    explicit TCliSession(const TCliContext& context);
    // Uninstalls the data module (without saving: call Close first).
    ~TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;

    // Saves the session and closes the backups (the close step); false when
    // a table could not be saved (the message has been shown).
    bool Close();

    TDataModuleMervaneDatabase& Module() { return *module_; }
    TDataModuleDBFBackupTables& Backups() { return *backups_; }

  private:
    std::unique_ptr<TDataModuleMervaneDatabase> module_;
    std::unique_ptr<TDataModuleScope> scope_;
    std::unique_ptr<TDataModuleDBFBackupTables> backups_;
    std::unique_ptr<TBackupModuleScope> backupScope_;
};

// The data folder of --data as the connection takes it: absolute, ending
// with "/".
std::string CliDatabasePath(const std::string& dataFolder);

// Installs the procedures of the calculation layers into the planning hooks
// (planning/CalculationHooks.h). Called by TCliSession before start-up.
void InstallProcedureHooks();

// mervane-cli session: starts up and closes, nothing else.
int RunSessionCommand(TCliContext& context);
