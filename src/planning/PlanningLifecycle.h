#pragma once
// The start-up and close steps of the program that need no window, shared
// by the desktop program and mervane-cli.
//
// Start-up (each step in its own guard: a failure is shown as "Error: " +
// message through the dialogs and the next step runs all the same):
//   1. connect NimbConnection1 and set its DatabasePath (the data folder);
//   2. remove the temporary files of interrupted saves and report a
//      calculation that did not finish (planning/InterruptedWork.h);
//   3. with a backup module: its backup folder becomes the data folder and
//      Backups is opened for exclusive use (created when missing);
//   4. load MervaneOptions with CalculationInProgress set;
//   5. apply the separators, display format and precision of the options;
//   6. close every dataset of SessionDatasetList and size its string fields
//      (WidenStringFields, LimitStringFields);
//   7. RestoreSession (which ends with the single-product calculation hook).
// The dataset lists are built by the data module's constructor. The caller
// holds the data folder's lock (platform/FolderLock.h) when the folder
// exists.
//
// Close: SaveSession; when it fails as a whole, or one table could not be
// saved, one box shows "Error while saving datasets to underlying csv
// tables!\r\n" + the message (or the "I could not save table: ..." lines)
// and PlanningClose returns false. A failed save keeps the old file.
// Then, with a backup module: BackupDatasets when the switch "Backup on
// close" is set (not while a table file is kept unread: the session lacks
// that table; a log line says so), and Backups is packed, its indexes regenerated and it is
// closed; a failure of either is shown as
// "Error while saving backup file!\r\n" + message (the result stays that
// of the session save).
//
// Both work on the given module; the front end installs the dialogs, the log
// sink and the calculation hooks before it calls them.

#include <string>

class TDataModuleDBFBackupTables;
class TDataModuleMervaneDatabase;

// databasePath: "Data" for the folder Data beside the program file, or a
// path holding a directory separator, used as given. backups may be null
// (no backup tables).
void PlanningStartUp(TDataModuleMervaneDatabase& module, const std::string& databasePath,
                     TDataModuleDBFBackupTables* backups = nullptr);

// The data folder that a connection derives from databasePath (as above),
// ending with a directory separator.
std::string PlanningDataFolder(const std::string& databasePath);

bool PlanningClose(TDataModuleMervaneDatabase& module,
                   TDataModuleDBFBackupTables* backups = nullptr);
