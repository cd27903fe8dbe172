// Construction of the data module from the schema tables, the look-ups by
// name, the shared helpers (FindDuplicateRecord, string sizes, ClearDataset)
// and the program-wide accessor. The record rules are in RecordRules.cpp.

#include "planning/DataModuleMervaneDatabase.h"

#include <optional>

#include "planning/MervaneOptions.h"
#include "planning/PlanningSchema.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

// Owns every dataset, data source and referential key of the module, each under its component
// name. The std::less<> comparator lets look-ups take a std::string_view without building a
// std::string. The constructor only creates empty objects; the module constructor configures and
// links them afterwards.
struct TDataModuleMervaneDatabase::TParts {
    // Destroyed in reverse order: keys and sources go before the datasets.
    std::map<std::string, std::unique_ptr<TNimbQueryDataSet>, std::less<>> Datasets;
    std::map<std::string, std::unique_ptr<TDataSource>, std::less<>> Sources;
    std::map<std::string, std::unique_ptr<TNimbReferentialKey>, std::less<>> Keys;

    TParts();
    TNimbQueryDataSet& Dataset(std::string_view name) const;
    TDataSource& Source(std::string_view name) const;
    TNimbReferentialKey& Key(std::string_view name) const;
};

namespace {

// Maps each schema field type to the dataset field type of the same name. The switch has no
// default, so a value outside the seven listed cases falls through to Unknown.
TFieldType FieldTypeOf(TSchemaFieldType type) {
    switch (type) {
        case TSchemaFieldType::String:
            return TFieldType::String;
        case TSchemaFieldType::FixedChar:
            return TFieldType::FixedChar;
        case TSchemaFieldType::Integer:
            return TFieldType::Integer;
        case TSchemaFieldType::AutoInc:
            return TFieldType::AutoInc;
        case TSchemaFieldType::Float:
            return TFieldType::Float;
        case TSchemaFieldType::Boolean:
            return TFieldType::Boolean;
        case TSchemaFieldType::DateTime:
            return TFieldType::DateTime;
    }
    return TFieldType::Unknown;
}

// The data source that the filter dialog's grid binds to; the schema has
// none for Filters because no main-window grid shows it.
constexpr const char* FiltersSourceName = "DatasourceFilters";

// Design properties of one dataset, without its links.
void ConfigureDataset(TNimbQueryDataSet& dataset, const TDatasetSchema& schema,
                      TNimbConnection& connection) {
    dataset.SetName(schema.Name);
    dataset.SetNimbConnection(&connection);
    dataset.SetTableName(schema.TableName);
    dataset.SetPersistentSave(schema.PersistentSave);
    // Field definitions are added in schema order, each with its size and required flag.
    for (const TFieldSchema& field : schema.Fields) {
        dataset.FieldDefs().Add(field.Name, FieldTypeOf(field.Type), field.Size, field.Required);
    }
    // Fields are created only when the schema lists some. A dataset with no schema fields gets no
    // fields or labels here, and no sort room is added for it below.
    if (!schema.Fields.empty()) {
        dataset.CreateFieldsFromDefs();
        for (const TFieldSchema& field : schema.Fields) {
            if (!field.DisplayLabel.empty()) {
                // FieldByName finds the field because CreateFieldsFromDefs has just made one per
                // definition; an empty DisplayLabel leaves the field's default label.
                dataset.FieldByName(field.Name).Display().DisplayLabel = field.DisplayLabel;
            }
        }
    }
    // The field set-up of a load that creates the fields raises the count to
    // room for the two built-in indexes, a sort index each way per field and
    // one more. The fields exist from here on, so loads keep them and never
    // make that room: it is made here, or a title-click sort would fail with
    // "The maximum amount of indexes is reached".
    if (schema.MaxIndexesCount > 0) dataset.SetMaxIndexesCount(schema.MaxIndexesCount);
    // Example: 5 fields give 2 * 5 + 3 = 13, that is 2 built-in indexes, 10 sort indexes and 1
    // more.
    const int sortRoom = 2 * static_cast<int>(schema.Fields.size()) + 3;
    // The count is only raised. With 5 fields, a schema MaxIndexesCount of 20 stays 20 and one of
    // 8 becomes 13.
    if (!schema.Fields.empty() && dataset.MaxIndexesCount() < sortRoom) {
        dataset.SetMaxIndexesCount(sortRoom);
    }
    if (!schema.IndexFieldNames.empty()) dataset.SetIndexFieldNames(schema.IndexFieldNames);
    // Parameters keep their schema names, which is how ParamByName finds them later, for example
    // pTable, pField and pValue in FindDuplicateRecord.
    for (const TParameterSchema& parameter : schema.Parameters) {
        dataset.Parameters().Add(parameter.Name, FieldTypeOf(parameter.DataType), parameter.Size);
    }
    dataset.SetSQL(schema.SQL);
    // The coupling sets Filtered together with MasterDetailFiltration.
    if (schema.Filtered) dataset.SetMasterDetailFiltration(true);
}

// Combines the three cascade flags into one bit set. CascadeInsert with CascadeDelete gives
// rkInsert | rkDelete; no flag gives 0, a key that cascades nothing.
TNimbReferentialKind KindOf(const TReferentialKeySchema& key) {
    TNimbReferentialKind kind = 0;
    if (key.CascadeInsert) kind |= rkInsert;
    if (key.CascadeUpdate) kind |= rkUpdate;
    if (key.CascadeDelete) kind |= rkDelete;
    return kind;
}

// Looks the name up without copying it and returns the owned object itself. Because unique_ptr
// dereferences to a non-const object, the const look-ups of TParts still hand out modifiable
// references. An unknown name raises EMervaneError, for example "Unknown dataset: Stock".
template <typename TMap>
auto& FindOrRaise(const TMap& map, std::string_view name, const char* what) {
    const auto found = map.find(name);
    if (found == map.end()) {
        throw EMervaneError(std::string("Unknown ") + what + ": " + std::string(name));
    }
    return *found->second;
}

// The module returned by DataModuleMervaneDatabase(). It is not owned here;
// SetDataModuleMervaneDatabase and TDataModuleScope set it, and that module's destructor clears
// it.
TDataModuleMervaneDatabase* installedModule = nullptr;

}  // namespace

