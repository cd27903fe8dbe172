// The data module as built from the schema, checked against the design
// written out here independently: fields in order with types and sizes,
// table name, persistence, index list, filtering, master/detail links,
// parameters, data sources, referential keys and the dataset lists. Also
// FindDuplicateRecord, the string sizes and ClearDataset.

#include <gtest/gtest.h>

#include <algorithm>

#include "PlanningFixture.h"
#include "planning/PlanningSchema.h"
#include "platform/Error.h"

namespace {

// "Name Type" or "Name Type(size)", joined by ", ".
std::string DescribeFields(const TNimbQueryDataSet& dataset) {
    std::string text;
    for (const TFieldDef& def : dataset.FieldDefs().Items()) {
        if (!text.empty()) text.append(", ");
        text.append(def.Name).append(" ").append(FieldTypeName(def.DataType));
        if (def.DataType == TFieldType::String || def.DataType == TFieldType::FixedChar) {
            text.append("(").append(std::to_string(def.Size)).append(")");
        }
    }
    return text;
}

struct TDesign {
    const char* Name;
    const char* TableName;
    bool PersistentSave;
    bool Filtered;
    const char* IndexFieldNames;
    int MaxIndexesCount;  // 0: the dataset's default
    const char* Fields;
};

const char* const kBomsFields =
    "Product String(20), BomsId AutoInc, Component String(20), ComponentDescription String(50), "
    "ComponentBaseQuantity Float, ComponentUnits String(10), Comment String(500)";
const char* const kComponentsTail =
    "Component String(20), ComponentDescription String(50), Enough Boolean, EnoughTotal Boolean, "
    "ComponentRequiredQuantity Float, ComponentRequiredTotalQuantity Float, "
    "ComponentAvailableQuantity Float, ComponentAvailableTotalQuantity Float, "
    "ComponentShortageQuantity Float, ComponentShortageTotalQuantity Float, "
    "ComponentUnits String(10), ComponentBaseQuantity Float";
const char* const kComponentsIndex =
    "MultipleMRPProductsId;Product;MultipleMRPComponentsId;Component;ComponentDescription;"
    "ComponentUnits;ComponentBaseQuantity";
const char* const kPurchaseFields =
    "PurchaseListId AutoInc, Component String(20), ComponentDescription String(50), "
    "ComponentShortageTotalQuantity Float, ComponentPurchaseQuantity Float, "
    "ComponentUnits String(10), Comment String(500)";

const std::string kComponentsFields = std::string(
                                          "MultipleMRPProductsId Integer, Product String(20), "
                                          "MultipleMRPComponentsId AutoInc, ") +
                                      kComponentsTail;
const std::string kComponentsWorkFields = std::string(
                                              "MultipleMRPProductsId Integer, Product String(20), "
                                              "MultipleMRPComponentsId Integer, ") +
                                          kComponentsTail;

const std::vector<TDesign>& Designs() {
    static const std::vector<TDesign> designs = {
        {"Products", "Products", true, false,
         "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits", 13,
         "ProductsId AutoInc, Product String(20), ProductDescription String(50), "
         "ProductBaseQuantity Float, ProductUnits String(10), Comment String(500)"},
        {"Boms", "Boms", true, true,
         "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits", 0,
         kBomsFields},
        {"Stocks", "Stocks", true, false, "StocksId;Material;MaterialDescription;Stock;StockUnits",
         0,
         "StocksId AutoInc, Material String(20), MaterialDescription String(50), Stock Float, "
         "StockUnits String(10)"},
        {"Orders", "Orders", true, false, "OrdersId;Order;Product;ProductDescription;ProductUnits",
         0,
         "OrdersId AutoInc, Order String(20), Product String(20), ProductDescription String(50), "
         "ProductTargetQuantity Float, ProductUnits String(10), Comment String(500)"},
        {"QuantityConstraints", "QuantityConstraints", true, false,
         "QuantityConstraintsId;Material;MaterialDescription", 13,
         "QuantityConstraintsId AutoInc, Material String(20), MaterialDescription String(50), "
         "MaterialUnits String(10), Discrete Boolean, MinQuantity Float, MaxQuantity Float, "
         "MultipleQuantity Float, Comment String(500)"},
        {"ImportVariants", "ImportVariants", true, false, "ImportVariantsId;Name", 0,
         "ImportVariantsId AutoInc, Name String(60), Comment String(100)"},
        {"ImportToTables", "ImportToTables", true, true,
         "ImportVariantsId;ImportToTablesId;DestinationTable;SourceTable", 0,
         "ImportVariantsId Integer, ImportToTablesId AutoInc, DestinationTable String(50), "
         "ToBeImported Boolean, Comment String(50), SourceTable String(50), "
         "SourceTablePath String(1000), SourceTableDelimiter String(1)"},
        {"ImportToFields", "ImportToFields", true, true,
         "ImportToTablesId;ImportToFieldsId;DestinationField;SourceField", 0,
         "ImportToTablesId Integer, ImportToFieldsId AutoInc, DestinationField String(50), "
         "Comment String(50), SourceField String(50)"},
        {"ImportFromTables", "ImportFromTables", true, true,
         "ImportVariantsId;ImportFromTablesId;SourceTable", 0,
         "ImportVariantsId Integer, ImportFromTablesId AutoInc, SourceTable String(50), "
         "SourceTablePath String(1000), SourceTableDelimiter String(1), Comment String(50)"},
        {"ImportFromFields", "ImportFromFields", true, true,
         "ImportFromTablesId;ImportFromFieldsId;SourceField", 0,
         "ImportFromTablesId Integer, ImportFromFieldsId AutoInc, SourceField String(50), "
         "Comment String(50)"},
        {"Filters", "Filters", true, false, "FiltersId;FilterName;FilterComment", 0,
         "FiltersId AutoInc, FilterName String(50), FilterText String(2000), "
         "FilterComment String(200)"},
        {"MervaneOptions", "MervaneOptions", true, false, "", 0,
         "FloatPrecision Integer, FloatDisplayFormat String(10), MaxStringSize Integer, "
         "DefaultStringSize Integer, DecimalSeparator FixedChar(1), "
         "RefreshCalculatedDatasets Boolean"},
        {"SingleMRPProducts", "SingleMRPProducts", false, false,
         "SingleMRPProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits", 0,
         "SingleMRPProductsId AutoInc, Product String(20), ProductDescription String(50), "
         "ProductBaseQuantity Float, ProductTargetQuantity Float, ProductUnits String(10)"},
        {"SingleMRPComponents", "SingleMRPComponents", false, true,
         "Product;SingleMRPComponentsId;Component;ComponentDescription;ComponentBaseQuantity;"
         "ComponentUnits",
         0,
         "Product String(20), SingleMRPComponentsId AutoInc, Component String(20), "
         "ComponentDescription String(50), ComponentBaseQuantity Float, "
         "ComponentRequiredQuantity Float, ComponentAvailableQuantity Float, "
         "ComponentUnits String(10), ComponentShortageQuantity Float, Enough Boolean"},
        {"SingleMRPFooter", "SingleMRPFooter", false, true,
         "Product;SingleMRPFooterId;ProductUnits", 0,
         "Product String(20), SingleMRPFooterId AutoInc, QuantityCanBeProduced Boolean, "
         "QuantityThatCanBeProduced Float, ProductUnits String(10)"},
        {"MultipleMRPProducts", "MultipleMRPProducts", false, true, "MultipleMRPProductsId;", 19,
         "MultipleMRPProductsId AutoInc, Order String(50), Product String(20), "
         "ProductDescription String(50), ProductBaseQuantity Float, ProductTargetQuantity Float, "
         "ProductUnits String(10), QuantityCanBeProduced Boolean, "
         "QuantityThatCanBeProduced Float, Comment String(500)"},
        {"MultipleMRPComponents", "MultipleMRPComponents", false, true, kComponentsIndex, 33,
         kComponentsFields.c_str()},
        {"MultipleMRPComponentsSummary", "MultipleMRPComponentsSummary", false, true,
         "MultipleMRPComponentsSummaryId;Component;ComponentDescription;ComponentUnits", 19,
         "MultipleMRPComponentsSummaryId AutoInc, Component String(20), "
         "ComponentDescription String(50), EnoughTotal Boolean, "
         "ComponentRequiredTotalQuantity Float, ComponentAvailableTotalQuantity Float, "
         "ComponentShortageTotalQuantity Float, ComponentUnits String(10)"},
        {"MultipleMRPProductsSummary", "MultipleMRPProductsSummary", false, true,
         "MultipleMRPProductsSummaryId", 0,
         "MultipleMRPProductsSummaryId AutoInc, MultipleMRPProductsId Integer, Order String(50), "
         "Product String(20), ProductDescription String(50), ProductTargetQuantity Float, "
         "ProductUnits String(10), QuantityCanBeProduced Boolean, "
         "QuantityThatCanBeProduced Float, Component String(20), "
         "ComponentRequiredQuantity Float, ComponentAvailableQuantity Float, "
         "ComponentShortageQuantity Float, ComponentUnits String(10), Enough Boolean"},
        {"PurchaseList", "PurchaseList", false, true,
         "PurchaseListId;Component;ComponentDescription;ComponentUnits", 19, kPurchaseFields},
        {"UniqueComponents", "UniqueComponents", false, false,
         "UniqueComponentsId;Component;ComponentDescription;ComponentUnits", 0,
         "UniqueComponentsId AutoInc, Component String(20), ComponentDescription String(50), "
         "Stock Float, ComponentUnits String(10)"},
        {"UniqueComponentsProducts", "UniqueComponentsProducts", false, true,
         "UniqueComponentsProductsId;Component;Product;ProductDescription;ProductBaseQuantity;"
         "ProductUnits;ComponentUnits;",
         0,
         "UniqueComponentsProductsId AutoInc, Component String(20), Product String(20), "
         "ProductDescription String(50), ProductBaseQuantity Float, ProductUnits String(10), "
         "ComponentRequiredQuantity Float, ComponentUnits String(10)"},
        // Working datasets.
        {"NimbQueryDataSetQryStocks1", "", false, false, "Material", 0,
         "Material String(20), Stock Float"},
        {"NimbQueryDataSetQryStocks2", "", false, false, "Material", 0,
         "Material String(20), Stock Float"},
        {"NimbQueryDataSetQryProductToMultipleMRPProducts", "", false, false, "Product", 0,
         "Product String(20), ProductDescription String(50), ProductBaseQuantity Float, "
         "ProductUnits String(10)"},
        {"NimbQueryDataSetQryAppendMultipleMRPComponents", "", false, false, "", 0,
         kComponentsWorkFields.c_str()},
        {"NimbQueryDataSetQryDeleteMultipleMRPComponents", "", false, false, "", 0, ""},
        {"NimbQueryDataSetQrySummaryRequirements", "", false, false, "Component", 0,
         "Component String(20), ComponentRequiredTotalQuantity Float, "
         "ComponentAvailableTotalQuantity Float"},
        {"MultipleMRPComponents1", "MultipleMRPComponents", false, false, kComponentsIndex, 0,
         kComponentsWorkFields.c_str()},
        {"NimbQueryDataSetFindExplodable", "MultipleMRPComponents", false, true,
         "Product;ProductDescription;", 11,
         "Product String(20), ProductDescription String(50), ProductShortageTotalQuantity Float, "
         "ProductUnits String(10)"},
        {"NimbQueryDataSetFindExploded", "MultipleMRPComponents", false, true,
         "Product;ProductDescription;", 11,
         "Product String(20), ProductDescription String(50), ProductTargetTotalQuantity Float, "
         "ProductUnits String(10)"},
        {"NimbQueryDataSetListOfProducts", "", false, true, "Product", 13, "Product String(20)"},
        {"PurchaseList1", "PurchaseList", false, false, "", 19, kPurchaseFields},
        {"MultipleMRPProducts1", "MultipleMRPProducts", false, true, "", 19,
         "MultipleMRPProductsId AutoInc, Product String(20), ProductDescription String(50), "
         "ProductBaseQuantity Float, ProductTargetQuantity Float, ProductUnits String(10), "
         "QuantityCanBeProduced Boolean, QuantityThatCanBeProduced Float, Comment String(500), "
         "Order String(50)"},
        {"Boms1", "", false, false,
         "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits", 0,
         kBomsFields},
        {"NimbQueryDataSetFindDuplicateRecord", "", false, false, "", 0, ""},
        {"NimbQueryDataSetTemp1", "", false, false, "", 0, ""},
        {"MemDatasetImport", "", false, false, "", 0, ""},
    };
    return designs;
}

struct TLinkDesign {
    const char* Detail;
    const char* MasterSource;
    std::vector<std::string> MasterFields;
};

struct TKeyDesign {
    const char* Name;
    const char* Master;
    const char* Slave;
    TNimbReferentialKind Kind;
    std::vector<std::string> JoinedFields;
};

}  // namespace

