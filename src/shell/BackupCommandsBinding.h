#pragma once
// Binds the "Session Backup And Restore" page to the backup module: the grid
// DBGridBackups to DataSourceBackups and each button to its command
// (planning/BackupCommands.h). "Clear backup/restore log" belongs to the
// window itself.

class TDataModuleDBFBackupTables;
class TFormMain;

void BindBackupCommands(TFormMain& form, TDataModuleDBFBackupTables& backups);
