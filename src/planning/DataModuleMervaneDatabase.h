#pragma once
// TDataModuleMervaneDatabase: every planning dataset of the program, built
// from the schema tables (planning/PlanningSchema.h), with the connection
// NimbConnection1, one data source per shown dataset, the master/detail links,
// the referential keys and the record rules.
//
// The program has one data module at a time (DataModuleMervaneDatabase()):
// the procedures of the calculation, import and session code take no
// arguments and work on its datasets. Tests create their own module and
// install it with TDataModuleScope.
//
// Ownership: the module owns every dataset, data source and key; the named
// references below stay valid for the module's lifetime.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/NimbReferentialKey.h"
#include "recordbuffer/DataSource.h"

class TDataModuleMervaneDatabase {
  private:
    struct TParts;
    // Declared first: the named references below are bound to its objects.
    std::unique_ptr<TParts> parts_;

  public:
    // Builds every dataset closed and empty, with its design properties,
    // links, keys (enabled) and record rules, and the two dataset lists.
    // The connection is given the design DatabasePath "Data" and connected.
    TDataModuleMervaneDatabase();
    ~TDataModuleMervaneDatabase();
    TDataModuleMervaneDatabase(const TDataModuleMervaneDatabase&) = delete;
    TDataModuleMervaneDatabase& operator=(const TDataModuleMervaneDatabase&) = delete;

    TNimbConnection NimbConnection1;

    // Shown datasets.
    TNimbQueryDataSet& Products;
    TNimbQueryDataSet& Boms;
    TNimbQueryDataSet& Stocks;
    TNimbQueryDataSet& Orders;
    TNimbQueryDataSet& QuantityConstraints;
    TNimbQueryDataSet& ImportVariants;
    TNimbQueryDataSet& ImportToTables;
    TNimbQueryDataSet& ImportToFields;
    TNimbQueryDataSet& ImportFromTables;
    TNimbQueryDataSet& ImportFromFields;
    TNimbQueryDataSet& Filters;
    TNimbQueryDataSet& MervaneOptions;
    TNimbQueryDataSet& SingleMRPProducts;
    TNimbQueryDataSet& SingleMRPComponents;
    TNimbQueryDataSet& SingleMRPFooter;
    TNimbQueryDataSet& MultipleMRPProducts;
    TNimbQueryDataSet& MultipleMRPComponents;
    TNimbQueryDataSet& MultipleMRPComponentsSummary;
    TNimbQueryDataSet& MultipleMRPProductsSummary;
    TNimbQueryDataSet& PurchaseList;
    TNimbQueryDataSet& UniqueComponents;
    TNimbQueryDataSet& UniqueComponentsProducts;

    // Working datasets: never shown, never saved.
    TNimbQueryDataSet& NimbQueryDataSetQryStocks1;
    TNimbQueryDataSet& NimbQueryDataSetQryStocks2;
    TNimbQueryDataSet& NimbQueryDataSetQryProductToMultipleMRPProducts;
    TNimbQueryDataSet& NimbQueryDataSetQryAppendMultipleMRPComponents;
    TNimbQueryDataSet& NimbQueryDataSetQryDeleteMultipleMRPComponents;
    TNimbQueryDataSet& NimbQueryDataSetQrySummaryRequirements;
    TNimbQueryDataSet& MultipleMRPComponents1;
    TNimbQueryDataSet& NimbQueryDataSetFindExplodable;
    TNimbQueryDataSet& NimbQueryDataSetFindExploded;
    TNimbQueryDataSet& NimbQueryDataSetListOfProducts;
    TNimbQueryDataSet& PurchaseList1;
    TNimbQueryDataSet& MultipleMRPProducts1;
    TNimbQueryDataSet& Boms1;
    TNimbQueryDataSet& NimbQueryDataSetFindDuplicateRecord;
    TNimbQueryDataSet& NimbQueryDataSetTemp1;
    // The dataset being imported into. It starts out pointing at the empty
    // working dataset "MemDatasetImport"; the import of a table points it at
    // the destination and resets it to nullptr when it ends.
    TNimbQueryDataSet* MemDatasetImport;

    // Data sources, one per shown dataset.
    TDataSource& DatasourceProducts;
    TDataSource& DatasourceBoms;
    TDataSource& DatasourceStocks;
    TDataSource& DatasourceOrders;
    TDataSource& DatasourceQuantityConstraints;
    TDataSource& DatasourceImportVariants;
    TDataSource& DatasourceImportToTables;
    TDataSource& DatasourceImportToFields;
    TDataSource& DatasourceImportFromTables;
    TDataSource& DatasourceImportFromFields;
    TDataSource& DatasourceFilters;
    TDataSource& DatasourceMervaneOptions;
    TDataSource& DatasourceSingleMRPProducts;
    TDataSource& DatasourceSingleMRPComponents;
    TDataSource& DatasourceSingleMRPFooter;
    TDataSource& DatasourceMultipleMRPProducts;
    TDataSource& DatasourceMultipleMRPComponents;
    TDataSource& DatasourceMultipleMRPComponentsSummary;
    TDataSource& DatasourceMultipleMRPProductsSummary;
    TDataSource& DataSourcePurchaseList;
    TDataSource& DatasourceUniqueComponents;
    TDataSource& DatasourceUniqueComponentsProducts;