// Creates one empty object per schema entry before any configuration, so the module's reference
// members can bind to them. A repeated name is not added twice, because emplace keeps the first
// object.
TDataModuleMervaneDatabase::TParts::TParts() {
    for (const TDatasetSchema& schema : PlanningSchema()) {
        Datasets.emplace(schema.Name, std::make_unique<TNimbQueryDataSet>());
    }
    for (const TDataSourceSchema& source : PlanningDataSources()) {
        Sources.emplace(source.Name, std::make_unique<TDataSource>());
    }
    // Added after the schema sources. If a schema source had this name, emplace would keep that
    // one.
    Sources.emplace(FiltersSourceName, std::make_unique<TDataSource>());
    for (const TReferentialKeySchema& key : PlanningReferentialKeys()) {
        Keys.emplace(key.Name, std::make_unique<TNimbReferentialKey>());
    }
}

TNimbQueryDataSet& TDataModuleMervaneDatabase::TParts::Dataset(std::string_view name) const {
    return FindOrRaise(Datasets, name, "dataset");
}

TDataSource& TDataModuleMervaneDatabase::TParts::Source(std::string_view name) const {
    return FindOrRaise(Sources, name, "data source");
}

TNimbReferentialKey& TDataModuleMervaneDatabase::TParts::Key(std::string_view name) const {
    return FindOrRaise(Keys, name, "referential key");
}

