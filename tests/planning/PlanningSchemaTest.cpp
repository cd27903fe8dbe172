// Consistency of the planning schema table: the dataset lists, every link,
// key and index naming fields that exist, persistence, SQL result columns
// against field lists, parameters against the scripts, and spot values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "PlanningDesign.h"
#include "planning/PlanningSchema.h"

namespace {

// Converts a failed lookup into an exception, so a misspelt name in a test fails that test instead
// of dereferencing null.
const TDatasetSchema& Dataset(std::string_view name) {
    const TDatasetSchema* dataset = FindDatasetSchema(name);
    if (dataset == nullptr) throw std::runtime_error("no dataset " + std::string(name));
    return *dataset;
}

std::string UpperAscii(std::string text) {
    // toupper maps one character to one character, so the upper-cased copy has the same length and
    // positions as the original; LastSelectColumns relies on that to search one string and cut the
    // other.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // Only spaces are trimmed, not tabs. Example: "  ab " gives first 2, last 3, so substr(2, 2)
    // is "ab"; a string of only spaces gives "".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The script as the query library runs it: every line after one space.
std::string JoinedScript(const TDatasetSchema& dataset) {
    std::string text;
    // The leading space before each line also lets " FROM " match a FROM that starts a line.
    for (const std::string& line : dataset.SQL) text += " " + line;
    return text;
}

// The output column names of the script's last SELECT: the alias after the
// last " AS " of each column, or the column text itself. Empty when the
// script ends with a statement that yields no rows.
std::vector<std::string> LastSelectColumns(const TDatasetSchema& dataset) {
    const std::string text = JoinedScript(dataset);
    const std::string upper = UpperAscii(text);
    // Searches the upper-cased text so keywords match in any case, then cuts column text from the
    // original so names keep their case.
    const size_t select = upper.rfind("SELECT");
    if (select == std::string::npos) return {};
    // A COMMIT after the last SELECT means the script ends with a statement that yields no rows.
    if (upper.find("COMMIT", select) != std::string::npos) return {};
    const size_t from = upper.find(" FROM ", select);
    if (from == std::string::npos) return {};
    std::vector<std::string> columns;
    std::string current;
    int depth = 0;
    // Starts past the six letters of SELECT. Commas inside parentheses do not split: for " SELECT
    // a, f(b, c) AS x FROM t" the pieces are " a" and " f(b, c) AS x ".
    for (size_t i = select + 6; i < from; ++i) {
        const char c = text[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            columns.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    columns.push_back(current);
    for (std::string& column : columns) {
        // Takes the text after the last " AS ", so the two pieces above become "a" and "x".
        const size_t as = UpperAscii(column).rfind(" AS ");
        column = TrimBlanks(as == std::string::npos ? column : column.substr(as + 4));
    }
    return columns;
}

// Names after ":" in the script, upper-cased, e.g. PPRODUCT.
std::set<std::string> ParameterMarkers(const TDatasetSchema& dataset) {
    const std::string text = JoinedScript(dataset);
    std::set<std::string> markers;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') continue;
        size_t end = i + 1;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
        if (end > i + 1) markers.insert(UpperAscii(text.substr(i + 1, end - i - 1)));
    }
    return markers;
}

TEST(PlanningSchema, DatasetListsHoldTheSessionTablesInSaveOrder) {
    const std::vector<std::string> session = {"Products",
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
                                              "PurchaseList"};
    // The exact order is checked, not just the members.
    EXPECT_EQ(SessionDatasetListNames(), session);

    std::vector<std::string> backup = session;
    // The backup list is the session list followed by the three single-product datasets.
    backup.insert(backup.end(), {"SingleMRPProducts", "SingleMRPComponents", "SingleMRPFooter"});
    EXPECT_EQ(BackupDatasetListNames(), backup);

    for (const std::string& name : BackupDatasetListNames()) {
        SCOPED_TRACE(name);
        const TDatasetSchema* dataset = FindDatasetSchema(name);
        ASSERT_NE(dataset, nullptr);
        EXPECT_NE(dataset->Group, TDatasetGroup::Working);
        // Session restore checks the file named after the dataset, and the
        // save writes the file named after the table: they must agree.
        EXPECT_EQ(dataset->TableName, name);
        EXPECT_FALSE(dataset->Fields.empty());
    }
    const auto& list = BackupDatasetListNames();
    // MervaneOptions is persistent but belongs to neither list.
    EXPECT_EQ(std::find(list.begin(), list.end(), "MervaneOptions"), list.end());
}

TEST(PlanningSchema, NamesAndFieldsAreWellFormed) {
    std::set<std::string> datasetNames;
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        SCOPED_TRACE(dataset.Name);
        EXPECT_TRUE(datasetNames.insert(dataset.Name).second) << "duplicate dataset";
        std::set<std::string> fieldNames;
        int autoIncCount = 0;
        for (const TFieldSchema& field : dataset.Fields) {
            SCOPED_TRACE(field.Name);
            EXPECT_TRUE(fieldNames.insert(field.Name).second) << "duplicate field";
            const bool text =
                field.Type == TSchemaFieldType::String || field.Type == TSchemaFieldType::FixedChar;
            // Size is positive exactly for String and FixedChar fields.
            EXPECT_EQ(text, field.Size > 0);
            EXPECT_FALSE(field.Required);
            if (field.Type == TSchemaFieldType::AutoInc) ++autoIncCount;
        }
        EXPECT_LE(autoIncCount, 1);
        for (const TRecordRuleSchema& rule : dataset.RecordRules) {
            static const char* const suffixes[] = {"BeforePost", "AfterPost", "AfterInsert",
                                                   "AfterScroll"};
            // The event's enum value indexes the suffix array, so the enum order must stay
            // BeforePost, AfterPost, AfterInsert, AfterScroll; the size check rejects a handler
            // named only by the suffix.
            const std::string suffix = suffixes[static_cast<int>(rule.Event)];
            EXPECT_TRUE(rule.Handler.size() > suffix.size() && rule.Handler.ends_with(suffix))
                << rule.Handler;
        }
    }
    EXPECT_EQ(datasetNames.size(), 38u);
    // Lookup is case-sensitive: "products" does not find Products.
    EXPECT_EQ(FindDatasetSchema("products"), nullptr);
    EXPECT_EQ(FindDatasetSchema("NoSuchDataset"), nullptr);
}

// Every schema dataset must have an entry in the design list, and the persistence flags must
// agree.
TEST(PlanningSchema, PersistenceFollowsTheDatasetGroups) {
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        SCOPED_TRACE(dataset.Name);
        const auto design = std::find_if(
            planning_test::Designs().begin(), planning_test::Designs().end(),
            [&](const planning_test::TDesign& entry) { return entry.Name == dataset.Name; });
        ASSERT_NE(design, planning_test::Designs().end());
        EXPECT_EQ(dataset.PersistentSave, design->PersistentSave);
        if (dataset.PersistentSave) {
            EXPECT_FALSE(dataset.TableName.empty());
        }
        if (dataset.Group == TDatasetGroup::Working) {
            EXPECT_TRUE(dataset.DataSource.empty());
            EXPECT_TRUE(dataset.MasterSource.empty());
        } else {
            // Any dataset outside the working group must use its own name as its table name.
            EXPECT_EQ(dataset.TableName, dataset.Name);
        }
    }
}

TEST(PlanningSchema, IndexFieldListsNameExistingFields) {
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        SCOPED_TRACE(dataset.Name);
        for (const std::string& name : SplitIndexFieldNames(dataset.IndexFieldNames)) {
            EXPECT_NE(dataset.FindField(name), nullptr) << name;
        }
        if (dataset.MaxIndexesCount != 0) {
            // Zero means the default; any explicit count must be at least 2.
            EXPECT_GE(dataset.MaxIndexesCount, 2);
        }
    }
}

