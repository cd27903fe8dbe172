// The dataset table of the planning data module. Field lists, sizes, index
// lists and SQL lines are the design values and must stay letter for letter:
// saved CSV tables, backups and SQL statements address them by name.

#include "planning/PlanningSchema.h"
#include "planning/internal/PlanningStatements.h"

// Each dataset below names only the members it sets; the others keep their
// defaults, which is what the designated initializers are for.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace planning_internal;

using Type = TSchemaFieldType;
using Event = TRecordEvent;
using Group = TDatasetGroup;

// Builds a String field of the given character size; Required stays false and DisplayLabel empty,
// as for every field these helpers make. The braces fill TFieldSchema in member order (Name, Type,
// Size, Required, DisplayLabel), so reordering that struct's members would change what each of
// these initializers means without a compile error wherever the types still fit.
TFieldSchema Str(const char* name, int size) { return {name, Type::String, size, false, ""}; }
// Builds a FixedChar field; in this table it is used only for MervaneOptions.DecimalSeparator,
// with size 1.
TFieldSchema FixedStr(const char* name, int size) {
    return {name, Type::FixedChar, size, false, ""};
}
// AutoInc, Integer, Float and Boolean fields carry Size 0, keeping the header's rule that only
// String and FixedChar have a size. Each dataset here has at most one AutoInc field, its own Id;
// an Id it takes from a master is a plain Int.
TFieldSchema AutoInc(const char* name) { return {name, Type::AutoInc, 0, false, ""}; }
// Integer fields hold ids copied from a master row, such as ImportVariantsId in ImportToTables,
// and the MervaneOptions counts such as MaxStringSize.
TFieldSchema Int(const char* name) { return {name, Type::Integer, 0, false, ""}; }
// Float fields carry every quantity and stock value, all with Size 0.
TFieldSchema Flt(const char* name) { return {name, Type::Float, 0, false, ""}; }
// Boolean fields hold the shortage flags (Enough, EnoughTotal, QuantityCanBeProduced) and switches
// such as ToBeImported, Discrete and RefreshCalculatedDatasets.
TFieldSchema Bool(const char* name) { return {name, Type::Boolean, 0, false, ""}; }

// Takes the field by value and returns the copy with its grid caption set, so it wraps any helper:
// Labelled(Int("FloatPrecision"), ...) yields an Integer field of size 0 carrying that caption.
// Only the MervaneOptions fields are labelled; every other field keeps an empty DisplayLabel.
TFieldSchema Labelled(TFieldSchema field, const char* label) {
    field.DisplayLabel = label;
    return field;
}

// Shared by Boms and its private copy Boms1, so both carry the same seven fields in the same
// order; Product, the field that links a line to Products, comes first, ahead of the dataset's own
// BomsId.
std::vector<TFieldSchema> BomsFields() {
    return {Str("Product", 20),           AutoInc("BomsId"),
            Str("Component", 20),         Str("ComponentDescription", 50),
            Flt("ComponentBaseQuantity"), Str("ComponentUnits", 10),
            Str("Comment", 500)};
}

// Field list of MultipleMRPProducts, with Order second. MultipleMRPProducts1 spells out its own
// list of the same ten fields with Order last, so a change here does not reach that working copy.
std::vector<TFieldSchema> MultipleMRPProductsFields() {
    return {AutoInc("MultipleMRPProductsId"),
            Str("Order", 50),
            Str("Product", 20),
            Str("ProductDescription", 50),
            Flt("ProductBaseQuantity"),
            Flt("ProductTargetQuantity"),
            Str("ProductUnits", 10),
            Bool("QuantityCanBeProduced"),
            Flt("QuantityThatCanBeProduced"),
            Str("Comment", 500)};
}