class DataModuleTest : public PlanningTest {};

TEST_F(DataModuleTest, DatasetsAreBuiltAsDesigned) {
    ASSERT_EQ(module->AllDatasets().size(), Designs().size());
    for (const TDesign& design : Designs()) {
        SCOPED_TRACE(design.Name);
        TNimbQueryDataSet& dataset = module->DatasetByName(design.Name);
        EXPECT_EQ(dataset.Name(), design.Name);
        EXPECT_EQ(DescribeFields(dataset), design.Fields);
        EXPECT_EQ(dataset.TableName(), design.TableName);
        EXPECT_EQ(dataset.PersistentSave(), design.PersistentSave);
        EXPECT_EQ(dataset.IndexFieldNames(), design.IndexFieldNames);
        // The design count, raised as the field set-up of a first load
        // raises it: room for a sort index each way per field.
        const int sortRoom = 2 * dataset.FieldDefs().Count() + 3;
        if (dataset.FieldDefs().Count() > 0) {
            EXPECT_EQ(dataset.MaxIndexesCount(), std::max(design.MaxIndexesCount, sortRoom));
        } else if (design.MaxIndexesCount > 0) {
            EXPECT_EQ(dataset.MaxIndexesCount(), design.MaxIndexesCount);
        }
        EXPECT_EQ(dataset.Filtered(), design.Filtered);
        EXPECT_EQ(dataset.MasterDetailFiltration(), design.Filtered);
        EXPECT_EQ(dataset.NimbConnection(), &module->NimbConnection1);
        EXPECT_FALSE(dataset.Active());
    }
    // Named references point at the datasets of the same name.
    EXPECT_EQ(&module->Products, &module->DatasetByName("Products"));
    EXPECT_EQ(&module->Boms1, &module->DatasetByName("Boms1"));
    EXPECT_EQ(module->MemDatasetImport, &module->DatasetByName("MemDatasetImport"));
    EXPECT_THROW(module->DatasetByName("NoSuchDataset"), EMervaneError);
}