TEST(PlanningSchema, MasterDetailLinksJoinExistingFields) {
    int details = 0;
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        // A dataset without a master source must also leave the master dataset and field lines
        // empty.
        if (dataset.MasterSource.empty()) {
            EXPECT_TRUE(dataset.MasterDataset.empty()) << dataset.Name;
            EXPECT_TRUE(dataset.MasterFields.empty()) << dataset.Name;
            continue;
        }
        SCOPED_TRACE(dataset.Name);
        ++details;
        const TDataSourceSchema* source = FindDataSourceSchema(dataset.MasterSource);
        ASSERT_NE(source, nullptr);
        // The master source must be bound to the same dataset the detail names as its master.
        EXPECT_EQ(source->Dataset, dataset.MasterDataset);
        const TDatasetSchema* master = FindDatasetSchema(dataset.MasterDataset);
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(dataset.Filtered) << "a detail starts with its filtration on";
        ASSERT_FALSE(dataset.MasterFields.empty());
        for (const std::string& line : dataset.MasterFields) {
            const TFieldPairSchema pair = SplitFieldPairLine(line);
            EXPECT_NE(dataset.FindField(pair.DetailField), nullptr) << line;
            EXPECT_NE(master->FindField(pair.MasterField), nullptr) << line;
        }
    }
    // The number of detail datasets is pinned, so adding or removing a link fails here until this
    // count changes.
    EXPECT_EQ(details, 10);
}