// The working copies that read the component table number nothing themselves:
// their MultipleMRPComponentsId is a plain Integer.
std::vector<TFieldSchema> MultipleMRPComponentsFields(Type idType) {
    // MultipleMRPProductsId and Product come first; they are the two detail fields the
    // MultipleMRPComponents master link joins on. The id type passed in is AutoInc for
    // MultipleMRPComponents and Integer for NimbQueryDataSetQryAppendMultipleMRPComponents and
    // MultipleMRPComponents1, which otherwise share these fifteen fields in this order.
    return {Int("MultipleMRPProductsId"),
            Str("Product", 20),
            {"MultipleMRPComponentsId", idType, 0, false, ""},
            Str("Component", 20),
            Str("ComponentDescription", 50),
            Bool("Enough"),
            Bool("EnoughTotal"),
            Flt("ComponentRequiredQuantity"),
            Flt("ComponentRequiredTotalQuantity"),
            Flt("ComponentAvailableQuantity"),
            Flt("ComponentAvailableTotalQuantity"),
            Flt("ComponentShortageQuantity"),
            Flt("ComponentShortageTotalQuantity"),
            Str("ComponentUnits", 10),
            Flt("ComponentBaseQuantity")};
}

// Shared by PurchaseList and its working copy PurchaseList1, so both have the same seven fields in
// the same order.
std::vector<TFieldSchema> PurchaseListFields() {
    return {AutoInc("PurchaseListId"),
            Str("Component", 20),
            Str("ComponentDescription", 50),
            Flt("ComponentShortageTotalQuantity"),
            Flt("ComponentPurchaseQuantity"),
            Str("ComponentUnits", 10),
            Str("Comment", 500)};
}

// Every Boms field except Comment, in field order: six entries once split at ";". Shared by Boms
// and Boms1.
const char* const BomsIndex =
    "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits";
// Two adjacent literals that the compiler joins into one string; the first ends in ";", so the
// join reads "...ComponentDescription;ComponentUnits", and dropping that ";" would fuse two names
// into one entry. Seven entries, shared by MultipleMRPComponents and MultipleMRPComponents1; no
// flags or totals are listed.
const char* const MultipleMRPComponentsIndex =
    "MultipleMRPProductsId;Product;MultipleMRPComponentsId;Component;ComponentDescription;"
    "ComponentUnits;ComponentBaseQuantity";

// The five stored master tables, each with PersistentSave set and a table name equal to its
// dataset name. Only Boms has a master: it follows the current Products row through
// DatasourceProducts on the single field Product, which is why it alone here starts Filtered.
// Products and QuantityConstraints set MaxIndexesCount to 13; the other three leave the dataset's
// default. Stocks is the only one of the five without a BeforePost record rule.
std::vector<TDatasetSchema> MasterDataDatasets() {
    return {
        {
            .Name = "Products",
            .Group = Group::MasterData,
            .TableName = "Products",
            .PersistentSave = true,
            .Fields = {AutoInc("ProductsId"), Str("Product", 20), Str("ProductDescription", 50),
                       Flt("ProductBaseQuantity"), Str("ProductUnits", 10), Str("Comment", 500)},
            .IndexFieldNames =
                "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits",
            .MaxIndexesCount = 13,
            .DataSource = "DatasourceProducts",
            .RecordRules = {{Event::BeforePost, "ProductsBeforePost"}},
        },
        {
            .Name = "Boms",
            .Group = Group::MasterData,
            .TableName = "Boms",
            .PersistentSave = true,
            .Fields = BomsFields(),
            .IndexFieldNames = BomsIndex,
            .Filtered = true,
            .DataSource = "DatasourceBoms",
            .MasterSource = "DatasourceProducts",
            .MasterDataset = "Products",
            .MasterFields = {"Product"},
            .RecordRules = {{Event::BeforePost, "BomsBeforePost"}},
        },
        {
            .Name = "Stocks",
            .Group = Group::MasterData,
            .TableName = "Stocks",
            .PersistentSave = true,
            .Fields = {AutoInc("StocksId"), Str("Material", 20), Str("MaterialDescription", 50),
                       Flt("Stock"), Str("StockUnits", 10)},
            .IndexFieldNames = "StocksId;Material;MaterialDescription;Stock;StockUnits",
            .DataSource = "DatasourceStocks",
        },
        {
            .Name = "Orders",
            .Group = Group::MasterData,
            .TableName = "Orders",
            .PersistentSave = true,
            .Fields = {AutoInc("OrdersId"), Str("Order", 20), Str("Product", 20),
                       Str("ProductDescription", 50), Flt("ProductTargetQuantity"),
                       Str("ProductUnits", 10), Str("Comment", 500)},
            .IndexFieldNames = "OrdersId;Order;Product;ProductDescription;ProductUnits",
            .DataSource = "DatasourceOrders",
            .RecordRules = {{Event::BeforePost, "OrdersBeforePost"}},
        },
        {
            .Name = "QuantityConstraints",
            .Group = Group::MasterData,
            .TableName = "QuantityConstraints",
            .PersistentSave = true,
            .Fields = {AutoInc("QuantityConstraintsId"), Str("Material", 20),
                       Str("MaterialDescription", 50), Str("MaterialUnits", 10), Bool("Discrete"),
                       Flt("MinQuantity"), Flt("MaxQuantity"), Flt("MultipleQuantity"),
                       Str("Comment", 500)},
            .IndexFieldNames = "QuantityConstraintsId;Material;MaterialDescription",
            .MaxIndexesCount = 13,
            .DataSource = "DatasourceQuantityConstraints",
            .RecordRules = {{Event::BeforePost, "QuantityConstraintsBeforePost"}},
        },
    };
}