    // Referential keys.
    TNimbReferentialKey& NimbReferentialKey_Products_Boms;
    TNimbReferentialKey& NimbReferentialKey_Products_SingleMRPProducts;
    TNimbReferentialKey& NimbReferentialKey_Products_MultipleMRPProducts;
    TNimbReferentialKey& NimbReferentialKey_Products_MultipleMRPProductsSummary;
    TNimbReferentialKey& NimbReferentialKey_Products_UniqueComponentsProducts;
    TNimbReferentialKey& NimbReferentialKey_SingleMRPProducts_SingleMRPComponents;
    TNimbReferentialKey& NimbReferentialKey_SingleMRPProducts_SingleMRPFooter;
    TNimbReferentialKey& NimbReferentialKey_MultipleMRPProducts_MultipleMRPComponents;
    TNimbReferentialKey& NimbReferentialKey_MultipleMRP_ComponentsProductsSummary;
    TNimbReferentialKey& NimbReferentialKey_UniqueComponents_UniqueComponentsProducts;
    TNimbReferentialKey& NimbReferentialKey_ImportVariants_ImportFromTables;
    TNimbReferentialKey& NimbReferentialKey_ImportVariants_ImportToTables;
    TNimbReferentialKey& NimbReferentialKey_ImportFromTables_ImportFromFields;
    TNimbReferentialKey& NimbReferentialKey_ImportToTables_ImportToFields;

    // The 18 datasets of a session and the 21 of a backup, in their order.
    std::vector<TNimbQueryDataSet*> SessionDatasetList;
    std::vector<TNimbQueryDataSet*> BackupDatasetList;

    // Look-up by component name (exact); raise EMervaneError when unknown.
    TNimbQueryDataSet& DatasetByName(std::string_view name);
    TDataSource& DataSourceByName(std::string_view name);
    TNimbReferentialKey& ReferentialKeyByName(std::string_view name);
    // Every dataset, shown first then working, in schema order.
    const std::vector<TNimbQueryDataSet*>& AllDatasets() const { return allDatasets_; }

    // The number of records of the table whose field equals the value as
    // text, by "select * from :pTable where :pField=':pValue';"; 0 on any
    // error. The value is substituted safely (quotes doubled).
    int FindDuplicateRecord(const std::string& table, const std::string& field,
                            const std::string& value);

    // Raise string field sizes to DefaultStringSize / cut them to
    // MaxStringSize of the options, sparing FilterText and Comment; the
    // definitions change, taking effect at the next open or load.
    void WidenStringFields(TNimbQueryDataSet& dataset);
    void LimitStringFields(TNimbQueryDataSet& dataset);

    // Empties the dataset and its CSV file after the question "Are you sure
    // that you want to delete all records from the dataset " + name + "?"
    // (no question while CalculationInProgress is set).
    void ClearDataset(TNimbQueryDataSet& dataset);

    // ---- record rules ------------------------------------------------------
    // Attached to the datasets' events by the constructor. Each before-post
    // rule first corrects null values; its checks, notes and messages run
    // only while CalculationInProgress is clear. A discard shows its message,
    // cancels the pending insert or edit and raises EAbort, so the post
    // stores nothing and no later rule runs.
    void ProductsBeforePost(TDataSet& dataset);
    void BomsBeforePost(TDataSet& dataset);  // Boms and its working copy Boms1
    void OrdersBeforePost(TDataSet& dataset);
    void QuantityConstraintsBeforePost(TDataSet& dataset);
    void MultipleMRPProductsBeforePost(TDataSet& dataset);
    void MultipleMRPComponentsBeforePost(TDataSet& dataset);
    void SingleMRPComponentsBeforePost(TDataSet& dataset);
    void SingleMRPProductsAfterScroll(TDataSet& dataset);
    void FiltersBeforePost(TDataSet& dataset);
    void StocksBeforePost(TDataSet& dataset);  // the quantity limit only
    // The import-variant rules keep NewImportVariantInserted and call the
    // bodies installed in ImportRuleHooks() (CalculationHooks.h).
    void ImportVariantsAfterInsert(TDataSet& dataset);
    void ImportVariantsAfterPost(TDataSet& dataset);
    void ImportToTablesAfterScroll(TDataSet& dataset);
    void ImportToFieldsAfterScroll(TDataSet& dataset);

    // Set between the insert and the post of a new import variant (only
    // while CalculationInProgress is clear); cleared by the post rule.
    bool NewImportVariantInserted = false;

  private:
    void AttachRecordRules();
    std::vector<TNimbQueryDataSet*> allDatasets_;
};

// The program's data module; raises EMervaneError when none is installed.
TDataModuleMervaneDatabase& DataModuleMervaneDatabase();
bool HasDataModuleMervaneDatabase();
// Installs the module (not owned); nullptr removes it.
void SetDataModuleMervaneDatabase(TDataModuleMervaneDatabase* module);

class TDataModuleScope {
  public:
    explicit TDataModuleScope(TDataModuleMervaneDatabase& module);
    ~TDataModuleScope();
    TDataModuleScope(const TDataModuleScope&) = delete;
    TDataModuleScope& operator=(const TDataModuleScope&) = delete;

  private:
    TDataModuleMervaneDatabase* saved_;
};