TEST_F(DataModuleTest, ShownDatasetsSortByEveryFieldAfterALoad) {
    // A title click adds a sort index per field and direction; datasets
    // without a design count (Boms, Stocks, Filters, ...) need room for it.
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) {
        SCOPED_TRACE(dataset->Name());
        ASSERT_TRUE(dataset->OpenEmpty());
        for (int index = 0; index < dataset->FieldCount(); ++index) {
            const std::string field = dataset->Fields(index).FieldName();
            EXPECT_TRUE(dataset->SortByField(field));
            EXPECT_EQ(dataset->IndexName(), field + "__IdxA");
            EXPECT_TRUE(dataset->SortByField(field));
            EXPECT_EQ(dataset->IndexName(), field + "__IdxD");
        }
    }
}

TEST_F(DataModuleTest, ParametersAndScriptsOfTheQueries) {
    const auto parameters = [&](const char* name) {
        std::string text;
        for (const TNimbParameter& parameter : module->DatasetByName(name).Parameters().Items()) {
            text += parameter.Name + ":" + FieldTypeName(parameter.DataType) + ":" +
                    std::to_string(parameter.Size) + " ";
        }
        return text;
    };
    EXPECT_EQ(parameters("SingleMRPComponents"), "pProduct:String:20 pTargetQuantity:Float:0 ");
    EXPECT_EQ(parameters("NimbQueryDataSetQryStocks1"), "pMaterial:String:0 ");
    EXPECT_EQ(parameters("NimbQueryDataSetQryProductToMultipleMRPProducts"), "pProduct:String:20 ");
    EXPECT_EQ(parameters("NimbQueryDataSetFindDuplicateRecord"),
              "pTable:String:20 pField:String:20 pValue:String:20 ");
    EXPECT_EQ(module->NimbQueryDataSetFindDuplicateRecord.SQL(),
              std::vector<std::string>{"select * from :pTable where :pField=':pValue';"});
    EXPECT_TRUE(module->SingleMRPFooter.SQL().empty());
    EXPECT_EQ(module->SingleMRPProducts.SQL().back(), "ORDER BY Product;");
    EXPECT_EQ(module->NimbConnection1.DatabasePath(), folder + "/");
    EXPECT_EQ(module->NimbConnection1.FloatPrecision(), 0);
    EXPECT_EQ(module->MervaneOptions.FieldByName("FloatPrecision").DisplayName(),
              "Precision Of Float Fields. (0 is default)");
}