// The import configuration as two master/detail chains: ImportVariants to ImportToTables to
// ImportToFields, and ImportVariants to ImportFromTables to ImportFromFields. Each detail starts
// with its master's id as a plain Int, then its own AutoInc id, and joins with a line such as
// "ImportVariantsId=ImportVariantsId"; SplitFieldPairLine turns that into the same field on both
// sides, exactly as the single name would. All five are saved, and all four details start
// Filtered.
std::vector<TDatasetSchema> ImportDatasets() {
    return {
        {
            .Name = "ImportVariants",
            .Group = Group::ImportConfiguration,
            .TableName = "ImportVariants",
            .PersistentSave = true,
            .Fields = {AutoInc("ImportVariantsId"), Str("Name", 60), Str("Comment", 100)},
            .IndexFieldNames = "ImportVariantsId;Name",
            .DataSource = "DatasourceImportVariants",
            .RecordRules = {{Event::AfterInsert, "ImportVariantsAfterInsert"},
                            {Event::AfterPost, "ImportVariantsAfterPost"}},
        },
        {
            .Name = "ImportToTables",
            .Group = Group::ImportConfiguration,
            .TableName = "ImportToTables",
            .PersistentSave = true,
            .Fields = {Int("ImportVariantsId"), AutoInc("ImportToTablesId"),
                       Str("DestinationTable", 50), Bool("ToBeImported"), Str("Comment", 50),
                       Str("SourceTable", 50), Str("SourceTablePath", 1000),
                       Str("SourceTableDelimiter", 1)},
            .IndexFieldNames = "ImportVariantsId;ImportToTablesId;DestinationTable;SourceTable",
            .Filtered = true,
            .DataSource = "DatasourceImportToTables",
            .MasterSource = "DatasourceImportVariants",
            .MasterDataset = "ImportVariants",
            .MasterFields = {"ImportVariantsId=ImportVariantsId"},
            .RecordRules = {{Event::AfterScroll, "ImportToTablesAfterScroll"}},
        },
        {
            .Name = "ImportToFields",
            .Group = Group::ImportConfiguration,
            .TableName = "ImportToFields",
            .PersistentSave = true,
            .Fields = {Int("ImportToTablesId"), AutoInc("ImportToFieldsId"),
                       Str("DestinationField", 50), Str("Comment", 50), Str("SourceField", 50)},
            .IndexFieldNames = "ImportToTablesId;ImportToFieldsId;DestinationField;SourceField",
            .Filtered = true,
            .DataSource = "DatasourceImportToFields",
            .MasterSource = "DatasourceImportToTables",
            .MasterDataset = "ImportToTables",
            .MasterFields = {"ImportToTablesId=ImportToTablesId"},
            .RecordRules = {{Event::AfterScroll, "ImportToFieldsAfterScroll"}},
        },
        {
            .Name = "ImportFromTables",
            .Group = Group::ImportConfiguration,
            .TableName = "ImportFromTables",
            .PersistentSave = true,
            .Fields = {Int("ImportVariantsId"), AutoInc("ImportFromTablesId"),
                       Str("SourceTable", 50), Str("SourceTablePath", 1000),
                       Str("SourceTableDelimiter", 1), Str("Comment", 50)},
            .IndexFieldNames = "ImportVariantsId;ImportFromTablesId;SourceTable",
            .Filtered = true,
            .DataSource = "DatasourceImportFromTables",
            .MasterSource = "DatasourceImportVariants",
            .MasterDataset = "ImportVariants",
            .MasterFields = {"ImportVariantsId=ImportVariantsId"},
        },
        {
            .Name = "ImportFromFields",
            .Group = Group::ImportConfiguration,
            .TableName = "ImportFromFields",
            .PersistentSave = true,
            .Fields = {Int("ImportFromTablesId"), AutoInc("ImportFromFieldsId"),
                       Str("SourceField", 50), Str("Comment", 50)},
            .IndexFieldNames = "ImportFromTablesId;ImportFromFieldsId;SourceField",
            .Filtered = true,
            .DataSource = "DatasourceImportFromFields",
            .MasterSource = "DatasourceImportFromTables",
            .MasterDataset = "ImportFromTables",
            .MasterFields = {"ImportFromTablesId=ImportFromTablesId"},
        },
    };
}