// Initializers run in declaration order and parts_ is declared first, so every named object exists
// when its reference is bound. A name missing from the schema raises EMervaneError here and the
// construction fails. MemDatasetImport alone is a pointer, so the import code can point it
// elsewhere later.
TDataModuleMervaneDatabase::TDataModuleMervaneDatabase()
    : parts_(std::make_unique<TParts>()),
      Products(parts_->Dataset("Products")),
      Boms(parts_->Dataset("Boms")),
      Stocks(parts_->Dataset("Stocks")),
      Orders(parts_->Dataset("Orders")),
      QuantityConstraints(parts_->Dataset("QuantityConstraints")),
      ImportVariants(parts_->Dataset("ImportVariants")),
      ImportToTables(parts_->Dataset("ImportToTables")),
      ImportToFields(parts_->Dataset("ImportToFields")),
      ImportFromTables(parts_->Dataset("ImportFromTables")),
      ImportFromFields(parts_->Dataset("ImportFromFields")),
      Filters(parts_->Dataset("Filters")),
      MervaneOptions(parts_->Dataset("MervaneOptions")),
      SingleMRPProducts(parts_->Dataset("SingleMRPProducts")),
      SingleMRPComponents(parts_->Dataset("SingleMRPComponents")),
      SingleMRPFooter(parts_->Dataset("SingleMRPFooter")),
      MultipleMRPProducts(parts_->Dataset("MultipleMRPProducts")),
      MultipleMRPComponents(parts_->Dataset("MultipleMRPComponents")),
      MultipleMRPComponentsSummary(parts_->Dataset("MultipleMRPComponentsSummary")),
      MultipleMRPProductsSummary(parts_->Dataset("MultipleMRPProductsSummary")),
      PurchaseList(parts_->Dataset("PurchaseList")),
      UniqueComponents(parts_->Dataset("UniqueComponents")),
      UniqueComponentsProducts(parts_->Dataset("UniqueComponentsProducts")),
      NimbQueryDataSetQryStocks1(parts_->Dataset("NimbQueryDataSetQryStocks1")),
      NimbQueryDataSetQryStocks2(parts_->Dataset("NimbQueryDataSetQryStocks2")),
      NimbQueryDataSetQryProductToMultipleMRPProducts(
          parts_->Dataset("NimbQueryDataSetQryProductToMultipleMRPProducts")),
      NimbQueryDataSetQryAppendMultipleMRPComponents(
          parts_->Dataset("NimbQueryDataSetQryAppendMultipleMRPComponents")),
      NimbQueryDataSetQryDeleteMultipleMRPComponents(
          parts_->Dataset("NimbQueryDataSetQryDeleteMultipleMRPComponents")),
      NimbQueryDataSetQrySummaryRequirements(
          parts_->Dataset("NimbQueryDataSetQrySummaryRequirements")),
      MultipleMRPComponents1(parts_->Dataset("MultipleMRPComponents1")),
      NimbQueryDataSetFindExplodable(parts_->Dataset("NimbQueryDataSetFindExplodable")),
      NimbQueryDataSetFindExploded(parts_->Dataset("NimbQueryDataSetFindExploded")),
      NimbQueryDataSetListOfProducts(parts_->Dataset("NimbQueryDataSetListOfProducts")),
      PurchaseList1(parts_->Dataset("PurchaseList1")),
      MultipleMRPProducts1(parts_->Dataset("MultipleMRPProducts1")),
      Boms1(parts_->Dataset("Boms1")),
      NimbQueryDataSetFindDuplicateRecord(parts_->Dataset("NimbQueryDataSetFindDuplicateRecord")),
      NimbQueryDataSetTemp1(parts_->Dataset("NimbQueryDataSetTemp1")),
      MemDatasetImport(&parts_->Dataset("MemDatasetImport")),
      DatasourceProducts(parts_->Source("DatasourceProducts")),
      DatasourceBoms(parts_->Source("DatasourceBoms")),
      DatasourceStocks(parts_->Source("DatasourceStocks")),
      DatasourceOrders(parts_->Source("DatasourceOrders")),
      DatasourceQuantityConstraints(parts_->Source("DatasourceQuantityConstraints")),
      DatasourceImportVariants(parts_->Source("DatasourceImportVariants")),
      DatasourceImportToTables(parts_->Source("DatasourceImportToTables")),
      DatasourceImportToFields(parts_->Source("DatasourceImportToFields")),
      DatasourceImportFromTables(parts_->Source("DatasourceImportFromTables")),
      DatasourceImportFromFields(parts_->Source("DatasourceImportFromFields")),
      DatasourceFilters(parts_->Source(FiltersSourceName)),
      DatasourceMervaneOptions(parts_->Source("DatasourceMervaneOptions")),
      DatasourceSingleMRPProducts(parts_->Source("DatasourceSingleMRPProducts")),
      DatasourceSingleMRPComponents(parts_->Source("DatasourceSingleMRPComponents")),
      DatasourceSingleMRPFooter(parts_->Source("DatasourceSingleMRPFooter")),
      DatasourceMultipleMRPProducts(parts_->Source("DatasourceMultipleMRPProducts")),
      DatasourceMultipleMRPComponents(parts_->Source("DatasourceMultipleMRPComponents")),
      DatasourceMultipleMRPComponentsSummary(
          parts_->Source("DatasourceMultipleMRPComponentsSummary")),
      DatasourceMultipleMRPProductsSummary(parts_->Source("DatasourceMultipleMRPProductsSummary")),
      DataSourcePurchaseList(parts_->Source("DataSourcePurchaseList")),
      DatasourceUniqueComponents(parts_->Source("DatasourceUniqueComponents")),
      DatasourceUniqueComponentsProducts(parts_->Source("DatasourceUniqueComponentsProducts")),
      NimbReferentialKey_Products_Boms(parts_->Key("NimbReferentialKey_Products_Boms")),
      NimbReferentialKey_Products_SingleMRPProducts(
          parts_->Key("NimbReferentialKey_Products_SingleMRPProducts")),
      NimbReferentialKey_Products_MultipleMRPProducts(
          parts_->Key("NimbReferentialKey_Products_MultipleMRPProducts")),
      NimbReferentialKey_Products_MultipleMRPProductsSummary(
          parts_->Key("NimbReferentialKey_Products_MultipleMRPProductsSummary")),
      NimbReferentialKey_Products_UniqueComponentsProducts(
          parts_->Key("NimbReferentialKey_Products_UniqueComponentsProducts")),
      NimbReferentialKey_SingleMRPProducts_SingleMRPComponents(
          parts_->Key("NimbReferentialKey_SingleMRPProducts_SingleMRPComponents")),
      NimbReferentialKey_SingleMRPProducts_SingleMRPFooter(
          parts_->Key("NimbReferentialKey_SingleMRPProducts_SingleMRPFooter")),
      NimbReferentialKey_MultipleMRPProducts_MultipleMRPComponents(
          parts_->Key("NimbReferentialKey_MultipleMRPProducts_MultipleMRPComponents")),
      NimbReferentialKey_MultipleMRP_ComponentsProductsSummary(
          parts_->Key("NimbReferentialKey_MultipleMRP_ComponentsProductsSummary")),
      NimbReferentialKey_UniqueComponents_UniqueComponentsProducts(
          parts_->Key("NimbReferentialKey_UniqueComponents_UniqueComponentsProducts")),
      NimbReferentialKey_ImportVariants_ImportFromTables(
          parts_->Key("NimbReferentialKey_ImportVariants_ImportFromTables")),
      NimbReferentialKey_ImportVariants_ImportToTables(
          parts_->Key("NimbReferentialKey_ImportVariants_ImportToTables")),
      NimbReferentialKey_ImportFromTables_ImportFromFields(
          parts_->Key("NimbReferentialKey_ImportFromTables_ImportFromFields")),
      NimbReferentialKey_ImportToTables_ImportToFields(
          parts_->Key("NimbReferentialKey_ImportToTables_ImportToFields")) {
    // The connection is configured before the datasets are bound to it. It is connected only at
    // the very end, after every dataset, link, key and rule is in place.
    const TConnectionSchema& connection = PlanningConnectionSchema();
    NimbConnection1.Name = connection.Name;
    NimbConnection1.SetDatabasePath(connection.DatabasePath);
    NimbConnection1.SetFloatPrecision(connection.FloatPrecision);
    NimbConnection1.SetFloatDisplayFormat(connection.FloatDisplayFormat);

    // Datasets are configured in schema order, and allDatasets_ records them in that same order
    // for AllDatasets() and the destructor.
    for (const TDatasetSchema& schema : PlanningSchema()) {
        TNimbQueryDataSet& dataset = parts_->Dataset(schema.Name);
        ConfigureDataset(dataset, schema, NimbConnection1);
        allDatasets_.push_back(&dataset);
    }
    // Each schema source is named and bound to the dataset it lists; a dataset name not in the
    // schema raises EMervaneError.
    for (const TDataSourceSchema& schema : PlanningDataSources()) {
        TDataSource& source = parts_->Source(schema.Name);
        source.Name = schema.Name;
        source.SetDataSet(&parts_->Dataset(schema.Dataset));
    }
    DatasourceFilters.Name = FiltersSourceName;
    DatasourceFilters.SetDataSet(&Filters);
    // Master/detail links are set in a separate pass after every source is bound. A detail may
    // therefore name the source of a dataset that comes later in the schema.
    for (const TDatasetSchema& schema : PlanningSchema()) {
        if (schema.MasterSource.empty()) continue;
        TNimbQueryDataSet& detail = parts_->Dataset(schema.Name);
        detail.SetMasterFields(schema.MasterFields);
        detail.SetMasterSource(&parts_->Source(schema.MasterSource));
    }
    // Each key names a master and a slave dataset that must exist, and it takes its cascade bits
    // from KindOf.
    for (const TReferentialKeySchema& schema : PlanningReferentialKeys()) {
        TNimbReferentialKey& key = parts_->Key(schema.Name);
        key.Name = schema.Name;
        key.SetJoinedFields(schema.JoinedFields);
        key.SetReferentialKind(KindOf(schema));
        key.SetEnabled(schema.Enabled);
        key.SetMasterDataSet(&parts_->Dataset(schema.MasterDataset));
        key.SetSlaveDataSet(&parts_->Dataset(schema.SlaveDataset));
    }
    // The session and backup lists keep the order of their name lists; an unknown name raises
    // EMervaneError.
    for (const std::string& name : SessionDatasetListNames()) {
        SessionDatasetList.push_back(&parts_->Dataset(name));
    }
    for (const std::string& name : BackupDatasetListNames()) {
        BackupDatasetList.push_back(&parts_->Dataset(name));
    }
    // Record rules are attached after every link and key is set, and before the connection is
    // connected.
    AttachRecordRules();
    // A folder that cannot be derived leaves the connection unconnected;
    // the front end connects it again once it has set the data folder.
    NimbConnection1.SetConnected(connection.Connected);
}

