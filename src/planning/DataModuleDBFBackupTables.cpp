/*
 * Defines the backup tables of the data module and the field layout each one gets. Each dataset
 * schema field is mapped to a dBase field by BackupFieldDef, and BackupTable adds BACKUPSID and
 * the two indexes. BackupFieldDefsFor repeats that mapping but widens text fields to the dataset's
 * current widths. The constructor builds one closed table per BackupDatasetList name and wires the
 * Backups cascade delete. The installed module is kept in gModule, which is swapped by
 * TBackupModuleScope and read by DataModuleDBFBackupTables().
 */
#include "planning/DataModuleDBFBackupTables.h"

#include <algorithm>

#include "planning/Backups.h"
#include "planning/PlanningSchema.h"
#include "planning/internal/DbfFieldValues.h"
#include "platform/Error.h"
#include "platform/ScopeExit.h"

namespace {

// The installed module; it is not owned here, and the destructor clears it only when it points at
// the module being destroyed.
TDataModuleDBFBackupTables* gModule = nullptr;

// The size the file layout prescribes for a text field, shorter than the
// dataset's, or 0 when the field takes the dataset's size.
int PrescribedTextSize(const TFieldSchema& field) {
    // Only a Comment of size 500 is cut to 255. A Comment of another size falls through to the
    // general rule in BackupTextSize.
    if (field.Name == "Comment" && field.Size == 500) return 255;
    if (field.Name == "FilterText") return 255;
    if (field.Name == "FilterComment") return 100;
    if (field.Name == "SourceTablePath") return 100;
    return 0;
}

// The designed size of a text field in its backup table.
int BackupTextSize(const TFieldSchema& field) {
    const int prescribed = PrescribedTextSize(field);
    // For example, FilterText gets 255 whatever its dataset size. A field with no prescribed size
    // gets its dataset size, capped at kDbfMaxCharacterSize.
    return prescribed > 0 ? prescribed : std::min(field.Size, kDbfMaxCharacterSize);
}

TDbfFieldDef BackupFieldDef(const TFieldSchema& field) {
    TDbfFieldDef def;
    def.Name = BackupFieldName(field.Name);
    switch (field.Type) {
        case TSchemaFieldType::AutoInc:
        case TSchemaFieldType::Integer:
            def.Type = TDbfFieldType::Integer;
            break;
        case TSchemaFieldType::Float:
            def.Type = TDbfFieldType::Double;
            break;
        case TSchemaFieldType::Boolean:
            def.Type = TDbfFieldType::Logical;
            break;
        case TSchemaFieldType::DateTime:
            def.Type = TDbfFieldType::TimeStamp;
            break;
        case TSchemaFieldType::String:
        case TSchemaFieldType::FixedChar:
            def.Type = TDbfFieldType::Character;
            def.Size = BackupTextSize(field);
            break;
    }
    // Size is set only for Character fields; the other types keep the default of TDbfFieldDef.
    return def;
}

void DescribeTable(TDbf& table, const std::string& name) {
    table.Name = name;
    table.SetTableName(name + ".dbf");
    table.SetTableLevel(7);
    // With this open mode, a table whose file is missing at open is created from its FieldDefs and
    // IndexDefs.
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
}

std::unique_ptr<TDbf> BackupTable(const TDatasetSchema& schema) {
    auto table = std::make_unique<TDbf>();
    DescribeTable(*table, schema.Name);
    for (const TFieldSchema& field : schema.Fields)
        table->FieldDefs().push_back(BackupFieldDef(field));
    // BACKUPSID comes last, after every dataset field in schema order.
    table->FieldDefs().push_back({"BACKUPSID", TDbfFieldType::Integer});
    const std::string identifier = BackupFieldName(schema.Name + "Id");
    table->IndexDefs() = {{"BACKUPSID", "BACKUPSID"}, {identifier, identifier}};
    // The identifier index is made active, so a restore reads a backup's records in identifier
    // order.
    table->SetIndexName(identifier);
    return table;
}

}  // namespace

std::string BackupFieldName(std::string_view datasetFieldName) {
    return DbfFieldName(datasetFieldName);
}