// Filters is the only shown dataset with an empty DataSource, so no dataset in this table can name
// it as master. MervaneOptions has no index list and is the only dataset whose fields carry grid
// captions; its DecimalSeparator is a one-character FixedChar rather than a String.
std::vector<TDatasetSchema> ProgramDatasets() {
    return {
        {
            .Name = "Filters",
            .Group = Group::ProgramTables,
            .TableName = "Filters",
            .PersistentSave = true,
            .Fields = {AutoInc("FiltersId"), Str("FilterName", 50), Str("FilterText", 2000),
                       Str("FilterComment", 200)},
            .IndexFieldNames = "FiltersId;FilterName;FilterComment",
            .RecordRules = {{Event::BeforePost, "FiltersBeforePost"}},
        },
        {
            .Name = "MervaneOptions",
            .Group = Group::ProgramTables,
            .TableName = "MervaneOptions",
            .PersistentSave = true,
            .Fields = {Labelled(Int("FloatPrecision"), "Precision Of Float Fields. (0 is default)"),
                       Labelled(Str("FloatDisplayFormat", 10), "Display Format For Float Fields"),
                       Labelled(Int("MaxStringSize"), "Maximum String Size"),
                       Labelled(Int("DefaultStringSize"), "Default String Size"),
                       Labelled(FixedStr("DecimalSeparator", 1), "Decimal Separator"),
                       Labelled(Bool("RefreshCalculatedDatasets"),
                                "Refresh Calculated Datasets On Startup")},
            .DataSource = "DatasourceMervaneOptions",
        },
    };
}