TEST_F(DataModuleTest, MasterDetailLinksAndDataSources) {
    const std::vector<TLinkDesign> links = {
        {"Boms", "DatasourceProducts", {"Product"}},
        {"SingleMRPComponents", "DatasourceSingleMRPProducts", {"Product=Product"}},
        {"SingleMRPFooter",
         "DatasourceSingleMRPProducts",
         {"Product=Product", "ProductUnits=ProductUnits"}},
        {"MultipleMRPComponents",
         "DatasourceMultipleMRPProducts",
         {"Product", "MultipleMRPProductsId"}},
        {"MultipleMRPProductsSummary", "DatasourceMultipleMRPComponentsSummary", {"Component"}},
        {"UniqueComponentsProducts", "DatasourceUniqueComponents", {"Component"}},
        {"ImportToTables", "DatasourceImportVariants", {"ImportVariantsId=ImportVariantsId"}},
        {"ImportFromTables", "DatasourceImportVariants", {"ImportVariantsId=ImportVariantsId"}},
        {"ImportToFields", "DatasourceImportToTables", {"ImportToTablesId=ImportToTablesId"}},
        {"ImportFromFields",
         "DatasourceImportFromTables",
         {"ImportFromTablesId=ImportFromTablesId"}},
    };
    int linked = 0;
    for (TNimbQueryDataSet* dataset : module->AllDatasets()) {
        if (dataset->MasterSource() != nullptr) ++linked;
    }
    EXPECT_EQ(linked, static_cast<int>(links.size()));
    for (const TLinkDesign& link : links) {
        SCOPED_TRACE(link.Detail);
        TNimbQueryDataSet& detail = module->DatasetByName(link.Detail);
        ASSERT_NE(detail.MasterSource(), nullptr);
        EXPECT_EQ(detail.MasterSource(), &module->DataSourceByName(link.MasterSource));
        EXPECT_EQ(detail.MasterFields(), link.MasterFields);
    }

    const std::vector<std::pair<const char*, const char*>> sources = {
        {"DatasourceProducts", "Products"},
        {"DatasourceBoms", "Boms"},
        {"DatasourceStocks", "Stocks"},
        {"DatasourceOrders", "Orders"},
        {"DatasourceQuantityConstraints", "QuantityConstraints"},
        {"DatasourceImportVariants", "ImportVariants"},
        {"DatasourceImportToTables", "ImportToTables"},
        {"DatasourceImportToFields", "ImportToFields"},
        {"DatasourceImportFromTables", "ImportFromTables"},
        {"DatasourceImportFromFields", "ImportFromFields"},
        {"DatasourceSingleMRPProducts", "SingleMRPProducts"},
        {"DatasourceSingleMRPComponents", "SingleMRPComponents"},
        {"DatasourceSingleMRPFooter", "SingleMRPFooter"},
        {"DatasourceMultipleMRPProducts", "MultipleMRPProducts"},
        {"DatasourceMultipleMRPComponents", "MultipleMRPComponents"},
        {"DatasourceMultipleMRPComponentsSummary", "MultipleMRPComponentsSummary"},
        {"DatasourceMultipleMRPProductsSummary", "MultipleMRPProductsSummary"},
        {"DatasourceUniqueComponents", "UniqueComponents"},
        {"DatasourceUniqueComponentsProducts", "UniqueComponentsProducts"},
        {"DatasourceMervaneOptions", "MervaneOptions"},
        {"DataSourcePurchaseList", "PurchaseList"},
        {"DatasourceFilters", "Filters"},
    };
    for (const auto& [source, dataset] : sources) {
        SCOPED_TRACE(source);
        EXPECT_EQ(module->DataSourceByName(source).Name, source);
        EXPECT_EQ(module->DataSourceByName(source).DataSet(), &module->DatasetByName(dataset));
    }
    EXPECT_EQ(&module->DataSourcePurchaseList, &module->DataSourceByName("DataSourcePurchaseList"));
}

