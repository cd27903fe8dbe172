#pragma once
// TDataModuleDBFBackupTables: the dBase backup tables of the data folder.
//
//   Backups ("Backups.dbf"), one record per backup, shown through
//   DataSourceBackups:
//     BACKUPNAME  Character(50)  name, "Backup_<id>_<time stamp>"; editable
//     BACKUPSID   AutoInc        the backup's identifier
//     COMMENT     Character(100) free text
//     TIMESTAMP   TimeStamp      when the backup was taken
//   indexes BACKUPSID (primary, unique; the active one), BACKUPNAME,
//   TIMESTAMP, COMMENT. Deleting a record runs BackupsBeforeDelete
//   (Backups.h), which deletes the backup's records from every table below.
//
//   One backup table per dataset of BackupDatasetList, named like it
//   ("Products.dbf", ...): the dataset's fields in order, each named in
//   upper case and cut to 31 characters, then BACKUPSID Integer. AutoInc
//   becomes Integer, Float a Double, String Character with the dataset's
//   designed size except COMMENT of 500 (255), FILTERTEXT (255),
//   FILTERCOMMENT (100) and SOURCETABLEPATH (100). Indexes BACKUPSID and the
//   identifier (dataset name + "ID", upper case), the active index. A text
//   field is widened (BackupFieldDefsFor) when the dataset's field has
//   become wider than designed, so that longer codes are kept whole.
//
// Every table is level 7, created from these definitions when its file is
// missing at open, and lies in the backup folder (the connection's data
// folder). Backups is open for exclusive use from start-up to close; the
// other tables are opened for exclusive use inside one procedure each.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/Dbf.h"
#include "planning/DbfDataSet.h"
#include "recordbuffer/DataSource.h"

class TDataModuleDBFBackupTables {
  public:
    // Builds every table component closed, with its definitions.
    TDataModuleDBFBackupTables();
    ~TDataModuleDBFBackupTables();
    TDataModuleDBFBackupTables(const TDataModuleDBFBackupTables&) = delete;
    TDataModuleDBFBackupTables& operator=(const TDataModuleDBFBackupTables&) = delete;

    TDbfDataSet Backups;
    TDataSource DataSourceBackups;

    // The folder of every table. Set before a table is opened.
    const std::string& BackupFolder() const { return backupFolder_; }
    void SetBackupFolder(const std::string& folder);

    // The backup tables in the order of BackupDatasetList.
    const std::vector<TDbf*>& BackupTables() const { return tables_; }
    // The backup table of a dataset; raises EMervaneError when unknown.
    TDbf& TableByName(std::string_view datasetName);

    // Opens Backups for exclusive use in the backup folder (start-up).
    void OpenBackups();
    // Packs Backups, regenerates its indexes and closes it (close step).
    // Nothing happens when it is not open.
    void CloseBackups();

  private:
    std::vector<std::unique_ptr<TDbf>> owned_;
    std::vector<TDbf*> tables_;
    std::string backupFolder_;
};

// The field of a backup table that holds the dataset field of that name.
std::string BackupFieldName(std::string_view datasetFieldName);

// The field definitions the dataset's backup table needs now: the designed
// ones, with every text field as wide as the dataset's field is now (a load
// widens fields to their longest stored text) or as its longest text (the
// calculations store whole codes in fields of the designed size), when that
// is wider, at most the 255 bytes of a Character field. The shorter sizes
// of COMMENT, FILTERTEXT, FILTERCOMMENT and SOURCETABLEPATH stay. Reads the
// texts of the dataset's visible records without moving its cursor. Raises
// EMervaneError for a dataset without a backup table.
std::vector<TDbfFieldDef> BackupFieldDefsFor(TDataSet& dataset);

// The program's backup module; raises EMervaneError when none is installed.
TDataModuleDBFBackupTables& DataModuleDBFBackupTables();
bool HasDataModuleDBFBackupTables();
void SetDataModuleDBFBackupTables(TDataModuleDBFBackupTables* module);

class TBackupModuleScope {
  public:
    explicit TBackupModuleScope(TDataModuleDBFBackupTables& module);
    ~TBackupModuleScope();
    TBackupModuleScope(const TBackupModuleScope&) = delete;
    TBackupModuleScope& operator=(const TBackupModuleScope&) = delete;

  private:
    TDataModuleDBFBackupTables* saved_;
};
