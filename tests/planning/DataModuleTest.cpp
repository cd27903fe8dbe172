// The data module as built from the schema, checked against the design
// written out here independently: fields in order with types and sizes,
// table name, persistence, index list, filtering, master/detail links,
// parameters, data sources, referential keys and the dataset lists. Also
// FindDuplicateRecord, the string sizes and ClearDataset.

#include <gtest/gtest.h>

#include <algorithm>

#include "PlanningDesign.h"
#include "PlanningFixture.h"
#include "planning/PlanningSchema.h"
#include "platform/Error.h"

namespace {

using planning_test::Designs;
using planning_test::TDesign;

// "Name Type" or "Name Type(size)", joined by ", ".
std::string DescribeFields(const TNimbQueryDataSet& dataset) {
    // Builds a text such as "Product String(20), ProductBaseQuantity Float". Only String and
    // FixedChar fields show a size, since the design text gives sizes only for those.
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

// An expected master/detail link: the detail dataset's name, the master data source's name, and
// the master field list as stored, either "Field" or "Detail=Master".
struct TLinkDesign {
    const char* Detail;
    const char* MasterSource;
    std::vector<std::string> MasterFields;
};

// An expected referential key: its name, the master and slave dataset names, the
// insert/update/delete kinds as flags, and the joined fields.
struct TKeyDesign {
    const char* Name;
    const char* Master;
    const char* Slave;
    TNimbReferentialKind Kind;
    std::vector<std::string> JoinedFields;
};

}  // namespace

// This fixture has only the base set-up, so datasets stay closed unless a test opens them.
class DataModuleTest : public PlanningTest {};

TEST_F(DataModuleTest, DatasetsAreBuiltAsDesigned) {
    // The equal counts, together with each design being found by name below, tie the module's
    // datasets to the design list.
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
        // Master/detail filtration is on exactly for the datasets designed as filtered.
        EXPECT_EQ(dataset.MasterDetailFiltration(), design.Filtered);
        EXPECT_EQ(dataset.NimbConnection(), &module->NimbConnection1);
        // Building the module opens no dataset.
        EXPECT_FALSE(dataset.Active());
    }
    // Named references point at the datasets of the same name.
    EXPECT_EQ(&module->Products, &module->DatasetByName("Products"));
    EXPECT_EQ(&module->Boms1, &module->DatasetByName("Boms1"));
    EXPECT_EQ(module->MemDatasetImport, &module->DatasetByName("MemDatasetImport"));
    // An unknown name raises EMervaneError.
    EXPECT_THROW(module->DatasetByName("NoSuchDataset"), EMervaneError);
}

TEST_F(DataModuleTest, ShownDatasetsSortByEveryFieldAfterALoad) {
    // A title click adds a sort index per field and direction; datasets
    // without a design count (Boms, Stocks, Filters, ...) need room for it.
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) {
        SCOPED_TRACE(dataset->Name());
        // OpenEmpty gives the dataset its fields without any rows.
        ASSERT_TRUE(dataset->OpenEmpty());
        for (int index = 0; index < dataset->FieldCount(); ++index) {
            const std::string field = dataset->Fields(index).FieldName();
            // The first sort on a field is ascending (index name ending "__IdxA"); sorting the
            // same field again switches to descending ("__IdxD").
            EXPECT_TRUE(dataset->SortByField(field));
            EXPECT_EQ(dataset->IndexName(), field + "__IdxA");
            EXPECT_TRUE(dataset->SortByField(field));
            EXPECT_EQ(dataset->IndexName(), field + "__IdxD");
        }
    }
}