TEST_F(DataModuleTest, ReferentialKeysAsDesigned) {
    const TNimbReferentialKind all = rkInsert | rkUpdate | rkDelete;
    const std::vector<std::string> product = {"Product", "ProductDescription",
                                              "ProductBaseQuantity", "ProductUnits"};
    const std::vector<TKeyDesign> keys = {
        {"NimbReferentialKey_Products_Boms", "Products", "Boms", all, {"Product=Product"}},
        {"NimbReferentialKey_Products_SingleMRPProducts", "Products", "SingleMRPProducts",
         rkUpdate | rkDelete, product},
        {"NimbReferentialKey_Products_MultipleMRPProducts", "Products", "MultipleMRPProducts",
         rkUpdate, product},
        {"NimbReferentialKey_Products_MultipleMRPProductsSummary",
         "Products",
         "MultipleMRPProductsSummary",
         rkUpdate,
         {"Product", "ProductDescription", "ProductUnits"}},
        {"NimbReferentialKey_Products_UniqueComponentsProducts", "Products",
         "UniqueComponentsProducts", rkUpdate | rkDelete, product},
        {"NimbReferentialKey_SingleMRPProducts_SingleMRPComponents",
         "SingleMRPProducts",
         "SingleMRPComponents",
         all,
         {"Product=Product"}},
        {"NimbReferentialKey_SingleMRPProducts_SingleMRPFooter",
         "SingleMRPProducts",
         "SingleMRPFooter",
         all,
         {"Product=Product", "ProductUnits=ProductUnits"}},
        {"NimbReferentialKey_MultipleMRPProducts_MultipleMRPComponents",
         "MultipleMRPProducts",
         "MultipleMRPComponents",
         all,
         {"Product=Product", "MultipleMRPProductsId=MultipleMRPProductsId"}},
        {"NimbReferentialKey_MultipleMRP_ComponentsProductsSummary",
         "MultipleMRPComponentsSummary",
         "MultipleMRPProductsSummary",
         all,
         {"Component=Component"}},
        {"NimbReferentialKey_UniqueComponents_UniqueComponentsProducts",
         "UniqueComponents",
         "UniqueComponentsProducts",
         all,
         {"Component=Component"}},
        {"NimbReferentialKey_ImportVariants_ImportFromTables",
         "ImportVariants",
         "ImportFromTables",
         all,
         {"ImportVariantsId=ImportVariantsId"}},
        {"NimbReferentialKey_ImportVariants_ImportToTables",
         "ImportVariants",
         "ImportToTables",
         all,
         {"ImportVariantsId=ImportVariantsId"}},
        {"NimbReferentialKey_ImportFromTables_ImportFromFields",
         "ImportFromTables",
         "ImportFromFields",
         all,
         {"ImportFromTablesId=ImportFromTablesId"}},
        {"NimbReferentialKey_ImportToTables_ImportToFields",
         "ImportToTables",
         "ImportToFields",
         all,
         {"ImportToTablesId=ImportToTablesId"}},
    };
    size_t masterKeys = 0;
    for (TNimbQueryDataSet* dataset : module->AllDatasets()) {
        masterKeys += dataset->MasterRefKeysList().size();
    }
    EXPECT_EQ(masterKeys, keys.size());
    for (const TKeyDesign& design : keys) {
        SCOPED_TRACE(design.Name);
        TNimbReferentialKey& key = module->ReferentialKeyByName(design.Name);
        EXPECT_EQ(key.Name, design.Name);
        EXPECT_EQ(key.MasterDataSet(), &module->DatasetByName(design.Master));
        EXPECT_EQ(key.SlaveDataSet(), &module->DatasetByName(design.Slave));
        EXPECT_EQ(key.ReferentialKind(), design.Kind);
        EXPECT_EQ(key.JoinedFields(), design.JoinedFields);
        EXPECT_TRUE(key.Enabled());
    }
}