TEST(PlanningSchema, ReferentialKeysJoinExistingDatasetsAndFields) {
    std::set<std::string> names;
    for (const TReferentialKeySchema& key : PlanningReferentialKeys()) {
        SCOPED_TRACE(key.Name);
        EXPECT_TRUE(names.insert(key.Name).second);
        EXPECT_TRUE(key.Enabled);
        EXPECT_TRUE(key.CascadeInsert || key.CascadeUpdate || key.CascadeDelete);
        // One key is exempt from the NimbReferentialKey_Master_Slave naming pattern.
        if (key.Name != "NimbReferentialKey_MultipleMRP_ComponentsProductsSummary") {
            EXPECT_EQ(key.Name, "NimbReferentialKey_" + key.MasterDataset + "_" + key.SlaveDataset);
        }
        const TDatasetSchema* master = FindDatasetSchema(key.MasterDataset);
        const TDatasetSchema* slave = FindDatasetSchema(key.SlaveDataset);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(slave, nullptr);
        ASSERT_FALSE(key.JoinedFields.empty());
        for (const std::string& line : key.JoinedFields) {
            const TFieldPairSchema pair = SplitFieldPairLine(line);
            EXPECT_NE(slave->FindField(pair.DetailField), nullptr) << line;
            EXPECT_NE(master->FindField(pair.MasterField), nullptr) << line;
        }
    }
    // Names are unique and there are exactly 14 keys.
    EXPECT_EQ(names.size(), 14u);

    // Deleting a product removes its bill and single-product row but never
    // its active orders.
    const auto find = [](std::string_view name) {
        for (const TReferentialKeySchema& key : PlanningReferentialKeys()) {
            if (key.Name == name) return key;
        }
        throw std::runtime_error("no key " + std::string(name));
    };
    EXPECT_TRUE(find("NimbReferentialKey_Products_Boms").CascadeDelete);
    EXPECT_TRUE(find("NimbReferentialKey_Products_SingleMRPProducts").CascadeDelete);
    EXPECT_FALSE(find("NimbReferentialKey_Products_MultipleMRPProducts").CascadeDelete);
    EXPECT_FALSE(find("NimbReferentialKey_Products_MultipleMRPProductsSummary").CascadeDelete);
    EXPECT_FALSE(find("NimbReferentialKey_Products_SingleMRPProducts").CascadeInsert);
}

TEST(PlanningSchema, DataSourcesBindShownDatasets) {
    std::set<std::string> names;
    for (const TDataSourceSchema& source : PlanningDataSources()) {
        SCOPED_TRACE(source.Name);
        EXPECT_TRUE(names.insert(source.Name).second);
        const TDatasetSchema* dataset = FindDatasetSchema(source.Dataset);
        ASSERT_NE(dataset, nullptr);
        EXPECT_NE(dataset->Group, TDatasetGroup::Working);
        // Only the PurchaseList source spells DataSource with a capital S; every other source is
        // Datasource plus the dataset name.
        const std::string expected = source.Dataset == "PurchaseList"
                                         ? "DataSourcePurchaseList"
                                         : "Datasource" + source.Dataset;
        EXPECT_EQ(source.Name, expected);
    }
    EXPECT_EQ(names.size(), 21u);
    // Filters is shown without a data source.
    EXPECT_TRUE(Dataset("Filters").DataSource.empty());
}