// The single-product calculation: a products query, its components and a footer, none with
// PersistentSave set. The components follow the current product on Product=Product and take
// pProduct (String, 20) and pTargetQuantity (Float, no size) as parameters. The footer joins on
// two lines, Product and ProductUnits, so under its filter it shows only rows that match the
// current product in both fields.
std::vector<TDatasetSchema> SingleProductDatasets() {
    return {
        {
            .Name = "SingleMRPProducts",
            .Group = Group::SingleProductMRP,
            .TableName = "SingleMRPProducts",
            .Fields = {AutoInc("SingleMRPProductsId"), Str("Product", 20),
                       Str("ProductDescription", 50), Flt("ProductBaseQuantity"),
                       Flt("ProductTargetQuantity"), Str("ProductUnits", 10)},
            .IndexFieldNames =
                "SingleMRPProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits",
            .DataSource = "DatasourceSingleMRPProducts",
            .SQL = SingleMRPProductsStatement(),
            .RecordRules = {{Event::AfterScroll, "SingleMRPProductsAfterScroll"}},
        },
        {
            .Name = "SingleMRPComponents",
            .Group = Group::SingleProductMRP,
            .TableName = "SingleMRPComponents",
            .Fields = {Str("Product", 20), AutoInc("SingleMRPComponentsId"), Str("Component", 20),
                       Str("ComponentDescription", 50), Flt("ComponentBaseQuantity"),
                       Flt("ComponentRequiredQuantity"), Flt("ComponentAvailableQuantity"),
                       Str("ComponentUnits", 10), Flt("ComponentShortageQuantity"), Bool("Enough")},
            .IndexFieldNames = "Product;SingleMRPComponentsId;Component;ComponentDescription;"
                               "ComponentBaseQuantity;ComponentUnits",
            .Filtered = true,
            .DataSource = "DatasourceSingleMRPComponents",
            .MasterSource = "DatasourceSingleMRPProducts",
            .MasterDataset = "SingleMRPProducts",
            .MasterFields = {"Product=Product"},
            .Parameters = {{"pProduct", Type::String, 20}, {"pTargetQuantity", Type::Float, 0}},
            .SQL = SingleMRPComponentsStatement(),
            .RecordRules = {{Event::BeforePost, "SingleMRPComponentsBeforePost"}},
        },
        {
            // Filled by code; its script is blank.
            .Name = "SingleMRPFooter",
            .Group = Group::SingleProductMRP,
            .TableName = "SingleMRPFooter",
            .Fields = {Str("Product", 20), AutoInc("SingleMRPFooterId"),
                       Bool("QuantityCanBeProduced"), Flt("QuantityThatCanBeProduced"),
                       Str("ProductUnits", 10)},
            .IndexFieldNames = "Product;SingleMRPFooterId;ProductUnits",
            .Filtered = true,
            .DataSource = "DatasourceSingleMRPFooter",
            .MasterSource = "DatasourceSingleMRPProducts",
            .MasterDataset = "SingleMRPProducts",
            .MasterFields = {"Product=Product", "ProductUnits=ProductUnits"},
        },
    };
}

