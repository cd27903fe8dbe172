/*
 * The page's commands, each a thin wrapper: a question through Confirmed, a notice or two, then
 * one procedure on the module returned by DataModuleMervaneDatabase() or
 * DataModuleDBFBackupTables(). Cancelling returns at once with nothing changed.
 */
#include "planning/BackupCommands.h"

#include "planning/ApplyDataDictionary.h"
#include "planning/Backups.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/InitialDBFExport.h"
#include "planning/Session.h"
#include "platform/Dialogs.h"

namespace {

// Any answer IsAffirmative rejects counts as a refusal; buttons default to OK and Cancel, and only
// Clear backups passes Yes and Cancel.
bool Confirmed(const std::string& question, TMsgDlgButtons buttons = mbOK | mbCancel) {
    return IsAffirmative(Dialogs().MessageDlg(question, TMsgDlgType::Warning, buttons));
}

}  // namespace

void RunRestoreSessionCommand() {
    if (!Confirmed("This action will irreversibly delete current data and you will loose all data "
                   "unless you make backup.\r\n Are you sure you want to load new data from saved "
                   "session?")) {
        return;
    }
    RestoreSession(DataModuleMervaneDatabase());
}

void RunSaveSessionCommand() {
    if (!Confirmed("This action will irreversibly delete previously saved session and save "
                   "current data insetad. You will loose all previously saved data, unless you "
                   "make backup.\r\n Are you sure you want to save current session?")) {
        return;
    }
    Dialogs().ShowMessage("Starting saving session to persistent files, please be patient...");
    SaveSession(DataModuleMervaneDatabase());
    Dialogs().ShowMessage("Session saved to persistent CSV files.");
}

int32_t RunBackupDatasetsCommand() {
    // Cancel returns 0, the same value BackupDatasets gives when no backup record could be
    // appended.
    if (!Confirmed("Are you sure you want to backup datasets?")) return 0;
    Dialogs().ShowMessage(
        "DataSets of the current session will be saved to persistent backup.\r\nBackup record "
        "will be automatically created and named, but you can rename it afterwards.\r\nPlease, "
        "be patient...");
    const int32_t id = BackupDatasets(DataModuleMervaneDatabase(), DataModuleDBFBackupTables());
    Dialogs().ShowMessage("Backup finished!");
    return id;
}

bool RunRestoreBackupCommand() {
    if (!Confirmed("Are you sure you want to restore datasets from the currently selected backup "
                   "record?")) {
        return false;
    }
    Dialogs().ShowMessage(
        "I will automatically backup current session and then restore datasets from the "
        "currently selected backup record.\r\nPlease, be patient...");
    // A refused restore, such as one with no backup record or an unreadable backup table, skips
    // "Restore finished!" and returns false.
    if (!RestoreBackup(DataModuleMervaneDatabase(), DataModuleDBFBackupTables())) return false;
    Dialogs().ShowMessage("Restore finished!");
    return true;
}

void RunClearBackupsCommand() {
    if (!Confirmed("Are you sure that you want to delete all saved backups?", mbYes | mbCancel)) {
        return;
    }
    TDataModuleDBFBackupTables& backups = DataModuleDBFBackupTables();
    // The list of backups is emptied before the backup tables, so an error raised while emptying
    // those tables leaves no backup listed; PackTable then runs only when every table was emptied.
    backups.Backups.EmptyTable();
    EmptyBackupTables(backups);
    backups.Backups.PackTable();
}

void RunInitialDBFExportCommand() {
    InitialDBFExport(DataModuleMervaneDatabase(), DataModuleDBFBackupTables());
}

void RunApplyDataDictionaryCommand() {
    // The dictionary path is relative to the working folder; the tables it names without a folder
    // are looked for in the backup folder.
    ApplyDataDictionary(DataDictionaryFile(), DataModuleDBFBackupTables().BackupFolder());
}
