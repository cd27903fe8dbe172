#pragma once
// The SQL texts of the planning datasets, grouped by calculation step. The
// data module gives each to its dataset (PlanningSchemaDatasets.cpp); the
// procedure named with each runs the dataset's statement. The texts are the
// design values and must stay letter for letter.

#include <string>
#include <vector>

namespace planning_internal {

// ---- Single-product calculation (mrp/SingleMRP.cpp) ---------------------------------------------

// SingleMRPProducts: every product with its base quantity as the default target.
// Run by AppendProductsToSingleMRPProducts.
std::vector<std::string> SingleMRPProductsStatement();

// SingleMRPComponents: the component formula of one product: requirement = bill quantity x target /
// base quantity. Run by CalculateCurrentProduct.
std::vector<std::string> SingleMRPComponentsStatement();

// NimbQueryDataSetQryStocks1: the total stock of one material.
// Run by StockOf.
std::vector<std::string> QryStocks1Statement();

// ---- Appending orders to the calculation (mrp/MRPPreparation.cpp) -------------------------------

// NimbQueryDataSetQryProductToMultipleMRPProducts: the product data an appended order takes over.
// Run by AppendOrderToCalculation (and TAllProducts, which runs it without its WHERE line for all
// products at once).
std::vector<std::string> QryProductToMultipleMRPProductsStatement();

// ---- Component requirements (mrp/MultipleMRP.cpp) -----------------------------------------------

// NimbQueryDataSetQryDeleteMultipleMRPComponents: empties the component table before a full
// calculation. Run by AppendComponentsFromBoms.
std::vector<std::string> QryDeleteMultipleMRPComponentsStatement();

// NimbQueryDataSetQryAppendMultipleMRPComponents: the component formula of every active order:
// requirement = bill quantity x target / base quantity. Run by AppendComponentsFromBoms.
std::vector<std::string> QryAppendMultipleMRPComponentsStatement();

// ---- Stock totals and allocation (mrp/MultipleMRPAllocation.cpp) --------------------------------

// NimbQueryDataSetQryStocks2: the total stock of every material.
// Run by CalculateComponentAvailability (and FillUniqueComponents in mrp/MaterialsUsageList.cpp).
std::vector<std::string> QryStocks2Statement();

// NimbQueryDataSetQrySummaryRequirements: the total requirement of every component, allocated
// against its stock. Run by CalculateComponentAvailability.
std::vector<std::string> QrySummaryRequirementsStatement();

// ---- Explodable shortages (mrp/MultipleMRPExplosion.cpp) ----------------------------------------

// NimbQueryDataSetFindExplodable: the short components that are products (have a bill), with their
// total shortage. Run by ExplodeDependentRequirements.
// Two statements; the result is that of the second. The first statement's
// GROUP BY and ORDER BY name no result column, so it neither groups nor
// sorts; the calculation relies on that.
std::vector<std::string> FindExplodableStatement();

// NimbQueryDataSetFindExploded: the total target of the active orders of every product.
// Run by ExplodeDependentRequirements.
std::vector<std::string> FindExplodedStatement();

// ---- Summaries (mrp/MRPSummaries.cpp) -----------------------------------------------------------

// MultipleMRPComponentsSummary: one row per component.
// Run by CalculateMultipleMRPComponentsSummary.
std::vector<std::string> MultipleMRPComponentsSummaryStatement();

// MultipleMRPProductsSummary: one row per active order and component.
// Run by CalculateMultipleMRPProductsSummary.
std::vector<std::string> MultipleMRPProductsSummaryStatement();

// ---- Purchase list (mrp/PurchaseList.cpp) -------------------------------------------------------

// PurchaseList: every component with a total shortage.
// Run by CalculatePurchaseList.
std::vector<std::string> PurchaseListStatement();

// NimbQueryDataSetListOfProducts: every product code, whose rows leave the purchase list.
// Run by CalculatePurchaseList.
std::vector<std::string> ListOfProductsStatement();

// ---- Materials usage list (mrp/MaterialsUsageList.cpp) ------------------------------------------

// UniqueComponents: every distinct component of the bills.
// Run by FillUniqueComponents.
std::vector<std::string> UniqueComponentsStatement();

// UniqueComponentsProducts: the products using each component.
// Run by CalculateUniqueComponentsProducts.
std::vector<std::string> UniqueComponentsProductsStatement();

// ---- Record rules (planning/DataModuleMervaneDatabase.cpp) --------------------------------------

// NimbQueryDataSetFindDuplicateRecord: the rows of a table whose field holds a value.
// Run by FindDuplicateRecord.
std::vector<std::string> FindDuplicateRecordStatement();

}  // namespace planning_internal