// Clears the program-wide pointer only when it points at this module, so destroying a module that
// is not installed leaves the installed one in place.
TDataModuleMervaneDatabase::~TDataModuleMervaneDatabase() {
    if (installedModule == this) installedModule = nullptr;
    // Unlink before anything is freed, so no dataset reaches a freed source
    // or key while the parts are destroyed.
    for (TNimbQueryDataSet* dataset : allDatasets_) {
        dataset->SetMasterSource(nullptr);
        // Clearing these four event slots means no record rule of this module runs during the
        // closes below.
        for (TDataSetNotifyEvent* event : {&dataset->BeforePost, &dataset->AfterPost,
                                           &dataset->AfterInsert, &dataset->AfterScroll}) {
            *event = nullptr;
        }
    }
    // Keys go first, then sources, both while the datasets they refer to still exist. The datasets
    // are closed after that and freed last.
    parts_->Keys.clear();
    parts_->Sources.clear();
    for (TNimbQueryDataSet* dataset : allDatasets_) dataset->Close();
    parts_->Datasets.clear();
}

// The three look-ups forward to TParts and raise the same EMervaneError on an unknown name.
TNimbQueryDataSet& TDataModuleMervaneDatabase::DatasetByName(std::string_view name) {
    return parts_->Dataset(name);
}