TEST_F(DataModuleTest, ParametersAndScriptsOfTheQueries) {
    // Produces one "Name:Type:Size " entry per parameter of the named dataset.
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
    // The duplicate query is one statement, with the table, the field and the value all given as
    // parameters.
    EXPECT_EQ(module->NimbQueryDataSetFindDuplicateRecord.SQL(),
              std::vector<std::string>{"select * from :pTable where :pField=':pValue';"});
    // The footer dataset has no query script.
    EXPECT_TRUE(module->SingleMRPFooter.SQL().empty());
    EXPECT_EQ(module->SingleMRPProducts.SQL().back(), "ORDER BY Product;");
    // The connection's path is the test folder with a trailing slash.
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
    // Counting linked datasets across the whole module checks that no dataset outside the table
    // has a master source.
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
        // Master fields are compared as stored: plain names for some links and "Detail=Master"
        // pairs for others.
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
    // Each data source must carry its own name and serve the dataset paired with it.
    for (const auto& [source, dataset] : sources) {
        SCOPED_TRACE(source);
        EXPECT_EQ(module->DataSourceByName(source).Name, source);
        EXPECT_EQ(module->DataSourceByName(source).DataSet(), &module->DatasetByName(dataset));
    }
    // The named member is the same object that the lookup by name returns.
    EXPECT_EQ(&module->DataSourcePurchaseList, &module->DataSourceByName("DataSourcePurchaseList"));
}

TEST_F(DataModuleTest, ReferentialKeysAsDesigned) {
    // Combines the three kinds as bit flags.
    const TNimbReferentialKind all = rkInsert | rkUpdate | rkDelete;
    // Keys from Products into its copies join these four fields; the key into the products summary
    // leaves out the base quantity.
    const std::vector<std::string> product = {"Product", "ProductDescription",
                                              "ProductBaseQuantity", "ProductUnits"};
    // The keys into MultipleMRPProducts and MultipleMRPProductsSummary carry rkUpdate only, which
    // is why deleting a product keeps the active-order rows in the cascade tests.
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
    // Summing the master-side key lists of all datasets checks that no key exists beyond the
    // fourteen designed.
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
        // Every designed key is enabled.
        EXPECT_TRUE(key.Enabled());
    }
}

TEST_F(DataModuleTest, DatasetListsInTheirOrder) {
    // The lists' contents are pinned by the schema test; the module must
    // hold exactly those datasets, in that order.
    std::vector<std::string> names;
    // The names are collected in list order, so the comparison pins both membership and order.
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) names.push_back(dataset->Name());
    EXPECT_EQ(names, SessionDatasetListNames());
    names.clear();
    for (TNimbQueryDataSet* dataset : module->BackupDatasetList) names.push_back(dataset->Name());
    EXPECT_EQ(names, BackupDatasetListNames());
}

TEST_F(DataModuleTest, GlobalAccessorFollowsTheScope) {
    EXPECT_EQ(&DataModuleMervaneDatabase(), module.get());
    // Dropping the scope ends global access: the check turns false and the accessor throws.
    moduleScope.reset();
    EXPECT_FALSE(HasDataModuleMervaneDatabase());
    EXPECT_THROW(DataModuleMervaneDatabase(), EMervaneError);
}

TEST_F(DataModuleTest, FindDuplicateRecordCountsExactTextMatches) {
    OpenAllEmpty();
    {
        TCalculationInProgressGuard quiet;
        // Seven codes: two exact A1s, an A10 and a lowercase a1 that must not count, and three
        // codes containing a quote.
        for (const char* code : {"A1", "A1", "A10", "a1", "O'Neil", "O'Neil", "O'Neil"}) {
            AppendRow(module->Products, {{"Product", code}, {"ProductBaseQuantity", "1"}});
        }
        AppendRow(module->Orders, {{"Order", "7"}, {"Product", "A1"}});
        AppendRow(module->Orders, {{"Order", "7"}, {"Product", "A1"}});
    }
    // Only the two exact "A1" codes count; "A10" and "a1" do not.
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "A1"), 2);
    // A quote in the value is matched as text, so all three O'Neil rows count.
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "O'Neil"), 3);
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "B"), 0);
    // A value with a quote cannot change the statement: this counts codes
    // equal to the whole text, which none is.
    EXPECT_EQ(module->FindDuplicateRecord("Products", "Product", "x' OR 'a'='a"), 0);
    // Counting works for other tables and fields too, here Order "7" in Orders.
    EXPECT_EQ(module->FindDuplicateRecord("Orders", "Order", "7"), 2);
    // Names that are not plain names, and missing tables, count nothing.
    EXPECT_EQ(module->FindDuplicateRecord("Products where 1=1 or x", "Product", "A1"), 0);
    EXPECT_EQ(module->FindDuplicateRecord("NoTable", "Product", "A1"), 0);
    // The query dataset is closed again after each count.
    EXPECT_FALSE(module->NimbQueryDataSetFindDuplicateRecord.Active());
}

