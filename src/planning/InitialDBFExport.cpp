/*
 * Creates the Backups table and writes each backup dataset into its own new dBase table in the
 * backup folder. InitialDBFExport creates Backups first and then calls ExportDatasetToDBF once per
 * dataset. That function names the table after the dataset and holds TDatasetCopyGuard around
 * WriteExport. WriteExport builds one table field per dataset field through ExportFieldDef,
 * refuses an existing file, creates the table and appends every record. A dataset's failure is
 * shown in a message and the next dataset follows, but a failure of CreateBackupsTable propagates.
 */
#include "planning/InitialDBFExport.h"

#include "dbf/Dbf.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "planning/internal/DatasetCopyGuard.h"
#include "planning/internal/DbfFieldValues.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

void RefuseExisting(const TDbf& table) {
    if (FileExists(table.FullPath())) {
        throw EMervaneError("The table " + table.FullPath() +
                            " exists already; the initial export does not replace tables, so "
                            "that no saved backup is lost");
    }
}

// Any type not listed (for example String or FixedChar) becomes Character with the given width, or
// kDbfMaxCharacterSize when the width is zero or less: width 35 gives Character(35), width 0 gives
// the maximum.
TDbfFieldDef ExportFieldDef(const TFieldDef& def, int characterWidth) {
    TDbfFieldDef field;
    field.Name = DbfFieldName(def.Name);
    switch (def.DataType) {
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            field.Type = TDbfFieldType::Integer;
            break;
        case TFieldType::Float:
            field.Type = TDbfFieldType::Double;
            break;
        case TFieldType::Boolean:
            field.Type = TDbfFieldType::Logical;
            break;
        case TFieldType::DateTime:
            field.Type = TDbfFieldType::TimeStamp;
            break;
        default:
            field.Type = TDbfFieldType::Character;
            field.Size = characterWidth > 0 ? characterWidth : kDbfMaxCharacterSize;
            break;
    }
    return field;
}

void WriteExport(TNimbQueryDataSet& dataset, TDbf& table) {
    // Expects one width per dataset field, indexed like the fields.
    const std::vector<int> widths = planning_internal::CharacterWidths(dataset);
    for (int index = 0; index < dataset.FieldCount(); ++index) {
        table.FieldDefs().push_back(
            ExportFieldDef(dataset.FieldDefs()[index], widths[static_cast<size_t>(index)]));
    }
    // Checked after the field definitions are built but before CreateTable, so an existing file is
    // never touched.
    RefuseExisting(table);
    table.CreateTable();
    table.Open();
    // For a dataset named "Products" this looks up "ProductsId"; the result is null when there is
    // no such field, and it is passed along for every field of every record.
    const TField* identifier = dataset.FindField(dataset.Name() + "Id");
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        table.Append();
        // Table fields share the dataset's field indexes because their definitions were appended
        // in the same order.
        for (int index = 0; index < dataset.FieldCount(); ++index) {
            planning_internal::StoreInDbfField(dataset.Fields(index), table.Fields(index),
                                               identifier);
        }
        table.Post();
    }
    table.Close();
}

}  // namespace

void CreateBackupsTable(const std::string& folder) {
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Backups.dbf");
    table.SetTableLevel(7);
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.SetExclusive(true);
    table.FieldDefs() = {{"BackupName", TDbfFieldType::Character, 20},
                         {"BackupsId", TDbfFieldType::AutoInc},
                         {"Comment", TDbfFieldType::Character, 100},
                         {"TimeStamp", TDbfFieldType::TimeStamp}};
    // Refuses before CreateTable even though the open mode is omAutoCreate, so an existing
    // Backups.dbf and its saved backups stay as they are.
    RefuseExisting(table);
    table.CreateTable();
    table.Open();
    table.Close();
}

void ExportDatasetToDBF(TNimbQueryDataSet& dataset, const std::string& folder) {
    // Held for the whole export, including the failure message.
    TCalculationInProgressGuard exporting;
    try {
        planning_internal::TDatasetCopyGuard prepared(dataset, true);
        TDbf table;
        table.SetFilePath(folder);
        table.SetTableName(dataset.Name() + ".dbf");
        table.SetTableLevel(7);
        WriteExport(dataset, table);
        // Reached only when the whole table was written.
        prepared.Restore();
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(" I could not export the dataset:" + dataset.Name() + ". " + "\r\n" +
                              error.what());
    }
}

void InitialDBFExport(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups) {
    // Runs outside any catch, so its failure stops the export before any dataset is written.
    CreateBackupsTable(backups.BackupFolder());
    for (TNimbQueryDataSet* dataset : module.BackupDatasetList) {
        ExportDatasetToDBF(*dataset, backups.BackupFolder());
    }
}