// The multiple-product results, none with PersistentSave set. MultipleMRPProducts keeps its
// designed index "MultipleMRPProductsId;", which SplitIndexFieldNames reduces to one entry.
// MultipleMRPComponents is its detail on Product and MultipleMRPProductsId, each line naming the
// same field on both sides; MultipleMRPProductsSummary is a detail of MultipleMRPComponentsSummary
// on Component. The purchase list's data source is spelled DataSourcePurchaseList, unlike the
// Datasource prefix used elsewhere, and lookups by name must use that spelling.
std::vector<TDatasetSchema> MultipleProductDatasets() {
    return {
        {
            // Filled by code; filtered for user filters, without a master.
            .Name = "MultipleMRPProducts",
            .Group = Group::MultipleProductMRP,
            .TableName = "MultipleMRPProducts",
            .Fields = MultipleMRPProductsFields(),
            .IndexFieldNames = "MultipleMRPProductsId;",
            .MaxIndexesCount = 19,
            .Filtered = true,
            .DataSource = "DatasourceMultipleMRPProducts",
            .RecordRules = {{Event::BeforePost, "MultipleMRPProductsBeforePost"}},
        },
        {
            // Filled by the working datasets of the calculation.
            .Name = "MultipleMRPComponents",
            .Group = Group::MultipleProductMRP,
            .TableName = "MultipleMRPComponents",
            .Fields = MultipleMRPComponentsFields(Type::AutoInc),
            .IndexFieldNames = MultipleMRPComponentsIndex,
            .MaxIndexesCount = 33,
            .Filtered = true,
            .DataSource = "DatasourceMultipleMRPComponents",
            .MasterSource = "DatasourceMultipleMRPProducts",
            .MasterDataset = "MultipleMRPProducts",
            .MasterFields = {"Product", "MultipleMRPProductsId"},
            .RecordRules = {{Event::BeforePost, "MultipleMRPComponentsBeforePost"}},
        },
        {
            .Name = "MultipleMRPComponentsSummary",
            .Group = Group::MultipleProductMRP,
            .TableName = "MultipleMRPComponentsSummary",
            .Fields = {AutoInc("MultipleMRPComponentsSummaryId"), Str("Component", 20),
                       Str("ComponentDescription", 50), Bool("EnoughTotal"),
                       Flt("ComponentRequiredTotalQuantity"),
                       Flt("ComponentAvailableTotalQuantity"),
                       Flt("ComponentShortageTotalQuantity"), Str("ComponentUnits", 10)},
            .IndexFieldNames =
                "MultipleMRPComponentsSummaryId;Component;ComponentDescription;ComponentUnits",
            .MaxIndexesCount = 19,
            .Filtered = true,
            .DataSource = "DatasourceMultipleMRPComponentsSummary",
            .SQL = MultipleMRPComponentsSummaryStatement(),
        },
        {
            .Name = "MultipleMRPProductsSummary",
            .Group = Group::MultipleProductMRP,
            .TableName = "MultipleMRPProductsSummary",
            .Fields = {AutoInc("MultipleMRPProductsSummaryId"), Int("MultipleMRPProductsId"),
                       Str("Order", 50), Str("Product", 20), Str("ProductDescription", 50),
                       Flt("ProductTargetQuantity"), Str("ProductUnits", 10),
                       Bool("QuantityCanBeProduced"), Flt("QuantityThatCanBeProduced"),
                       Str("Component", 20), Flt("ComponentRequiredQuantity"),
                       Flt("ComponentAvailableQuantity"), Flt("ComponentShortageQuantity"),
                       Str("ComponentUnits", 10), Bool("Enough")},
            .IndexFieldNames = "MultipleMRPProductsSummaryId",
            .Filtered = true,
            .DataSource = "DatasourceMultipleMRPProductsSummary",
            .MasterSource = "DatasourceMultipleMRPComponentsSummary",
            .MasterDataset = "MultipleMRPComponentsSummary",
            .MasterFields = {"Component"},
            .SQL = MultipleMRPProductsSummaryStatement(),
        },
        {
            .Name = "PurchaseList",
            .Group = Group::MultipleProductMRP,
            .TableName = "PurchaseList",
            .Fields = PurchaseListFields(),
            .IndexFieldNames = "PurchaseListId;Component;ComponentDescription;ComponentUnits",
            .MaxIndexesCount = 19,
            .Filtered = true,
            .DataSource = "DataSourcePurchaseList",
            .SQL = PurchaseListStatement(),
        },
    };
}

// Materials usage: each distinct component with its stock, and as detail the products that use it,
// following the current UniqueComponents row on Component. Both are filled by SQL statements and
// neither sets PersistentSave. The detail's index list ends with ";", which adds no entry when
// split.
std::vector<TDatasetSchema> MaterialsUsageDatasets() {
    return {
        {
            .Name = "UniqueComponents",
            .Group = Group::MaterialsUsage,
            .TableName = "UniqueComponents",
            .Fields = {AutoInc("UniqueComponentsId"), Str("Component", 20),
                       Str("ComponentDescription", 50), Flt("Stock"), Str("ComponentUnits", 10)},
            .IndexFieldNames = "UniqueComponentsId;Component;ComponentDescription;ComponentUnits",
            .DataSource = "DatasourceUniqueComponents",
            .SQL = UniqueComponentsStatement(),
        },
        {
            .Name = "UniqueComponentsProducts",
            .Group = Group::MaterialsUsage,
            .TableName = "UniqueComponentsProducts",
            .Fields = {AutoInc("UniqueComponentsProductsId"), Str("Component", 20),
                       Str("Product", 20), Str("ProductDescription", 50),
                       Flt("ProductBaseQuantity"), Str("ProductUnits", 10),
                       Flt("ComponentRequiredQuantity"), Str("ComponentUnits", 10)},
            .IndexFieldNames = "UniqueComponentsProductsId;Component;Product;ProductDescription;"
                               "ProductBaseQuantity;ProductUnits;ComponentUnits;",
            .Filtered = true,
            .DataSource = "DatasourceUniqueComponentsProducts",
            .MasterSource = "DatasourceUniqueComponents",
            .MasterDataset = "UniqueComponents",
            .MasterFields = {"Component"},
            .SQL = UniqueComponentsProductsStatement(),
        },
    };
}