TEST_F(DataModuleTest, DatasetListsInTheirOrder) {
    // The lists' contents are pinned by the schema test; the module must
    // hold exactly those datasets, in that order.
    std::vector<std::string> names;
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) names.push_back(dataset->Name());
    EXPECT_EQ(names, SessionDatasetListNames());
    names.clear();
    for (TNimbQueryDataSet* dataset : module->BackupDatasetList) names.push_back(dataset->Name());
    EXPECT_EQ(names, BackupDatasetListNames());
}

TEST_F(DataModuleTest, GlobalAccessorFollowsTheScope) {
    EXPECT_EQ(&DataModuleMervaneDatabase(), module.get());
    moduleScope.reset();
    EXPECT_FALSE(HasDataModuleMervaneDatabase());
    EXPECT_THROW(DataModuleMervaneDatabase(), EMervaneError);
}

TEST_F(DataModuleTest, FindDuplicateRecordCountsExactTextMatches) {
    OpenAllEmpty();
    {
        TCalculationInProgressGuard quiet;
        for (const char* code : {"A1", "A1", "A10", "a1", "O'Neil", "O'Neil", "O'Neil"}) {
            AppendRow(module->Products, {{"Product", code}, {"ProductBaseQuantity", "1"}});
        }
        AppendRow(module->Orders, {{"Order", "7"}, {"Product", "A1"}});
        AppendRow(module->Orders, {{"Order", "7"}, {"Product", "A1"}});
    }
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "A1"), 2);
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "O'Neil"), 3);
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "B"), 0);
    // A value with a quote cannot change the statement: this counts codes
    // equal to the whole text, which none is.
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "x' OR 'a'='a"), 0);
    EXPECT_EQ(module->FindDuplicateRecord("Orders", "Order", "7"), 2);
    // Names that are not plain names, and missing tables, count nothing.
    EXPECT_EQ(module->FindDuplicateRecord("Products where 1=1 or x", "Product", "A1"), 0);
    EXPECT_EQ(module->FindDuplicateRecord("NoTable", "Product", "A1"), 0);
    EXPECT_FALSE(module->NimbQueryDataSetFindDuplicateRecord.Active());
}