TDataSource& TDataModuleMervaneDatabase::DataSourceByName(std::string_view name) {
    return parts_->Source(name);
}

TNimbReferentialKey& TDataModuleMervaneDatabase::ReferentialKeyByName(std::string_view name) {
    return parts_->Key(name);
}

// Fills the three parameters of the shared query and returns its record count. The count stays 0
// when ExecuteQuery reports failure or any std::exception is raised, so a caller cannot tell "no
// match" from an error. The query is closed on both paths.
int TDataModuleMervaneDatabase::FindDuplicateRecord(const std::string& table,
                                                    const std::string& field,
                                                    const std::string& value) {
    TNimbQueryDataSet& query = NimbQueryDataSetFindDuplicateRecord;
    int count = 0;
    try {
        query.ParamByName("pTable").SetAsString(table);
        query.ParamByName("pField").SetAsString(field);
        query.ParamByName("pValue").SetAsString(value);
        if (query.ExecuteQuery()) count = query.RecordCount();
    } catch (const std::exception&) {
        count = 0;
    }
    // The result rows are not needed afterwards; drop them at once.
    query.Close();
    return count;
}

namespace {

// True for every field not of type String, FixedChar included, and for the String fields
// FilterText and Comment; these keep their size in both sizing methods.
bool SparedFromSizing(const TFieldDef& def) {
    return def.DataType != TFieldType::String || def.Name == "FilterText" || def.Name == "Comment";
}

}  // namespace