std::vector<TDbfFieldDef> BackupFieldDefsFor(TDataSet& dataset) {
    const TDatasetSchema* schema = FindDatasetSchema(dataset.Name());
    if (schema == nullptr) {
        throw EMervaneError("There is no backup table for the dataset " + dataset.Name());
    }
    const std::vector<int> widths = planning_internal::CharacterWidths(dataset);
    std::vector<TDbfFieldDef> defs;
    for (const TFieldSchema& design : schema->Fields) {
        TDbfFieldDef def = BackupFieldDef(design);
        const TField* field = dataset.FindField(design.Name);
        // Prescribed sizes stay fixed, and a schema field the dataset lacks keeps its designed
        // size. The widths vector is indexed by the dataset field's Index, not by the schema
        // position.
        if (def.Type == TDbfFieldType::Character && PrescribedTextSize(design) == 0 &&
            field != nullptr) {
            def.Size = std::max(def.Size, widths[static_cast<size_t>(field->Index())]);
        }
        defs.push_back(std::move(def));
    }
    defs.push_back({"BACKUPSID", TDbfFieldType::Integer});
    return defs;
}

TDataModuleDBFBackupTables::TDataModuleDBFBackupTables() : Backups("BACKUPSID") {
    TDbf& backups = Backups.Table();
    DescribeTable(backups, "Backups");
    backups.FieldDefs() = {{"BACKUPNAME", TDbfFieldType::Character, 50},
                           {"BACKUPSID", TDbfFieldType::AutoInc},
                           {"COMMENT", TDbfFieldType::Character, 100},
                           {"TIMESTAMP", TDbfFieldType::TimeStamp}};
    backups.IndexDefs() = {{"BACKUPSID", "BACKUPSID", dbfPrimary | dbfUnique},
                           {"BACKUPNAME", "BACKUPNAME"},
                           {"TIMESTAMP", "TIMESTAMP"},
                           {"COMMENT", "COMMENT"}};
    backups.SetIndexName("BACKUPSID");
    Backups.SetName("Backups");
    Backups.BeforeDelete = [this](TDataSet&) { BackupsBeforeDelete(*this); };
    DataSourceBackups.Name = "DataSourceBackups";
    DataSourceBackups.SetDataSet(&Backups);
    for (const std::string& name : BackupDatasetListNames()) {
        // The pointer is dereferenced unchecked, so every listed name needs a schema. tables_
        // follows the list order and shares the objects owned_ keeps alive.
        owned_.push_back(BackupTable(*FindDatasetSchema(name)));
        tables_.push_back(owned_.back().get());
    }
}

TDataModuleDBFBackupTables::~TDataModuleDBFBackupTables() {
    // The data source is detached first so that it no longer refers to Backups once Backups is
    // destroyed.
    DataSourceBackups.SetDataSet(nullptr);
    if (gModule == this) gModule = nullptr;
}

void TDataModuleDBFBackupTables::SetBackupFolder(const std::string& folder) {
    backupFolder_ = folder;
    // An open table keeps its current file. The new folder takes effect only at that table's next
    // open.
    if (!Backups.Table().Active()) Backups.Table().SetFilePath(folder);
    for (TDbf* table : tables_) {
        if (!table->Active()) table->SetFilePath(folder);
    }
}

TDbf& TDataModuleDBFBackupTables::TableByName(std::string_view datasetName) {
    for (TDbf* table : tables_) {
        if (table->Name == datasetName) return *table;
    }
    throw EMervaneError("There is no backup table for the dataset " + std::string(datasetName));
}

void TDataModuleDBFBackupTables::OpenBackups() {
    TDbf& table = Backups.Table();
    if (table.Active()) return;
    table.SetFilePath(backupFolder_);
    table.SetExclusive(true);
    Backups.OpenTable();
}

void TDataModuleDBFBackupTables::CloseBackups() {
    if (!Backups.Table().Active()) return;
    // Backups is closed even when PackTable raises. On success, Run closes it right away.
    TScopeExit closed([this] { Backups.CloseTable(); });
    Backups.PackTable();
    closed.Run();
}

TDataModuleDBFBackupTables& DataModuleDBFBackupTables() {
    if (gModule == nullptr) throw EMervaneError("The backup tables are not available");
    return *gModule;
}

bool HasDataModuleDBFBackupTables() { return gModule != nullptr; }

void SetDataModuleDBFBackupTables(TDataModuleDBFBackupTables* module) { gModule = module; }

TBackupModuleScope::TBackupModuleScope(TDataModuleDBFBackupTables& module) : saved_(gModule) {
    // Nested scopes restore the previously installed modules in reverse order, and the outermost
    // scope reinstates whatever was set before it, null included.
    gModule = &module;
}

TBackupModuleScope::~TBackupModuleScope() { gModule = saved_; }
