// Taking, restoring and deleting backups in the dBase backup tables.

#include "planning/Backups.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/Session.h"
#include "planning/SharedState.h"
#include "planning/internal/DatasetCopyGuard.h"
#include "planning/internal/DbfFieldValues.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Logs.h"
#include "platform/MainWindowSwitches.h"
#include "platform/TimeFormat.h"

using planning_internal::DbfValueRefOf;
using planning_internal::SetFieldFromDbf;
using planning_internal::StoreInDbfField;
using planning_internal::TDatasetCopyGuard;

namespace {

using TFieldPairs = std::vector<std::pair<TField*, TDbfField*>>;

// Every dataset field with the table field that holds it. Raises the
// table's "Field not found" for the first one missing.
TFieldPairs PairFields(TNimbQueryDataSet& dataset, TDbf& table) {
    TFieldPairs pairs;
    for (int index = 0; index < dataset.FieldCount(); ++index) {
        TField& field = dataset.Fields(index);
        pairs.emplace_back(&field, &table.FieldByName(BackupFieldName(field.FieldName())));
    }
    return pairs;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string IdentifierField(const TNimbQueryDataSet& dataset) { return dataset.Name() + "Id"; }

// Opens a backup table of the procedure for exclusive use in the folder.
void OpenExclusive(TDbf& table, const std::string& folder) {
    table.SetFilePath(folder);
    table.SetExclusive(true);
    table.Open();
}

// OpenExclusive for writing a backup into the table: a table file that
// does not exist yet is written once, with the backup's records, instead
// of empty first and then again.
void OpenExclusiveForBackup(TDbf& table, const std::string& folder) {
    table.SetFilePath(folder);
    if (table.OpenMode() != TDbfOpenMode::omAutoCreate || FileExists(table.FullPath())) {
        OpenExclusive(table, folder);
        return;
    }
    table.SetExclusive(true);
    table.OpenAsNew();
}

// Runs one clean-up step; its failure is kept in failure when that holds
// none yet, so the steps after it still run.
void KeepFirstFailure(std::string& failure, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        if (failure.empty()) failure = error.what();
    }
}

// Packs (when asked) and regenerates the indexes of a table, closes it
// whatever happened before, and ends its exclusive use.
void FinishTable(TDbf& table, bool pack, std::string& failure) {
    KeepFirstFailure(failure, [&] {
        if (pack && table.Active()) {
            table.Pack();
            table.RegenerateIndexes();
        }
    });
    KeepFirstFailure(failure, [&] { table.Close(); });
    table.SetExclusive(false);
}

int32_t AppendBackupRecord(TDataModuleDBFBackupTables& backups) {
    TDbfDataSet& records = backups.Backups;
    if (!records.Active()) {
        throw EMervaneError("The list of backups " + records.Table().FullPath() +
                            " is not open, so no backup can be taken");
    }
    const TClockReading now = ClockNow();
    records.Append();
    records.FieldByName("TIMESTAMP").SetValue(TVariant(LocalDateTimeDays(now)));
    records.Post();
    // The table numbers the record when it is posted: the name is completed
    // with that number right after.
    const int32_t id = records.FieldByName("BACKUPSID").AsInteger();
    const std::string name = "Backup_" + std::to_string(id) + "_" + FormatShortDateLongTime(now);
    records.Edit();
    records.FieldByName("BACKUPNAME").SetAsString(name);
    records.Post();
    AppendToBackupLog("New backup record appended. Backup ID: " + std::to_string(id) +
                      ", backup name: " + records.FieldByName("BACKUPNAME").AsString() + ".");
    return id;
}

// Appends every record of the dataset (from its first) to the open table,
// each with BACKUPSID = backupId: CopyDatasetToBackupTable without the
// write, for the caller to run inside one.
void AppendDatasetRecords(TNimbQueryDataSet& dataset, TDbf& table, int32_t backupId) {
    // What to copy, worked out once: each field with its position in a
    // row's stored values (-1: none, the field reads as null), its table
    // field and the longest text that field holds whole.
    struct TCopyStep {
        const TField* Field;
        int Cell;
        TDbfField* Stored;
        size_t TextRoom;
    };
    std::vector<TCopyStep> steps;
    for (const auto& [field, stored] : PairFields(dataset, table)) {
        const bool character = stored->DataType() == TDbfFieldType::Character;
        steps.push_back({field, field->FieldDefIndex(), stored,
                         character ? static_cast<size_t>(stored->Size()) : SIZE_MAX});
    }
    TDbfField& backupField = table.FieldByName("BACKUPSID");
    TDbfValueRef backup;
    backup.Kind = TDbfValueKind::Integer;
    backup.Integer = backupId;
    const TField* identifier = dataset.FindField(IdentifierField(dataset));
    const TVariant null;
    TDbfValue converted;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        // The values are read where the dataset keeps them (the current
        // record is the row's) and written straight into the record.
        const TVariant* cells = dataset.CurrentRecordCells();
        try {
            table.Append();
            backupField.SetValue(backup);
            for (const TCopyStep& step : steps) {
                const TVariant& cell = cells != nullptr && step.Cell >= 0 ? cells[step.Cell] : null;
                const TDbfValueRef value = DbfValueRefOf(*step.Field, cell, converted);
                // Only a text too long for its field needs the cut with its
                // warning.
                if (value.Kind == TDbfValueKind::Text && value.Text.size() > step.TextRoom) {
                    StoreInDbfField(*step.Field, value, *step.Stored, identifier);
                } else {
                    step.Stored->SetValue(value);
                }
            }
            table.Post();
        } catch (const std::exception& error) {
            table.Cancel();
            AppendToBackupLog(std::string("Error: ") + error.what());
        }
    }
}

