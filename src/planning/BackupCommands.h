#pragma once
// The commands of the "Session Backup And Restore" page, shared by the
// window's buttons and mervane-cli: each asks its question (a warning with
// OK and Cancel unless noted), shows its notices and runs its procedure on
// the program's data module and backup module. A Cancel does nothing.

#include <cstdint>

// "Restore previous session": RestoreSession.
void RunRestoreSessionCommand();
// "Save session": SaveSession between its two notices.
void RunSaveSessionCommand();
// "Backup datasets": BackupDatasets between its two notices. Returns the new
// BACKUPSID, 0 when cancelled or when no backup record could be appended.
int32_t RunBackupDatasetsCommand();
// "Restore Backup": RestoreBackup of the current Backups record; "Restore
// finished!" only when it ran. Returns whether it ran.
bool RunRestoreBackupCommand();
// "Clear backups" (warning, Yes and Cancel): empties Backups, then every
// backup table, then packs Backups and regenerates its indexes.
void RunClearBackupsCommand();
// "Perform Initial DBF Export", no question.
void RunInitialDBFExportCommand();
// "Apply Data dictionary to TDBF files", no question: the dictionary
// "Mervane_Dictionary.fpd" of the working folder on the backup folder.
void RunApplyDataDictionaryCommand();