TEST_F(DataModuleTest, StringSizesFollowTheOptions) {
    OpenAllEmpty();
    TNimbQueryDataSet& options = module->MervaneOptions;
    ASSERT_TRUE(options.OpenEmpty());
    // Returns the sizes of Product, ProductDescription and Comment as "a/b/c".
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

    // With default 30 and max 40, Product widens from 20 to 30 and ProductDescription is cut from
    // 50 to 40. Comment stays at 500 as a spared field.
    AppendRow(options, {{"DefaultStringSize", "30"}, {"MaxStringSize", "40"}});
    module->WidenStringFields(module->Products);
    module->LimitStringFields(module->Products);
    EXPECT_EQ(sizes(module->Products), "30/40/500");
    // A load may widen a sized field up to the maximum, a spared one freely.
    const TFieldDefs& defs = module->Products.FieldDefs();
    EXPECT_EQ(defs[defs.IndexOf("Product")].MaxSize, 40);
    EXPECT_EQ(defs[defs.IndexOf("Comment")].MaxSize, 0);
    module->WidenStringFields(module->Filters);
    module->LimitStringFields(module->Filters);
    // Field 1 of Filters follows the options as well and ends at 40.
    EXPECT_EQ(module->Filters.FieldDefs()[2].Size, 2000);  // FilterText is spared
    EXPECT_EQ(module->Filters.FieldDefs()[1].Size, 40);

    // Zero or null options change nothing.
    options.Edit();
    // A default of 0 and a cleared maximum count as no option set.
    options.FieldByName("DefaultStringSize").SetAsInteger(0);
    options.FieldByName("MaxStringSize").Clear();
    options.Post();
    module->WidenStringFields(module->Orders);
    module->LimitStringFields(module->Orders);
    // With these options, Orders keeps 20/50/500.
    EXPECT_EQ(sizes(module->Orders), "20/50/500");
}

TEST_F(DataModuleTest, ClearDatasetAsksAndEmptiesTheTable) {
    OpenAllEmpty();
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Stocks, {{"Material", "M1"}, {"Stock", "5"}});
        AppendRow(module->MultipleMRPProducts, {{"Product", "P"}});
    }
    // Saved so the file holds P before the clear.
    module->MultipleMRPProducts.SaveTable();

    // The next confirmation is answered with Cancel.
    dialogs.Answers = {TModalResult::Cancel};
    module->ClearDataset(module->Stocks);
    // Cancel keeps the record.
    EXPECT_EQ(module->Stocks.RecordCount(), 1);
    ASSERT_EQ(dialogs.Questions(),
              std::vector<std::string>{"Are you sure that you want to delete all records from "
                                       "the dataset Stocks?"});
    EXPECT_EQ(dialogs.Events.back().Type, TMsgDlgType::Confirmation);
    EXPECT_EQ(dialogs.Events.back().Buttons, mbYes | mbCancel);

    // Yes empties the dataset yet keeps it open, and the file is rewritten with only its header
    // line.
    dialogs.Answers = {TModalResult::Yes};
    module->ClearDataset(module->Stocks);
    EXPECT_EQ(module->Stocks.RecordCount(), 0);
    EXPECT_TRUE(module->Stocks.Active());
    // The header lists the field names separated by ";" and ends with CRLF.
    EXPECT_EQ(ReadFile("Stocks"), "StocksId;Material;MaterialDescription;Stock;StockUnits\r\n");

    dialogs.Clear();
    {
        // Under the guard, the clear asks nothing and goes ahead.
        TCalculationInProgressGuard quiet;
        module->ClearDataset(module->MultipleMRPProducts);
    }
    EXPECT_TRUE(dialogs.Events.empty());
    EXPECT_EQ(module->MultipleMRPProducts.RecordCount(), 0);
    // The rewritten file no longer holds P.
    EXPECT_EQ(ReadFile("MultipleMRPProducts").find("\"P\""), std::string::npos);
}
