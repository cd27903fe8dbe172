#pragma once
// mervane-cli commands of the "Session Backup And Restore" page, run inside
// the session start-up and close (which takes a backup of its own when the
// switch "Backup on close" is set in the layout file). Questions are those
// of the page and are answered by --answer.

#include "cli/CliContext.h"

// backup [--comment TEXT]: "Backup datasets"; the comment goes into the new
// Backups record (a comment longer than its field, 100 bytes, is refused
// before any backup is taken). Exit 1 when no backup
// record could be appended.
int RunBackupCliCommand(TCliContext& context);
// backups: the Backups records as a table: BACKUPSID, BACKUPNAME, TIMESTAMP
// ("yyyy-mm-dd hh:mm:ss") and COMMENT.
int RunBackupsListCommand(TCliContext& context);
// restore-backup ID: "Restore Backup" of the backup ID. Exit 1 when there is
// no such backup or the restore did not run.
int RunRestoreBackupCliCommand(TCliContext& context);
// delete-backup ID: deletes the Backups record (after the navigator's
// question "Delete record?") and with it the backup's records of every
// backup table. Exit 1 when there is no such backup or the delete failed.
int RunDeleteBackupCommand(TCliContext& context);
// clear-backups: "Clear backups".
int RunClearBackupsCliCommand(TCliContext& context);
// initial-dbf-export: "Perform Initial DBF Export".
int RunInitialDBFExportCliCommand(TCliContext& context);
// save-session / restore-session: "Save session" / "Restore previous session".
int RunSaveSessionCliCommand(TCliContext& context);
int RunRestoreSessionCliCommand(TCliContext& context);
