#pragma once
// TMervaneProgram: the desktop program's lasting objects and its lifecycle.
//
// Creation (the main window's creation step): the window is built and its
// layout restored; the data module and the backup module are created and
// installed as the program's modules; the shared start-up steps run on the
// data folder (connect, Backups table, options, string sizes, session
// restore; each step reports its own failure and the next one runs); then
// the window's grids are bound to the module's data sources, and the generic
// dataset commands, the calculation commands and the explanations
// (ExplainCommandsBinding.h) to their operations; last
// the report module (DataModuleLazReports) is created and the Report and
// Print buttons bound to it. Binding after the restore keeps the grids out
// of the load. The commands whose procedures do not exist yet
// (single-product calculation, appends and moves of active orders,
// validations) stay unbound, so their buttons are disabled.
//
// One program at a time per data folder: before anything reads the folder
// the program takes its lock (platform/FolderLock.h). When another program
// holds it, the window shows the lock's message, nothing is loaded or
// saved, and Started() is false (the program entry then ends).
//
// Close (the window's close step): the session is saved, a backup is taken
// when "Backup on close" is checked and Backups is packed and closed (each
// failure is shown and the window closes all the same); then the window
// writes its layout file.
//
// The window is destroyed before the module, so no grid outlives its
// dataset.

#include <memory>
#include <string>

class TDataFolderLock;
class TBackupModuleScope;
class TDataModuleDBFBackupTables;
class TDataModuleMervaneDatabase;
class TDataModuleLazReports;
class TDataModuleScope;
class TFormExportToCSV;
class TFormFilters;
class TFormFind;
class TFormMain;

class TMervaneProgram {
  public:
    // databasePath: "Data" for the folder Data beside the program file, or a
    // folder path ending with a directory separator. layoutPath: the window
    // layout file ("SessionProperties/MainForm.xml").
    TMervaneProgram(const std::string& databasePath, const std::string& layoutPath);
    ~TMervaneProgram();
    TMervaneProgram(const TMervaneProgram&) = delete;
    TMervaneProgram& operator=(const TMervaneProgram&) = delete;

    // False when the data folder was in use by another program.
    bool Started() const { return module_ != nullptr; }
    TFormMain& Form() { return *form_; }
    TDataModuleMervaneDatabase& Module() { return *module_; }
    // The dialogs of the grids' Filter, Find and Export buttons, created
    // after the window's start in this order and reused; their layout
    // files lie beside the window's ("FilterForm.xml", "FindForm.xml").
    TFormExportToCSV& FormExportToCSV() { return *formExportToCSV_; }
    TFormFilters& FormFilters() { return *formFilters_; }
    TFormFind& FormFind() { return *formFind_; }
    TDataModuleDBFBackupTables& Backups() { return *backups_; }

  private:
    void CreateDatasetDialogs(const std::string& layoutPath);

    std::unique_ptr<TDataFolderLock> lock_;  // first: released last
    std::unique_ptr<TDataModuleMervaneDatabase> module_;
    std::unique_ptr<TDataModuleScope> scope_;
    std::unique_ptr<TDataModuleLazReports> reports_;
    std::unique_ptr<TDataModuleDBFBackupTables> backups_;
    std::unique_ptr<TBackupModuleScope> backupScope_;
    std::unique_ptr<TFormMain> form_;  // destroyed first, after the dialogs
    std::unique_ptr<TFormExportToCSV> formExportToCSV_;
    std::unique_ptr<TFormFilters> formFilters_;
    std::unique_ptr<TFormFind> formFind_;
};

// Binds the grids to the module's data sources and the generic Clear, Save
// and Load commands of every grid to the module's datasets.
void BindFormMainToModule(TFormMain& form, TDataModuleMervaneDatabase& module);

// Binds the commands of the calculation pages to their procedures (the
// program's data module must be installed when they run).
void BindCalculationCommands(TFormMain& form);

// Binds the commands of the import page to the import procedures.
void BindImportCommands(TFormMain& form);

// Connects the calculation procedures that the record rules and the session
// start, and the bodies of the import-variant rules (planning/CalculationHooks.h).
void InstallWindowProcedureHooks();