TEST_F(DataModuleTest, StringSizesFollowTheOptions) {
    OpenAllEmpty();
    TNimbQueryDataSet& options = module->MervaneOptions;
    ASSERT_TRUE(options.OpenEmpty());
    const auto sizes = [&](TNimbQueryDataSet& dataset) {
        return std::to_string(dataset.FieldDefs()[dataset.FieldDefs().IndexOf("Product")].Size) +
               "/" +
               std::to_string(
                   dataset.FieldDefs()[dataset.FieldDefs().IndexOf("ProductDescription")].Size) +
               "/" +
               std::to_string(dataset.FieldDefs()[dataset.FieldDefs().IndexOf("Comment")].Size);
    };
    // No options record: nothing changes.
    module->WidenStringFields(module->Products);
    module->LimitStringFields(module->Products);
    EXPECT_EQ(sizes(module->Products), "20/50/500");

    AppendRow(options, {{"DefaultStringSize", "30"}, {"MaxStringSize", "40"}});
    module->WidenStringFields(module->Products);
    module->LimitStringFields(module->Products);
    EXPECT_EQ(sizes(module->Products), "30/40/500");
    module->WidenStringFields(module->Filters);
    module->LimitStringFields(module->Filters);
    EXPECT_EQ(module->Filters.FieldDefs()[2].Size, 2000);  // FilterText is spared
    EXPECT_EQ(module->Filters.FieldDefs()[1].Size, 40);

    // Zero or null options change nothing.
    options.Edit();
    options.FieldByName("DefaultStringSize").SetAsInteger(0);
    options.FieldByName("MaxStringSize").Clear();
    options.Post();
    module->WidenStringFields(module->Orders);
    module->LimitStringFields(module->Orders);
    EXPECT_EQ(sizes(module->Orders), "20/50/500");
}