// Helper queries and scratch copies of the calculations, the record rules and
// the import. None is shown or backed up, and none is saved with a session;
// only MultipleMRPComponents1 writes its table file, during stock allocation.
std::vector<TDatasetSchema> WorkingDatasets() {
    // None of these sets Group, DataSource or PersistentSave, so each keeps Working, an empty data
    // source and no persistent save. A TableName here names the visible table a copy or query
    // works on, e.g. MultipleMRPComponents for the stock-allocation copy and both explosion
    // queries; the others have no table name. A parameter given no size, such as pMaterial, keeps
    // Size 0, while pProduct carries 20.
    return {
        {
            .Name = "NimbQueryDataSetQryStocks1",
            .Fields = {Str("Material", 20), Flt("Stock")},
            .IndexFieldNames = "Material",
            .Parameters = {{"pMaterial", Type::String, 0}},
            .SQL = QryStocks1Statement(),
        },
        {
            .Name = "NimbQueryDataSetQryStocks2",
            .Fields = {Str("Material", 20), Flt("Stock")},
            .IndexFieldNames = "Material",
            .SQL = QryStocks2Statement(),
        },
        {
            .Name = "NimbQueryDataSetQryProductToMultipleMRPProducts",
            .Fields = {Str("Product", 20), Str("ProductDescription", 50),
                       Flt("ProductBaseQuantity"), Str("ProductUnits", 10)},
            .IndexFieldNames = "Product",
            .Parameters = {{"pProduct", Type::String, 20}},
            .SQL = QryProductToMultipleMRPProductsStatement(),
        },
        {
            // Its last statement is COMMIT: it produces no result rows.
            .Name = "NimbQueryDataSetQryAppendMultipleMRPComponents",
            .Fields = MultipleMRPComponentsFields(Type::Integer),
            .SQL = QryAppendMultipleMRPComponentsStatement(),
        },
        {
            .Name = "NimbQueryDataSetQryDeleteMultipleMRPComponents",
            .SQL = QryDeleteMultipleMRPComponentsStatement(),
        },
        {
            .Name = "NimbQueryDataSetQrySummaryRequirements",
            .Fields = {Str("Component", 20), Flt("ComponentRequiredTotalQuantity"),
                       Flt("ComponentAvailableTotalQuantity")},
            .IndexFieldNames = "Component",
            .SQL = QrySummaryRequirementsStatement(),
        },
        {
            // Loaded from the component table and filtered by the stock
            // allocation; it runs no SQL.
            .Name = "MultipleMRPComponents1",
            .TableName = "MultipleMRPComponents",
            .Fields = MultipleMRPComponentsFields(Type::Integer),
            .IndexFieldNames = MultipleMRPComponentsIndex,
        },
        {
            .Name = "NimbQueryDataSetFindExplodable",
            .TableName = "MultipleMRPComponents",
            .Fields = {Str("Product", 20), Str("ProductDescription", 50),
                       Flt("ProductShortageTotalQuantity"), Str("ProductUnits", 10)},
            .IndexFieldNames = "Product;ProductDescription;",
            .MaxIndexesCount = 11,
            .Filtered = true,
            .SQL = FindExplodableStatement(),
        },
        {
            .Name = "NimbQueryDataSetFindExploded",
            .TableName = "MultipleMRPComponents",
            .Fields = {Str("Product", 20), Str("ProductDescription", 50),
                       Flt("ProductTargetTotalQuantity"), Str("ProductUnits", 10)},
            .IndexFieldNames = "Product;ProductDescription;",
            .MaxIndexesCount = 11,
            .Filtered = true,
            .SQL = FindExplodedStatement(),
        },
        {
            .Name = "NimbQueryDataSetListOfProducts",
            .Fields = {Str("Product", 20)},
            .IndexFieldNames = "Product",
            .MaxIndexesCount = 13,
            .Filtered = true,
            .SQL = ListOfProductsStatement(),
        },
        {
            // Working copy of the purchase list for constraints and
            // consolidation; filled by copying, no SQL.
            .Name = "PurchaseList1",
            .TableName = "PurchaseList",
            .Fields = PurchaseListFields(),
            .MaxIndexesCount = 19,
        },
        {
            // Working copy of the active orders for reordering, constraints and
            // consolidation. Its design field order has Order last; copying
            // into it replaces the definitions by the source's.
            .Name = "MultipleMRPProducts1",
            .TableName = "MultipleMRPProducts",
            .Fields = {AutoInc("MultipleMRPProductsId"), Str("Product", 20),
                       Str("ProductDescription", 50), Flt("ProductBaseQuantity"),
                       Flt("ProductTargetQuantity"), Str("ProductUnits", 10),
                       Bool("QuantityCanBeProduced"), Flt("QuantityThatCanBeProduced"),
                       Str("Comment", 500), Str("Order", 50)},
            .MaxIndexesCount = 19,
            .Filtered = true,
        },
        {
            // Private copy of every bill-of-materials line for the record rules
            // and the validation; filled by copying, no SQL.
            .Name = "Boms1",
            .Fields = BomsFields(),
            .IndexFieldNames = BomsIndex,
            .RecordRules = {{Event::BeforePost, "BomsBeforePost"}},
        },
        {
            // Result fields come from the query. The three parameters are
            // substituted as safe values (a text value cannot end its quoted
            // literal; table and field names accept plain names only).
            .Name = "NimbQueryDataSetFindDuplicateRecord",
            .Parameters = {{"pTable", Type::String, 20},
                           {"pField", Type::String, 20},
                           {"pValue", Type::String, 20}},
            .SQL = FindDuplicateRecordStatement(),
        },
        {
            .Name = "NimbQueryDataSetTemp1",
        },
        {
            // Points at the destination dataset while a table is imported; at
            // rest it is an empty query dataset without fields.
            .Name = "MemDatasetImport",
        },
    };
}