// A table written before the dataset's texts became longer is rebuilt with
// the wider fields first, keeping the records of the earlier backups.
void WidenForDataset(TDbf& table) {
    if (table.WidenCharacterFields(table.FieldDefs())) {
        AppendToBackupLog("The backup table " + table.TableName() +
                          " was rebuilt with wider text fields for longer texts of its "
                          "dataset; the records of earlier backups are kept.");
    }
}

// The backup's records appended to an existing table file without reading
// the records of the earlier backups into memory (the file grows with every
// backup kept). False, with nothing done, when the dataset has no records
// (the table is then packed in memory, written only when that changes
// it), the file does not exist yet or the table must be widened first.
bool AppendWithoutReading(TNimbQueryDataSet& dataset, TDbf& table, const std::string& folder,
                          int32_t id) {
    if (dataset.VisibleRecordCount() == 0) return false;
    table.SetFilePath(folder);
    if (!FileExists(table.FullPath())) return false;
    table.SetExclusive(true);
    return table.AppendToFileWithoutReading([&] { AppendDatasetRecords(dataset, table, id); });
}

void BackupOneDataset(TNimbQueryDataSet& dataset, TDbf& table, const std::string& folder,
                      int32_t id) {
    AppendToBackupLog("Creating backup for the dataset: " + dataset.Name());
    try {
        TDatasetCopyGuard prepared(dataset, true);
        std::string failure;
        KeepFirstFailure(failure, [&] {
            table.FieldDefs() = BackupFieldDefsFor(dataset);
            if (AppendWithoutReading(dataset, table, folder, id)) return;
            OpenExclusiveForBackup(table, folder);
            WidenForDataset(table);
            CopyDatasetToBackupTable(dataset, table, id);
        });
        KeepFirstFailure(failure, [&] { prepared.Restore(); });
        FinishTable(table, true, failure);
        if (!failure.empty()) throw EMervaneError(failure);
    } catch (const std::exception& error) {
        AppendToBackupLog(std::string("Error: ") + error.what());
    }
}