TEST(PlanningSchema, QueryResultColumnsMatchTheFieldsTheyFill) {
    // A result whose columns differ from the definitions would turn every
    // field into text on the first run, so each script that yields rows into
    // typed fields must name its columns exactly like them, in order.
    int checked = 0;
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        const std::vector<std::string> columns = LastSelectColumns(dataset);
        // Scripts with no final row-yielding SELECT and datasets with no fields are skipped; the
        // count below pins how many are compared.
        if (columns.empty() || dataset.Fields.empty()) continue;
        SCOPED_TRACE(dataset.Name);
        EXPECT_EQ(columns, dataset.FieldNames());
        ++checked;
    }
    EXPECT_EQ(checked, 14);
}

TEST(PlanningSchema, ParametersMatchTheMarkersOfTheScripts) {
    for (const TDatasetSchema& dataset : PlanningSchema()) {
        SCOPED_TRACE(dataset.Name);
        std::set<std::string> declared;
        for (const TParameterSchema& parameter : dataset.Parameters) {
            declared.insert(UpperAscii(parameter.Name));
        }
        // Both sides are upper-cased and held in sets, so case and repeated markers do not matter,
        // but a declared parameter with no marker, or a marker with no parameter, fails.
        EXPECT_EQ(declared, ParameterMarkers(dataset));
        // Substitution runs in collection order, so a name that starts a
        // later parameter's name would eat the start of that marker.
        for (size_t i = 0; i < dataset.Parameters.size(); ++i) {
            // Only an earlier name prefixing a later one fails: pProduct before pProductUnits is
            // rejected, while the reverse order passes.
            for (size_t j = i + 1; j < dataset.Parameters.size(); ++j) {
                EXPECT_FALSE(dataset.Parameters[j].Name.starts_with(dataset.Parameters[i].Name));
            }
        }
    }
}

// One expected field at a fixed position of a dataset.
struct TFieldSpot {
    const char* Dataset;
    int Position;  // 0-based
    const char* Field;
    TSchemaFieldType Type;
    // Zero for every non-text type.
    int Size;
};