// Moves each dataset of part onto the end of all, keeping part's order; part is taken by value, so
// the temporary that each builder returns is consumed and its moved-from entries are dropped with
// it.
void Append(std::vector<TDatasetSchema>& all, std::vector<TDatasetSchema> part) {
    for (TDatasetSchema& dataset : part) all.push_back(std::move(dataset));
}

// Concatenates the groups in a fixed order: five master, five import, two program, three
// single-product, five multiple-product and two materials-usage datasets, then the sixteen working
// datasets, 38 in all. This is the order PlanningSchema exposes, with the shown datasets first as
// the header states, so moving a call below moves those datasets in every walk over the table.
std::vector<TDatasetSchema> BuildPlanningSchema() {
    std::vector<TDatasetSchema> all;
    Append(all, MasterDataDatasets());
    Append(all, ImportDatasets());
    Append(all, ProgramDatasets());
    Append(all, SingleProductDatasets());
    Append(all, MultipleProductDatasets());
    Append(all, MaterialsUsageDatasets());
    Append(all, WorkingDatasets());
    return all;
}

}  // namespace

// Returns the one table, built by BuildPlanningSchema on the first call. The function-local static
// is initialized exactly once, even when several threads make that first call together, and it
// lives until the program ends, so references to it and pointers into its elements stay valid for
// the whole run.
const std::vector<TDatasetSchema>& PlanningSchema() {
    // BuildPlanningSchema and the group builders it calls run only here, so each field list and
    // statement above is produced once per run.
    static const std::vector<TDatasetSchema> schema = BuildPlanningSchema();
    return schema;
}
