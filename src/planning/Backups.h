#pragma once
// Backups: named snapshots of every dataset of BackupDatasetList, kept in
// the dBase backup tables (DataModuleDBFBackupTables.h), each record marked
// with the BACKUPSID of its backup. Every line goes to the backup/restore
// log. The procedures set CalculationInProgress while they copy records and
// clear it at the end, also after a failure.

#include <cstdint>
#include <string>

class TDataModuleDBFBackupTables;
class TDataModuleMervaneDatabase;
class TDbf;
class TNimbQueryDataSet;

// Saves the session, appends a Backups record (TIMESTAMP now, BACKUPNAME
// "Backup_<id>_<short date> <long time>") and copies every dataset into its
// backup table under the new BACKUPSID. A backup table whose text fields are
// narrower than its dataset's fields are now (BackupFieldDefsFor) is first
// rebuilt wider, keeping its records, so that codes are backed up whole. A dataset (and, within it,
// a record) that fails is logged as "Error: " + message and the next one follows. Returns the new
// BACKUPSID, 0 when no Backups record could be appended. sessionJustSaved:
// the caller saved the session right before and changed nothing since, so
// the save refreshes only what it writes (TSessionRefresh::Written).
int32_t BackupDatasets(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups,
                       bool sessionJustSaved = false);

// Replaces every dataset's records by those of the backup of the current
// Backups record, with their identifiers. With the switch "Backup before
// restoring" the current data is backed up first. Before any dataset is
// changed every backup table of the backup is opened and checked (the file,
// its header, its record count against its size, the fields the datasets
// need, every value of the backup's records); when one fails the restore
// stops with a message naming the table and the reason, and no dataset
// changes. Persistent datasets write their CSV tables once each, through
// their own save. Returns false when the restore did not run.
bool RestoreBackup(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups);

// The cascade delete that runs before a Backups record is deleted: removes
// the records of its BACKUPSID from every backup table. The first failure
// raises, which abandons the deletion of the Backups record; tables already
// handled stay cleaned.
void BackupsBeforeDelete(TDataModuleDBFBackupTables& backups);

// Empties every backup table (Backups itself is emptied by the caller).
// The first failure raises.
void EmptyBackupTables(TDataModuleDBFBackupTables& backups);

// Copies every record of the dataset (from its first) into the open table,
// each with BACKUPSID = backupId and every field in its paired table field,
// and writes the table packed, straight from the dataset's values
// (TDbf::AppendToFileAndClose), which closes it; a dataset without records
// leaves the table open and unchanged. A record that fails is logged as
// "Error: " + message and skipped; a table without a field the dataset
// needs raises before anything is copied or written. A text
// longer than its table field is written cut and logged (StoreInDbfField,
// planning/internal/DbfFieldValues.h).
void CopyDatasetToBackupTable(TNimbQueryDataSet& dataset, TDbf& table, int32_t backupId);

// Appends to the (empty, open) dataset every record of the open table whose
// BACKUPSID is backupId, in the table's active index order, every field from
// its paired table field. The dataset's AutoIncCounter ends at the largest
// identifier restored, so new records never repeat one.
void CopyBackupTableToDataset(TDbf& table, TNimbQueryDataSet& dataset, int32_t backupId);