// Why the backup table of the dataset cannot give back the backup's
// records, or empty when it can.
std::string BackupTableProblem(TNimbQueryDataSet& dataset, const TDbf& design,
                               const std::string& folder, int32_t id) {
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName(design.TableName());
    if (!FileExists(table.FullPath())) return "the file " + table.FullPath() + " does not exist";
    try {
        table.Open();
        PairFields(dataset, table);
        TDbfField& backupId = table.FieldByName("BACKUPSID");
        if (backupId.DataType() != TDbfFieldType::Integer) {
            return "its field BACKUPSID is not an integer field";
        }
        table.SetFilter("BACKUPSID=" + std::to_string(id));
        table.SetFiltered(true);
        for (table.First(); !table.Eof(); table.Next()) {
            for (int index = 0; index < table.FieldCount(); ++index) table.Fields(index).Value();
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// The check before any dataset changes; shows and logs why it fails.
bool BackupTablesUsable(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups,
                        int32_t id) {
    for (size_t index = 0; index < module.BackupDatasetList.size(); ++index) {
        const TDbf& table = *backups.BackupTables()[index];
        const std::string problem =
            BackupTableProblem(*module.BackupDatasetList[index], table, backups.BackupFolder(), id);
        if (problem.empty()) continue;
        const std::string message =
            "The backup could not be restored and no dataset was "
            "changed: the backup table " +
            table.TableName() + " cannot be read. " + problem;
        AppendToBackupLog("Error: " + message);
        Dialogs().ShowMessage(message);
        return false;
    }
    return true;
}

void RestoreOneDataset(TNimbQueryDataSet& dataset, TDbf& table, const std::string& folder,
                       int32_t id) {
    AppendToBackupLog("Restoring dataset: " + dataset.Name() +
                      " from DBF table:" + table.TableName());
    try {
        TDatasetCopyGuard prepared(dataset, false);
        const std::string indexName = BackupFieldName(IdentifierField(dataset));
        table.SetIndexName(indexName);
        AppendToBackupLog("Checking indexes....IndexName: " + indexName +
                          ", IndexFieldNames: " + table.IndexFieldNames());
        const bool persistent = dataset.PersistentSave();
        std::string failure;
        KeepFirstFailure(failure, [&] {
            OpenExclusive(table, folder);
            dataset.Close();
            if (!dataset.OpenEmpty()) throw EMervaneError(dataset.LastErrorText());
            // The records are written to the table file once, below, instead
            // of after every post.
            dataset.SetPersistentSave(false);
            CopyBackupTableToDataset(table, dataset, id);
        });
        dataset.SetPersistentSave(persistent);
        KeepFirstFailure(failure, [&] { prepared.Restore(); });
        FinishTable(table, false, failure);
        if (!failure.empty()) throw EMervaneError(failure);
        if (persistent) dataset.SaveTable();
    } catch (const std::exception& error) {
        AppendToBackupLog(std::string("Error: ") + error.what());
    }
}

}  // namespace

void CopyDatasetToBackupTable(TNimbQueryDataSet& dataset, TDbf& table, int32_t backupId) {
    // Without records nothing is added: the table stays open for the
    // caller's pack, which writes only what changed.
    if (dataset.VisibleRecordCount() == 0) {
        AppendDatasetRecords(dataset, table, backupId);
        return;
    }
    // Paired once before the append (which pairs them again for its
    // copy): a field the table lacks raises before the file is touched.
    PairFields(dataset, table);
    table.AppendToFileAndClose([&] { AppendDatasetRecords(dataset, table, backupId); });
}

void CopyBackupTableToDataset(TDbf& table, TNimbQueryDataSet& dataset, int32_t backupId) {
    const std::string filter = "BACKUPSID=" + std::to_string(backupId);
    table.SetFilter(filter);
    table.SetFiltered(true);
    AppendToBackupLog("Filtering " + table.TableName() + " by: " + filter);
    const std::string identifier = IdentifierField(dataset);
    TDbfField& storedIdentifier = table.FieldByName(BackupFieldName(identifier));
    TField& datasetIdentifier = dataset.FieldByName(identifier);
    const TFieldPairs pairs = PairFields(dataset, table);
    table.First();
    // The first record appended receives the first stored identifier.
    if (!table.Eof())
        dataset.SetAutoIncCounter(static_cast<int32_t>(storedIdentifier.AsInteger() - 1));
    int64_t largest = dataset.AutoIncCounter();
    for (; !table.Eof(); table.Next()) {
        try {
            dataset.Append();
            for (const auto& [field, stored] : pairs) SetFieldFromDbf(*field, stored->Value());
            if (datasetIdentifier.AsInteger() != storedIdentifier.AsInteger()) {
                AppendToBackupLog(
                    "Error: ID number does not match!\r\n --->DBF table:" + dataset.Name() +
                    ", field: " + storedIdentifier.FieldName() +
                    ", value: " + storedIdentifier.AsString() + "\r\n" +
                    " --->NimbQueryDataSet: " + dataset.Name() + ", field: " + identifier +
                    ", value: " + datasetIdentifier.AsString());
            }
            largest = std::max<int64_t>(largest, datasetIdentifier.AsInteger());
            dataset.Post();
        } catch (const std::exception& error) {
            dataset.Cancel();
            AppendToBackupLog(std::string("Error: ") + error.what());
        }
    }
    // Identifiers with gaps would otherwise leave the counter below the
    // largest one restored, and the next new record would repeat it.
    dataset.SetAutoIncCounter(
        static_cast<int32_t>(std::max<int64_t>(largest, dataset.AutoIncCounter())));
    table.SetFilter("");
    table.SetFiltered(false);
}

int32_t BackupDatasets(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups,
                       bool sessionJustSaved) {
    const TClockReading start = ClockNow();
    AppendToBackupLog("Backup of datasets started at: " + FormatLongTime(start));
    SaveSession(module, sessionJustSaved ? TSessionRefresh::Written : TSessionRefresh::Every);
    int32_t id = 0;
    {
        TCalculationInProgressGuard copying;
        try {
            // The list records the backup first, durably, so its number is
            // never handed out again, even after a crash during the copies.
            id = AppendBackupRecord(backups);
            // Every table file is written to a temporary file, flushed and
            // renamed into place as always; the folder is flushed once, after
            // the last table, instead of after each of them. Until then a
            // crash may leave any table without this backup's records, as a
            // crash during the copies always could.
            TFolderSyncBatch tables;
            for (size_t index = 0; index < module.BackupDatasetList.size(); ++index) {
                BackupOneDataset(*module.BackupDatasetList[index], *backups.BackupTables()[index],
                                 backups.BackupFolder(), id);
            }
            tables.SyncFolders();
        } catch (const std::exception& error) {
            AppendToBackupLog(std::string("Error: ") + error.what());
        }
    }
    AppendToBackupLog("Backup finished at: " + NowLongTime() + ".");
    AppendToBackupLog("Time used for data backup: " + FormatElapsed(start, ClockNow()) + ".");
    return id;
}

bool RestoreBackup(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups) {
    const TClockReading start = ClockNow();
    AppendToBackupLog("Restoring datasets from backup started at: " + FormatLongTime(start) + ".");
    TDbfDataSet& records = backups.Backups;
    // Without a backup record there is nothing to restore from: restoring
    // identifier 0 would only empty every dataset.
    if (!records.Active() || records.IsEmpty()) {
        const std::string message = "There is no backup record to restore from.";
        AppendToBackupLog("Error: " + message);
        Dialogs().ShowMessage(message);
        return false;
    }
    if (MainWindowSwitches().CheckBoxDoBackupBeforeRestore) {
        AppendToBackupLog("Before proceeding, current session will be backuped first...");
        SaveSession(module);
        const int32_t chosen = records.FieldByName("BACKUPSID").AsInteger();
        BackupDatasets(module, backups);
        records.Locate("BACKUPSID", TVariant(chosen));
    }
    TCalculationInProgressGuard restoring;
    const int32_t id = records.FieldByName("BACKUPSID").AsInteger();
    const std::string name = Trimmed(records.FieldByName("BACKUPNAME").AsString());
    AppendToBackupLog("Restoring backup from the backup record: Id= " + std::to_string(id) +
                      ", backup name = " + name);
    if (!BackupTablesUsable(module, backups, id)) return false;
    try {
        for (TNimbQueryDataSet* dataset : module.BackupDatasetList) dataset->Close();
        for (size_t index = 0; index < module.BackupDatasetList.size(); ++index) {
            RestoreOneDataset(*module.BackupDatasetList[index], *backups.BackupTables()[index],
                              backups.BackupFolder(), id);
        }
    } catch (const std::exception& error) {
        AppendToBackupLog(std::string("Error: ") + error.what());
    }
    AppendToBackupLog("Restoring datasets from backup finished at: " + NowLongTime() + ".");
    AppendToBackupLog(
        "Time used for restoring datasets from backup: " + FormatElapsed(start, ClockNow()) + ".");
    return true;
}

void BackupsBeforeDelete(TDataModuleDBFBackupTables& backups) {
    const TClockReading start = ClockNow();
    TDbfDataSet& records = backups.Backups;
    const int32_t id = records.FieldByName("BACKUPSID").AsInteger();
    const std::string name = Trimmed(records.FieldByName("BACKUPNAME").AsString());
    AppendToBackupLog("Starting cascade delete in backup tables, for the backup record: Id= " +
                      std::to_string(id) + ", backup name = " + name +
                      ", at:" + FormatLongTime(start) + ".");
    for (TDbf* table : backups.BackupTables()) {
        AppendToBackupLog("Deleting corresponding records from dbf table: " + table->TableName());
        table->SetIndexName("BACKUPSID");
        std::string failure;
        KeepFirstFailure(failure, [&] {
            OpenExclusive(*table, backups.BackupFolder());
            table->SetFilter("BACKUPSID=" + std::to_string(id));
            table->SetFiltered(true);
            table->First();
            while (!table->IsEmpty()) table->Delete();
        });
        KeepFirstFailure(failure, [&] {
            if (!table->Active()) return;
            table->SetFilter("");
            table->SetFiltered(false);
        });
        FinishTable(*table, true, failure);
        if (!failure.empty()) throw EMervaneError(failure);
    }
    AppendToBackupLog("Cascade delete finished at: " + NowLongTime() + "!");
    AppendToBackupLog("Time used for cascade delete: " + FormatElapsed(start, ClockNow()));
}

void EmptyBackupTables(TDataModuleDBFBackupTables& backups) {
    const TClockReading start = ClockNow();
    AppendToBackupLog("Starting cascade delete in backup tables at: " + FormatLongTime(start) +
                      ".");
    for (TDbf* table : backups.BackupTables()) {
        AppendToBackupLog("Deleting records from dbf table: " + table->TableName());
        std::string failure;
        KeepFirstFailure(failure, [&] {
            OpenExclusive(*table, backups.BackupFolder());
            table->First();
            table->EmptyTable();
        });
        FinishTable(*table, true, failure);
        if (!failure.empty()) throw EMervaneError(failure);
    }
    AppendToBackupLog("Cascade delete finished at: " + NowLongTime() + "!");
    AppendToBackupLog("Time used for cascade delete: " + FormatElapsed(start, ClockNow()));
}