// A missing or non-positive DefaultStringSize changes nothing. Sizes are only raised: with 100, a
// 40 field becomes 100 and a 200 field stays 200.
void TDataModuleMervaneDatabase::WidenStringFields(TNimbQueryDataSet& dataset) {
    const std::optional<int> size = ReadMervaneOptions(*this).DefaultStringSize;
    if (!size || *size <= 0) return;
    for (int index = 0; index < dataset.FieldDefs().Count(); ++index) {
        TFieldDef& def = dataset.FieldDefs()[index];
        if (!SparedFromSizing(def) && *size > def.Size) def.Size = *size;
    }
}

// A missing or non-positive MaxStringSize changes nothing. Sizes are only cut: with 100, a 200
// field becomes 100 and a 40 field stays 40, but both get MaxSize 100.
void TDataModuleMervaneDatabase::LimitStringFields(TNimbQueryDataSet& dataset) {
    const std::optional<int> size = ReadMervaneOptions(*this).MaxStringSize;
    if (!size || *size <= 0) return;
    for (int index = 0; index < dataset.FieldDefs().Count(); ++index) {
        TFieldDef& def = dataset.FieldDefs()[index];
        if (SparedFromSizing(def)) continue;
        if (*size < def.Size) def.Size = *size;
        // A stored text longer than the field widens it on load up to here.
        def.MaxSize = *size;
    }
}

// The question is skipped while CalculationInProgress is set. Otherwise any answer but Yes returns
// with the dataset untouched.
void TDataModuleMervaneDatabase::ClearDataset(TNimbQueryDataSet& dataset) {
    if (!CalculationInProgress) {
        const TModalResult answer = Dialogs().MessageDlg(
            "Are you sure that you want to delete all records from the dataset " + dataset.Name() +
                "?",
            TMsgDlgType::Confirmation, mbYes | mbCancel);
        if (answer != TModalResult::Yes) return;
    }
    // Closing drops the loaded records and OpenEmpty reopens the dataset with none; if that fails,
    // EMervaneError carries the dataset's own error text.
    dataset.Close();
    if (!dataset.OpenEmpty()) throw EMervaneError(dataset.LastErrorText());
    // Only a dataset with a table name is saved, which writes the now empty table; a dataset
    // without one stays empty in memory only.
    if (!dataset.TableName().empty()) dataset.SaveTable();
}

// Raises instead of returning null, so callers can use the result directly;
// HasDataModuleMervaneDatabase tests without raising.
TDataModuleMervaneDatabase& DataModuleMervaneDatabase() {
    if (installedModule == nullptr) {
        throw EMervaneError("The planning data module DataModuleMervaneDatabase is not created");
    }
    return *installedModule;
}

bool HasDataModuleMervaneDatabase() { return installedModule != nullptr; }

// Replaces the installed pointer without owning or checking it; nullptr uninstalls.
void SetDataModuleMervaneDatabase(TDataModuleMervaneDatabase* module) { installedModule = module; }

// Installs the module for the scope's lifetime and remembers the one installed before.
TDataModuleScope::TDataModuleScope(TDataModuleMervaneDatabase& module) : saved_(installedModule) {
    installedModule = &module;
}

// Restores the earlier module, so nested scopes unwind in order. It does so even when the scoped
// module's destructor has already cleared the pointer.
TDataModuleScope::~TDataModuleScope() { installedModule = saved_; }
