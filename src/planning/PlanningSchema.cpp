// Referential keys, data sources, the session and backup lists, the
// connection's design values, and the look-ups over the dataset table.

#include "planning/PlanningSchema.h"

namespace {

// The three flags set CascadeInsert, CascadeUpdate and CascadeDelete in that order, and every key
// built here is enabled.
TReferentialKeySchema Key(const char* name, const char* master, const char* slave, bool insert,
                          bool update, bool remove, std::vector<std::string> joinedFields) {
    TReferentialKeySchema key;
    key.Name = name;
    key.MasterDataset = master;
    key.SlaveDataset = slave;
    key.CascadeInsert = insert;
    key.CascadeUpdate = update;
    key.CascadeDelete = remove;
    key.Enabled = true;
    key.JoinedFields = std::move(joinedFields);
    return key;
}

// Names follow "NimbReferentialKey_" + master + "_" + slave, except the
// summary key, whose shortened name is kept as designed.
std::vector<TReferentialKeySchema> BuildReferentialKeys() {
    // Named flags make the positional insert, update and delete arguments below readable.
    const bool yes = true;
    const bool no = false;
    const std::vector<std::string> productData = {"Product", "ProductDescription",
                                                  "ProductBaseQuantity", "ProductUnits"};
    // Joined fields are either "Master=Slave" or a single name used on both sides;
    // SplitFieldPairLine reads both forms. For example, Products to MultipleMRPProducts cascades
    // updates only.
    return {
        Key("NimbReferentialKey_Products_Boms", "Products", "Boms", yes, yes, yes,
            {"Product=Product"}),
        Key("NimbReferentialKey_Products_SingleMRPProducts", "Products", "SingleMRPProducts", no,
            yes, yes, productData),
        Key("NimbReferentialKey_Products_MultipleMRPProducts", "Products", "MultipleMRPProducts",
            no, yes, no, productData),
        Key("NimbReferentialKey_Products_MultipleMRPProductsSummary", "Products",
            "MultipleMRPProductsSummary", no, yes, no,
            {"Product", "ProductDescription", "ProductUnits"}),
        Key("NimbReferentialKey_Products_UniqueComponentsProducts", "Products",
            "UniqueComponentsProducts", no, yes, yes, productData),
        Key("NimbReferentialKey_SingleMRPProducts_SingleMRPComponents", "SingleMRPProducts",
            "SingleMRPComponents", yes, yes, yes, {"Product=Product"}),
        Key("NimbReferentialKey_SingleMRPProducts_SingleMRPFooter", "SingleMRPProducts",
            "SingleMRPFooter", yes, yes, yes, {"Product=Product", "ProductUnits=ProductUnits"}),
        Key("NimbReferentialKey_MultipleMRPProducts_MultipleMRPComponents", "MultipleMRPProducts",
            "MultipleMRPComponents", yes, yes, yes,
            {"Product=Product", "MultipleMRPProductsId=MultipleMRPProductsId"}),
        Key("NimbReferentialKey_MultipleMRP_ComponentsProductsSummary",
            "MultipleMRPComponentsSummary", "MultipleMRPProductsSummary", yes, yes, yes,
            {"Component=Component"}),
        Key("NimbReferentialKey_UniqueComponents_UniqueComponentsProducts", "UniqueComponents",
            "UniqueComponentsProducts", yes, yes, yes, {"Component=Component"}),
        Key("NimbReferentialKey_ImportVariants_ImportFromTables", "ImportVariants",
            "ImportFromTables", yes, yes, yes, {"ImportVariantsId=ImportVariantsId"}),
        Key("NimbReferentialKey_ImportVariants_ImportToTables", "ImportVariants", "ImportToTables",
            yes, yes, yes, {"ImportVariantsId=ImportVariantsId"}),
        Key("NimbReferentialKey_ImportFromTables_ImportFromFields", "ImportFromTables",
            "ImportFromFields", yes, yes, yes, {"ImportFromTablesId=ImportFromTablesId"}),
        Key("NimbReferentialKey_ImportToTables_ImportToFields", "ImportToTables", "ImportToFields",
            yes, yes, yes, {"ImportToTablesId=ImportToTablesId"}),
    };
}

// Builds one source per schema dataset that names a DataSource, in schema order, holding the
// source name and then the dataset name.
std::vector<TDataSourceSchema> BuildDataSources() {
    std::vector<TDataSourceSchema> sources;
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        if (!dataset.DataSource.empty()) sources.push_back({dataset.DataSource, dataset.Name});
    }
    return sources;
}

}  // namespace

