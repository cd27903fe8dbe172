#pragma once
// The planning data module described as plain data: every dataset of
// TDataModuleMervaneDatabase with its fields, table name, persistence, index
// list, filtering, master/detail link, parameters, SQL text and record rules;
// every referential key and data source; the two fixed dataset lists used by
// sessions and backups; the connection's design values.
//
// The data module builds its real datasets by walking these tables, and tools
// (the test-data generator, table checks) read field lists from them. Nothing
// here depends on the dataset classes. All tables are built once, on first
// use, and live until the program ends; the returned references and pointers
// stay valid for the whole run.

#include <string>
#include <string_view>
#include <vector>

// Field data types of the planning datasets. DateTime is used only by the
// dBase backup tables.
enum class TSchemaFieldType { String, FixedChar, Integer, AutoInc, Float, Boolean, DateTime };

// The type's name as written above ("String", "AutoInc", ...).
const char* SchemaFieldTypeName(TSchemaFieldType type);

struct TFieldSchema {
    std::string Name;
    TSchemaFieldType Type = TSchemaFieldType::String;
    int Size = 0;              // characters for String and FixedChar; 0 for other types
    bool Required = false;     // no planning field is required: record rules check values
    std::string DisplayLabel;  // grid caption where the dataset defines one, else empty
};

struct TParameterSchema {
    std::string Name;
    TSchemaFieldType DataType = TSchemaFieldType::String;
    int Size = 0;  // design information only; 0 where none is given
};

// Dataset events that carry a record rule of the data module.
enum class TRecordEvent { BeforePost, AfterPost, AfterInsert, AfterScroll };

struct TRecordRuleSchema {
    TRecordEvent Event = TRecordEvent::BeforePost;
    std::string Handler;  // e.g. "ProductsBeforePost"
};

// What a dataset is for; decides persistence and which lists it belongs to.
enum class TDatasetGroup {
    MasterData,           // Products, Boms, Stocks, Orders, QuantityConstraints
    ImportConfiguration,  // the five import tables
    ProgramTables,        // Filters, MervaneOptions
    SingleProductMRP,     // SingleMRPProducts, SingleMRPComponents, SingleMRPFooter
    MultipleProductMRP,   // active orders and their results
    MaterialsUsage,       // UniqueComponents, UniqueComponentsProducts
    Working               // helper queries and scratch copies, never shown or backed up
};

struct TDatasetSchema {
    std::string Name;  // component name in the data module, e.g. "Products"
    TDatasetGroup Group = TDatasetGroup::Working;
    // File name stem of the CSV table; empty when the dataset is never saved.
    // A working dataset's table name is that of the visible dataset whose
    // records it reads or rewrites.
    std::string TableName;
    bool PersistentSave = false;
    std::vector<TFieldSchema> Fields;  // in field order; empty when built at run time
    std::string IndexFieldNames;       // exactly as designed (a trailing ";" is kept)
    int MaxIndexesCount = 0;           // 0: none given, the dataset's own default applies
    // Starts with Filtered and MasterDetailFiltration both switched on; when
    // false both start off.
    bool Filtered = false;
    std::string DataSource;     // the data source of a shown dataset, else empty
    std::string MasterSource;   // data source of the master, empty without master
    std::string MasterDataset;  // the dataset behind MasterSource
    // One line per joined field: "detail=master", or one name for both sides.
    std::vector<std::string> MasterFields;
    std::vector<TParameterSchema> Parameters;  // in collection order
    std::vector<std::string> SQL;              // the script, line by line, as stored
    std::vector<TRecordRuleSchema> RecordRules;

    // The field of that name (exact, case-sensitive), or nullptr.
    const TFieldSchema* FindField(std::string_view fieldName) const;
    // The field names in field order.
    std::vector<std::string> FieldNames() const;
};

struct TReferentialKeySchema {
    std::string Name;  // "NimbReferentialKey_" + master + "_" + slave
    std::string MasterDataset;
    std::string SlaveDataset;
    bool CascadeInsert = false;  // rkInsert
    bool CascadeUpdate = false;  // rkUpdate
    bool CascadeDelete = false;  // rkDelete
    bool Enabled = true;
    // One line per joined field: "slave=master", or one name for both sides.
    std::vector<std::string> JoinedFields;
};

struct TDataSourceSchema {
    std::string Name;     // e.g. "DatasourceProducts"
    std::string Dataset;  // e.g. "Products"
};

// Design values of NimbConnection1.
struct TConnectionSchema {
    std::string Name;
    std::string DatabasePath;
    bool Connected = false;
    int FloatPrecision = 0;
    std::string FloatDisplayFormat;
};

// The two sides of one MasterFields or JoinedFields line: the part before the
// first "=" is the detail (or slave) field and the part after it the master
// field; a line without "=" names the same field on both sides.
struct TFieldPairSchema {
    std::string DetailField;
    std::string MasterField;
};
TFieldPairSchema SplitFieldPairLine(std::string_view line);

// The entries of an index field list, in order, without empty entries (so a
// trailing ";" adds nothing).
std::vector<std::string> SplitIndexFieldNames(std::string_view indexFieldNames);

// Name of the data module that owns every dataset below.
inline constexpr const char* PlanningDataModuleName = "DataModuleMervaneDatabase";

// Every dataset of the data module: the shown datasets first, then the working
// datasets, each group in design order.
const std::vector<TDatasetSchema>& PlanningSchema();

// The dataset of that name (exact, case-sensitive), or nullptr.
const TDatasetSchema* FindDatasetSchema(std::string_view name);

// Every referential key, all enabled by design.
const std::vector<TReferentialKeySchema>& PlanningReferentialKeys();

// The data sources, one per shown dataset that grids and masters bind to.
const std::vector<TDataSourceSchema>& PlanningDataSources();

// The data source of that name, or nullptr.
const TDataSourceSchema* FindDataSourceSchema(std::string_view name);

// The 18 datasets of a session, in the order they are saved and restored.
const std::vector<std::string>& SessionDatasetListNames();

// The 21 datasets of a backup: the session list, then the three single-product
// datasets.
const std::vector<std::string>& BackupDatasetListNames();

// NimbConnection1 as designed: DatabasePath "Data", connected, precision 0.
const TConnectionSchema& PlanningConnectionSchema();