TEST_F(DataModuleTest, ClearDatasetAsksAndEmptiesTheTable) {
    OpenAllEmpty();
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Stocks, {{"Material", "M1"}, {"Stock", "5"}});
        AppendRow(module->MultipleMRPProducts, {{"Product", "P"}});
    }
    module->MultipleMRPProducts.SaveTable();

    dialogs.Answers = {TModalResult::Cancel};
    module->ClearDataset(module->Stocks);
    EXPECT_EQ(module->Stocks.RecordCount(), 1);
    ASSERT_EQ(dialogs.Questions(),
              std::vector<std::string>{"Are you sure that you want to delete all records from "
                                       "the dataset Stocks?"});
    EXPECT_EQ(dialogs.Events.back().Type, TMsgDlgType::Confirmation);
    EXPECT_EQ(dialogs.Events.back().Buttons, mbYes | mbCancel);

    dialogs.Answers = {TModalResult::Yes};
    module->ClearDataset(module->Stocks);
    EXPECT_EQ(module->Stocks.RecordCount(), 0);
    EXPECT_TRUE(module->Stocks.Active());
    EXPECT_EQ(ReadFile("Stocks"), "StocksId;Material;MaterialDescription;Stock;StockUnits\r\n");

    dialogs.Clear();
    {
        TCalculationInProgressGuard quiet;
        module->ClearDataset(module->MultipleMRPProducts);
    }
    EXPECT_TRUE(dialogs.Events.empty());
    EXPECT_EQ(module->MultipleMRPProducts.RecordCount(), 0);
    EXPECT_EQ(ReadFile("MultipleMRPProducts").find("\"P\""), std::string::npos);
}