// The "Unknown" fallback is reached only for a value outside the listed enumerators.
const char* SchemaFieldTypeName(TSchemaFieldType type) {
    switch (type) {
        case TSchemaFieldType::String:
            return "String";
        case TSchemaFieldType::FixedChar:
            return "FixedChar";
        case TSchemaFieldType::Integer:
            return "Integer";
        case TSchemaFieldType::AutoInc:
            return "AutoInc";
        case TSchemaFieldType::Float:
            return "Float";
        case TSchemaFieldType::Boolean:
            return "Boolean";
        case TSchemaFieldType::DateTime:
            return "DateTime";
    }
    return "Unknown";
}

// Compares names exactly, with letter case mattering, and returns the first match or nullptr.
const TFieldSchema* TDatasetSchema::FindField(std::string_view fieldName) const {
    for (const TFieldSchema& field : Fields) {
        if (field.Name == fieldName) return &field;
    }
    return nullptr;
}

std::vector<std::string> TDatasetSchema::FieldNames() const {
    std::vector<std::string> names;
    names.reserve(Fields.size());
    for (const TFieldSchema& field : Fields) names.push_back(field.Name);
    return names;
}

// Splits at the first '=': "ProductUnits=ProductUnits" gives both halves, "Product" gives
// {"Product", "Product"}, and "A=" gives {"A", ""}.
TFieldPairSchema SplitFieldPairLine(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {std::string(line), std::string(line)};
    return {std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))};
}

// Empty parts are dropped: "Product;;Date;" gives {"Product", "Date"}, and "" gives an empty list.
// The condition start <= size lets the last part after the final ';' be read.
std::vector<std::string> SplitIndexFieldNames(std::string_view indexFieldNames) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= indexFieldNames.size()) {
        size_t end = indexFieldNames.find(';', start);
        if (end == std::string_view::npos) end = indexFieldNames.size();
        if (end > start) names.emplace_back(indexFieldNames.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Linear search over PlanningSchema with an exact, case-sensitive name match; returns nullptr when
// the name is absent.
const TDatasetSchema* FindDatasetSchema(std::string_view name) {
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        if (dataset.Name == name) return &dataset;
    }
    return nullptr;
}

const std::vector<TReferentialKeySchema>& PlanningReferentialKeys() {
    // Built once on the first call, as a function-local static, and the reference stays valid for
    // the program's life.
    static const std::vector<TReferentialKeySchema> keys = BuildReferentialKeys();
    return keys;
}

const std::vector<TDataSourceSchema>& PlanningDataSources() {
    // Built from PlanningSchema on the first call only, so later lookups do not rescan the schema.
    static const std::vector<TDataSourceSchema> sources = BuildDataSources();
    return sources;
}

// Returns the first source with exactly this name, or nullptr.
const TDataSourceSchema* FindDataSourceSchema(std::string_view name) {
    for (const TDataSourceSchema& source : PlanningDataSources()) {
        if (source.Name == name) return &source;
    }
    return nullptr;
}

const std::vector<std::string>& SessionDatasetListNames() {
    static const std::vector<std::string> names = {
        "Products",
        "Boms",
        "Stocks",
        "Orders",
        "MultipleMRPProducts",
        "MultipleMRPComponents",
        "MultipleMRPComponentsSummary",
        "MultipleMRPProductsSummary",
        "ImportVariants",
        "ImportToTables",
        "ImportToFields",
        "ImportFromTables",
        "ImportFromFields",
        "Filters",
        "QuantityConstraints",
        "UniqueComponents",
        "UniqueComponentsProducts",
        "PurchaseList",
    };
    return names;
}

const std::vector<std::string>& BackupDatasetListNames() {
    // The session list followed by the three SingleMRP datasets, so the session names are a prefix
    // of the backup names.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = SessionDatasetListNames();
        list.insert(list.end(), {"SingleMRPProducts", "SingleMRPComponents", "SingleMRPFooter"});
        return list;
    }();
    return names;
}

const TConnectionSchema& PlanningConnectionSchema() {
    static const TConnectionSchema connection = {"NimbConnection1", "Data", true, 0, ""};
    return connection;
}
