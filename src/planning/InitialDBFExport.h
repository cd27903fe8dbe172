#pragma once
// The one-off initial DBF export: a fresh dBase table of every dataset of
// BackupDatasetList (its fields only, no BACKUPSID) and a new Backups table,
// in the backup folder.
//
// An export never replaces an existing table file: the backup tables have
// the same names, and replacing them would throw away every saved backup.
// So the export stops at once when "Backups.dbf" exists (as it does from the
// first start-up on) and skips, with its message, every dataset whose table
// exists.

#include <string>

class TDataModuleDBFBackupTables;
class TDataModuleMervaneDatabase;
class TNimbQueryDataSet;

// CreateBackupsTable, then ExportDatasetToDBF for every dataset. Raises the
// failure of CreateBackupsTable before any dataset is exported.
void InitialDBFExport(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups);

// Creates and opens (then closes) "Backups.dbf" in the folder with the
// fields BACKUPNAME Character(20), BACKUPSID AutoInc, COMMENT Character(100),
// TIMESTAMP TimeStamp. Raises when the file exists or cannot be written.
void CreateBackupsTable(const std::string& folder);

// Writes every record of the dataset (from its first, with master/detail
// filtration suspended so that every record goes out) to "<name>.dbf" in the
// folder, one table field per dataset field. A failure shows
// " I could not export the dataset:<name>. \r\n<message>".
void ExportDatasetToDBF(TNimbQueryDataSet& dataset, const std::string& folder);