TEST(PlanningSchema, SpotValuesMatchTheDesign) {
    using T = TSchemaFieldType;
    const TFieldSpot spots[] = {
        {"Products", 1, "Product", T::String, 20},
        {"Products", 5, "Comment", T::String, 500},
        {"Boms", 0, "Product", T::String, 20},
        {"Boms", 1, "BomsId", T::AutoInc, 0},
        {"Orders", 1, "Order", T::String, 20},
        {"MultipleMRPProducts", 1, "Order", T::String, 50},
        {"MultipleMRPComponents", 0, "MultipleMRPProductsId", T::Integer, 0},
        {"MultipleMRPComponents", 2, "MultipleMRPComponentsId", T::AutoInc, 0},
        {"MultipleMRPComponents", 14, "ComponentBaseQuantity", T::Float, 0},
        {"MultipleMRPComponents1", 2, "MultipleMRPComponentsId", T::Integer, 0},
        {"NimbQueryDataSetQryAppendMultipleMRPComponents", 2, "MultipleMRPComponentsId", T::Integer,
         0},
        {"MultipleMRPProducts1", 9, "Order", T::String, 50},
        {"QuantityConstraints", 4, "Discrete", T::Boolean, 0},
        {"ImportToTables", 6, "SourceTablePath", T::String, 1000},
        {"ImportToTables", 7, "SourceTableDelimiter", T::String, 1},
        {"ImportVariants", 2, "Comment", T::String, 100},
        {"Filters", 2, "FilterText", T::String, 2000},
        {"MervaneOptions", 4, "DecimalSeparator", T::FixedChar, 1},
        {"SingleMRPComponents", 9, "Enough", T::Boolean, 0},
        {"MultipleMRPProductsSummary", 1, "MultipleMRPProductsId", T::Integer, 0},
        {"NimbQueryDataSetFindExplodable", 2, "ProductShortageTotalQuantity", T::Float, 0},
    };
    for (const TFieldSpot& spot : spots) {
        SCOPED_TRACE(std::string(spot.Dataset) + "." + spot.Field);
        const TDatasetSchema& dataset = Dataset(spot.Dataset);
        // Checks the position before indexing Fields, so an out-of-range spot stops this loop
        // instead of reading past the end.
        ASSERT_LT(spot.Position, static_cast<int>(dataset.Fields.size()));
        const TFieldSchema& field = dataset.Fields[spot.Position];
        EXPECT_EQ(field.Name, spot.Field);
        EXPECT_EQ(field.Type, spot.Type);
        EXPECT_EQ(field.Size, spot.Size);
    }

    EXPECT_EQ(Dataset("Products").MaxIndexesCount, 13);
    EXPECT_EQ(Dataset("MultipleMRPComponents").MaxIndexesCount, 33);
    EXPECT_EQ(Dataset("NimbQueryDataSetFindExploded").MaxIndexesCount, 11);
    EXPECT_EQ(Dataset("Stocks").MaxIndexesCount, 0);
    EXPECT_EQ(Dataset("MultipleMRPProducts").IndexFieldNames, "MultipleMRPProductsId;");
    // With this field count, the spot at position 14 is the last field.
    EXPECT_EQ(Dataset("MultipleMRPComponents").Fields.size(), 15u);
    EXPECT_EQ(Dataset("NimbQueryDataSetFindExplodable").TableName, "MultipleMRPComponents");
    EXPECT_EQ(Dataset("MervaneOptions").Fields[0].DisplayLabel,
              "Precision Of Float Fields. (0 is default)");
    EXPECT_TRUE(Dataset("MervaneOptions").IndexFieldNames.empty());
    EXPECT_FALSE(Dataset("Stocks").Filtered);
    EXPECT_TRUE(Dataset("PurchaseList").Filtered);

    EXPECT_EQ(Dataset("NimbQueryDataSetFindDuplicateRecord").SQL,
              std::vector<std::string>{"select * from :pTable where :pField=':pValue';"});
    EXPECT_EQ(Dataset("NimbQueryDataSetQryDeleteMultipleMRPComponents").SQL,
              std::vector<std::string>{"DELETE FROM MultipleMRPComponents; COMMIT; "});
    const TDatasetSchema& explodable = Dataset("NimbQueryDataSetFindExplodable");
    ASSERT_EQ(explodable.SQL.size(), 23u);
    EXPECT_EQ(explodable.SQL[10],
              "GROUP BY MultipleMRPComponents.Component,MultipleMRPComponents.Products");
    // An empty line stays in SQL as its own element, so line counts include blank lines.
    EXPECT_EQ(explodable.SQL[12], "");
    const TDatasetSchema& single = Dataset("SingleMRPProducts");
    ASSERT_EQ(single.SQL.size(), 8u);
    EXPECT_EQ(single.SQL[0], "SELECT ASNUMBER(0) AS SingleMRPProductsId, ");
    EXPECT_TRUE(Dataset("SingleMRPFooter").SQL.empty());

    const TConnectionSchema& connection = PlanningConnectionSchema();
    EXPECT_EQ(connection.Name, "NimbConnection1");
    EXPECT_EQ(connection.DatabasePath, "Data");
    EXPECT_TRUE(connection.Connected);
    EXPECT_EQ(connection.FloatPrecision, 0);
}

TEST(PlanningSchema, FieldPairAndIndexListSplitting) {
    struct TCase {
        const char* Line;
        const char* Detail;
        const char* Master;
    } cases[] = {
        {"Product", "Product", "Product"},
        {"Product=Product", "Product", "Product"},
        {"ImportToTablesId=Id", "ImportToTablesId", "Id"},
        {"A=B=C", "A", "B=C"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        // A line without '=' names the same field on both sides; otherwise it is cut at the first
        // '=', so "A=B=C" keeps "B=C" for the master.
        const TFieldPairSchema pair = SplitFieldPairLine(c.Line);
        EXPECT_EQ(pair.DetailField, c.Detail);
        EXPECT_EQ(pair.MasterField, c.Master);
    }
    // The empty piece after a trailing semicolon is dropped, and an empty list string gives no
    // names.
    EXPECT_EQ(SplitIndexFieldNames("MultipleMRPProductsId;"),
              std::vector<std::string>{"MultipleMRPProductsId"});
    EXPECT_EQ(SplitIndexFieldNames("Product;ProductDescription;"),
              (std::vector<std::string>{"Product", "ProductDescription"}));
    EXPECT_TRUE(SplitIndexFieldNames("").empty());
}

}  // namespace
