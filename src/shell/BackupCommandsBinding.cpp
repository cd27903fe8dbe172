/*
 * Binds the backup page to the backup module: it points the backups grid at the module's data
 * source and assigns a command to each button name.
 */
#include "shell/BackupCommandsBinding.h"

#include "planning/BackupCommands.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"

void BindBackupCommands(TFormMain& form, TDataModuleDBFBackupTables& backups) {
    // If the form has no grid of that name, the binding is skipped and the commands are still set.
    if (TDataGrid* grid = form.Grid("DBGridBackups")) {
        grid->GridModel()->SetDataSource(&backups.DataSourceBackups);
    }
    form.SetCommand("ButtonRestoreSessionClick", RunRestoreSessionCommand);
    form.SetCommand("ButtonSaveSessionClick", RunSaveSessionCommand);
    // These two commands are called through lambdas that pass no arguments.
    form.SetCommand("ButtonBackupDataSetsClick", []() { RunBackupDatasetsCommand(); });
    form.SetCommand("ButtonRestoreBackupClick", []() { RunRestoreBackupCommand(); });
    form.SetCommand("ButtonClearBackupsClick", RunClearBackupsCommand);
    form.SetCommand("ButtonInitialDBFExportClick", RunInitialDBFExportCommand);
    form.SetCommand("ButtonApplyDataDictionaryClick", RunApplyDataDictionaryCommand);
}
