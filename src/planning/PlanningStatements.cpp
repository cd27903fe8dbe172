/*
 * Holds the text of the query statements that the planning calculations run, one function per
 * statement, grouped by the calculation step that runs it. Each function builds a new vector of
 * string pieces and keeps no state. Adjacent string literals with no comma between them are joined
 * by the compiler into one piece. A piece may end in the middle of an expression and the next
 * piece continues it, so the pieces only make a statement when read in order. Names that begin
 * with :p are left in the text as written; no values are bound here.
 */
#include "planning/internal/PlanningStatements.h"

namespace planning_internal {

// ---- Single-product calculation (mrp/SingleMRP.cpp) ---------------------------------------------

// SingleMRPProducts, run by AppendProductsToSingleMRPProducts.
std::vector<std::string> SingleMRPProductsStatement() {
    // One row per product, in code order. The target quantity starts equal to the base quantity,
    // so an unchanged target asks for exactly one base batch of each component. The Id column
    // starts at 0 on every row.
    return {
        "SELECT ASNUMBER(0) AS SingleMRPProductsId, ",
        "Product AS Product, ",
        "ProductDescription AS ProductDescription,",
        "ProductBaseQuantity AS ProductBaseQuantity,",
        "ProductBaseQuantity AS ProductTargetQuantity,",
        "ProductUnits AS ProductUnits",
        "FROM Products",
        "ORDER BY Product;",
    };
}

// SingleMRPComponents, run by CalculateCurrentProduct.
std::vector<std::string> SingleMRPComponentsStatement() {
    // Three statements in order. The first two copy the chosen product's bill lines and its master
    // record into Boms1 and Products1, and the join below reads only those copies. The required
    // quantity scales each bill line to the target: ComponentBaseQuantity 2 for a
    // ProductBaseQuantity of 10 with a target of 25 gives 2*25/10 = 5. A ProductBaseQuantity of 0
    // puts a zero in the divisor. Available, shortage and Enough start at 0.
    return {
        "ASSIGN TO Boms1 SELECT * FROM Boms WHERE Product=':pProduct';",
        "ASSIGN TO Products1 SELECT * FROM Products WHERE Product=':pProduct';",
        "SELECT Boms1.Product AS Product, ASNUMBER(0) AS SingleMRPComponentsId, "
        "Boms1.Component AS Component, Boms1.ComponentDescription AS "
        "ComponentDescription,",
        "Boms1.ComponentBaseQuantity AS "
        "ComponentBaseQuantity,(ASNUMBER(Boms1.ComponentBaseQuantity)*",
        "ASNUMBER(:pTargetQuantity)/ASNUMBER(Products1.ProductBaseQuantity)) AS "
        "ComponentRequiredQuantity,",
        "ASNUMBER(0) AS ComponentAvailableQuantity, Boms1.ComponentUnits AS "
        "ComponentUnits, ",
        "ASNUMBER(0) AS ComponentShortageQuantity, ",
        "ASNUMBER(0) AS Enough",
        "FROM Boms1, Products1",
        "WHERE Products1.Product=Boms1.Product;",
    };
}

// NimbQueryDataSetQryStocks1, run by StockOf.
std::vector<std::string> QryStocks1Statement() {
    // Sums every Stocks row of one material, so rows of 3 and 4 give a Stock of 7. Min(Material)
    // only returns the group's single code. A material with no stock rows yields no row, not a row
    // with 0.
    return {
        "SELECT Min(Material) AS Material, Sum(Stock) AS Stock ",
        "FROM Stocks",
        "WHERE Material=':pMaterial'",
        "GROUP BY Material",
        "ORDER BY Material;",
    };
}

// ---- Appending orders to the calculation (mrp/MRPPreparation.cpp) -------------------------------

// NimbQueryDataSetQryProductToMultipleMRPProducts, run by AppendOrderToCalculation.
std::vector<std::string> QryProductToMultipleMRPProductsStatement() {
    // Returns the Products rows whose code equals the parameter; an unknown code gives an empty
    // result.
    return {
        "SELECT ",
        "Product AS Product, ProductDescription AS ProductDescription,",
        "ProductBaseQuantity AS ProductBaseQuantity,",
        "ProductUnits AS ProductUnits",
        "FROM Products",
        "WHERE Product=':pProduct';",
    };
}

// ---- Component requirements (mrp/MultipleMRP.cpp) -----------------------------------------------

// NimbQueryDataSetQryDeleteMultipleMRPComponents, run by AppendComponentsFromBoms.
std::vector<std::string> QryDeleteMultipleMRPComponentsStatement() {
    // Empties MultipleMRPComponents and commits, so the append that follows starts from an empty
    // table instead of adding to the rows of an earlier run.
    return {
        "DELETE FROM MultipleMRPComponents; COMMIT; ",
    };
}

// NimbQueryDataSetQryAppendMultipleMRPComponents, run by AppendComponentsFromBoms.
std::vector<std::string> QryAppendMultipleMRPComponentsStatement() {
    // One row per pair of order product and bill line with the same Product; a product without
    // bill lines gets no rows. The required quantity is scaled as in the single-product case: a
    // line of 4 per base 20 with a target of 30 gives 4*30/20 = 6. Every total, availability,
    // shortage and Enough column starts at 0, and the statement commits after the insert.
    return {
        "INSERT INTO MultipleMRPComponents SELECT "
        "MultipleMRPProducts.MultipleMRPProductsId AS MultipleMRPProductsId,",
        "MultipleMRPProducts.Product AS Product, ASNUMBER(0) AS MultipleMRPComponentsId,",
        "Boms.Component AS Component, Boms.ComponentDescription AS ComponentDescription,",
        "ASNUMBER(0) AS Enough,ASNUMBER(0) AS EnoughTotal,",
        "(ASNUMBER(Boms.ComponentBaseQuantity)*",
        "ASNUMBER(MultipleMRPProducts.ProductTargetQuantity)/"
        "ASNUMBER(MultipleMRPProducts.ProductBaseQuantity)) AS ComponentRequiredQuantity,",
        "ASNUMBER(0) AS ComponentRequiredTotalQuantity,",
        "ASNUMBER(0) AS ComponentAvailableQuantity, ASNUMBER(0) AS "
        "ComponentAvailableTotalQuantity,",
        "ASNUMBER(0) AS ComponentShortageQuantity, ASNUMBER(0) AS "
        "ComponentShortageTotalQuantity,",
        "Boms.ComponentUnits AS ComponentUnits,",
        "Boms.ComponentBaseQuantity AS ComponentBaseQuantity",
        "FROM MultipleMRPProducts, Boms",
        "WHERE MultipleMRPProducts.Product=Boms.Product",
        "ORDER BY MultipleMRPProductsId, Product, Component; COMMIT;"};
}

// ---- Stock totals and allocation (mrp/MultipleMRPAllocation.cpp) --------------------------------

// NimbQueryDataSetQryStocks2, run by CalculateComponentAvailability.
std::vector<std::string> QryStocks2Statement() {
    // The stock totals of every material, one row each, without the material filter of
    // QryStocks1Statement.
    return {
        "SELECT Min(Material) AS Material, Sum(Stock) AS Stock ",
        "FROM Stocks",
        "GROUP BY Material",
        "ORDER BY Material;",
    };
}

// NimbQueryDataSetQrySummaryRequirements, run by CalculateComponentAvailability.
std::vector<std::string> QrySummaryRequirementsStatement() {
    // Totals the per-order requirements of each component, so rows of 6 and 9 for one component
    // give 15. The available total is the smallest value among the component's rows.
    return {
        "SELECT Component, ",
        "Sum(ASNUMBER(ComponentRequiredQuantity)) AS ComponentRequiredTotalQuantity,",
        "Min (ComponentAvailableTotalQuantity) AS ComponentAvailableTotalQuantity",
        "FROM MultipleMRPComponents",
        "GROUP BY Component",
        "ORDER BY Component;",
    };
}

// ---- Explodable shortages (mrp/MultipleMRPExplosion.cpp) ----------------------------------------

// NimbQueryDataSetFindExplodable, run by ExplodeDependentRequirements.
std::vector<std::string> FindExplodableStatement() {
    // Two statements, separated by the empty piece. The first stores one row per component in
    // SummaryRequirements1, taking the largest required and shortage totals and the smallest
    // available total of its rows. It only counts rows whose parent product exists in Products.
    // The second keeps only the summarised components that appear as a Product in Boms and still
    // have a shortage above 0. Only shortages that have a bill of materials of their own are
    // returned.
    return {
        "ASSIGN TO SummaryRequirements1",
        "SELECT",
        "Min(MultipleMRPComponents.Component) AS Product,",
        "Min(MultipleMRPComponents.ComponentDescription) AS ProductDescription,",
        "Max(MultipleMRPComponents.ComponentRequiredTotalQuantity) AS "
        "ProductRequiredTotalQuantity,",
        "Min(MultipleMRPComponents.ComponentAvailableTotalQuantity) AS "
        "ProductAvailableTotalQuantity,",
        "Max(MultipleMRPComponents.ComponentShortageTotalQuantity) AS "
        "ProductShortageTotalQuantity,",
        "Min(MultipleMRPComponents.ComponentUnits) AS ProductUnits",
        "FROM MultipleMRPComponents,Products",
        "WHERE (MultipleMRPComponents.Product=Products.Product)",
        "GROUP BY MultipleMRPComponents.Component,MultipleMRPComponents.Products",
        "ORDER BY MultipleMRPComponents.Component;COMMIT;",
        "",
        "SELECT",
        "Min(SummaryRequirements1.Product) AS Product,",
        "Min(SummaryRequirements1.ProductDescription) AS ProductDescription,",
        "Min(SummaryRequirements1.ProductShortageTotalQuantity) AS "
        "ProductShortageTotalQuantity,",
        "Min(SummaryRequirements1.ProductUnits) AS ProductUnits",
        "FROM SummaryRequirements1, Boms",
        "WHERE ((SummaryRequirements1.Product=Boms.Product)",
        "AND (SummaryRequirements1.ProductShortageTotalQuantity>0))",
        "GROUP BY Product",
        "ORDER BY Product;",
    };
}

// NimbQueryDataSetFindExploded, run by ExplodeDependentRequirements.
std::vector<std::string> FindExplodedStatement() {
    // Adds up the target quantities of every order line of the same product: targets of 5 and 7
    // give a ProductTargetTotalQuantity of 12.
    return {
        "SELECT",
        "Min(Product) AS Product,",
        "Min(ProductDescription) AS ProductDescription,",
        "Sum(ProductTargetQuantity) AS ProductTargetTotalQuantity,",
        "Min(ProductUnits) AS ProductUnits",
        "FROM MultipleMRPProducts",
        "GROUP BY Product",
        "ORDER BY Product;",
    };
}

// ---- Summaries (mrp/MRPSummaries.cpp) -----------------------------------------------------------

// MultipleMRPComponentsSummary, run by CalculateMultipleMRPComponentsSummary.
std::vector<std::string> MultipleMRPComponentsSummaryStatement() {
    // One row per component across all orders; Max and Min pick the component's totals from its
    // rows, and the Id starts at 0.
    return {"SELECT ASNUMBER(0) AS MultipleMRPComponentsSummaryId,",
            "Min(Component) AS Component, Min(ComponentDescription) AS ComponentDescription,",
            "Min(EnoughTotal) AS EnoughTotal,",
            "ASNUMBER(Max(ComponentRequiredTotalQuantity)) AS ComponentRequiredTotalQuantity,",
            "ASNUMBER(Min(ComponentAvailableTotalQuantity)) AS "
            "ComponentAvailableTotalQuantity,",
            "ASNUMBER(Max(ComponentShortageTotalQuantity)) AS ComponentShortageTotalQuantity,",
            "Min(ComponentUnits) AS ComponentUnits",
            "FROM MultipleMRPComponents",
            "GROUP BY Component",
            "ORDER BY Component;"};
}

// MultipleMRPProductsSummary, run by CalculateMultipleMRPProductsSummary.
std::vector<std::string> MultipleMRPProductsSummaryStatement() {
    // Pairs each order product row with its own component rows through MultipleMRPProductsId, so a
    // product with three components gives three rows. Product rows without component rows are left
    // out.
    return {
        "SELECT ASNUMBER(0) AS MultipleMRPProductsSummaryId,",
        "MultipleMRPProducts.MultipleMRPProductsId AS MultipleMRPProductsId,",
        "MultipleMRPProducts.Order AS Order,",
        "MultipleMRPProducts.Product AS Product,",
        "MultipleMRPProducts.ProductDescription AS ProductDescription,",
        "ASNUMBER(MultipleMRPProducts.ProductTargetQuantity) AS ProductTargetQuantity,",
        "MultipleMRPProducts.ProductUnits AS ProductUnits,",
        "MultipleMRPProducts.QuantityCanBeProduced AS QuantityCanBeProduced,",
        "ASNUMBER(MultipleMRPProducts.QuantityThatCanBeProduced) AS "
        "QuantityThatCanBeProduced,",
        "MultipleMRPComponents.Component AS Component,",
        "ASNUMBER(MultipleMRPComponents.ComponentRequiredQuantity) AS "
        "ComponentRequiredQuantity,",
        "ASNUMBER(MultipleMRPComponents.ComponentAvailableQuantity) AS "
        "ComponentAvailableQuantity,",
        "ASNUMBER(MultipleMRPComponents.ComponentShortageQuantity) AS "
        "ComponentShortageQuantity,",
        "MultipleMRPComponents.ComponentUnits AS ComponentUnits,",
        "MultipleMRPComponents.Enough AS Enough",
        "FROM MultipleMRPProducts,MultipleMRPComponents",
        "WHERE "
        "MultipleMRPProducts.MultipleMRPProductsId=MultipleMRPComponents."
        "MultipleMRPProductsId",
        "ORDER BY MultipleMRPProductsId;",
    };
}

// ---- Purchase list (mrp/PurchaseList.cpp) -------------------------------------------------------

// PurchaseList, run by CalculatePurchaseList.
std::vector<std::string> PurchaseListStatement() {
    // Lists only components with a total shortage above 0, one row each. The purchase quantity
    // starts equal to that shortage, and Comment starts as empty text.
    return {"SELECT ASNUMBER(0) AS PurchaseListId,",
            "Min(Component) AS Component, ",
            "Min(ComponentDescription) AS ComponentDescription,",
            "ASNUMBER(Max(ComponentShortageTotalQuantity)) AS ComponentShortageTotalQuantity,",
            "ASNUMBER(Max(ComponentShortageTotalQuantity)) AS ComponentPurchaseQuantity,",
            "Min(ComponentUnits) AS ComponentUnits,",
            "'' AS Comment",
            "FROM MultipleMRPComponents",
            "WHERE ComponentShortageTotalQuantity>0",
            "GROUP BY Component",
            "ORDER BY Component;"};
}

// NimbQueryDataSetListOfProducts, run by CalculatePurchaseList.
std::vector<std::string> ListOfProductsStatement() {
    // Each product code once, in code order; grouping drops repeated codes.
    return {
        "SELECT Min(Product) AS Product",
        "FROM Products",
        "GROUP BY Product",
        "ORDER BY Product;",
    };
}

// ---- Materials usage list (mrp/MaterialsUsageList.cpp) ------------------------------------------

// UniqueComponents, run by FillUniqueComponents.
std::vector<std::string> UniqueComponentsStatement() {
    // One row per component found in any bill of materials, with Stock starting at 0.
    return {
        "SELECT ASNUMBER(0) AS UniqueComponentsId, ",
        "Min(Component) AS Component, ",
        "Min(ComponentDescription) AS ComponentDescription,",
        "ASNUMBER(0) AS Stock,",
        "ComponentUnits",
        "FROM Boms",
        "GROUP BY Component",
        "ORDER BY Component;",
    };
}

// UniqueComponentsProducts, run by CalculateUniqueComponentsProducts.
std::vector<std::string> UniqueComponentsProductsStatement() {
    // Each bill line joined with its product's master record, ordered by component then product.
    // ComponentRequiredQuantity is the bill's own quantity per ProductBaseQuantity, not scaled to
    // any target.
    return {
        "SELECT ASNUMBER(0) AS UniqueComponentsProductsId,",
        "Boms.Component AS Component,",
        "Products.Product AS Product,",
        "Products.ProductDescription AS ProductDescription,",
        "Products.ProductBaseQuantity AS ProductBaseQuantity,",
        "Products.ProductUnits AS ProductUnits,",
        "Boms.ComponentBaseQuantity AS ComponentRequiredQuantity,",
        "Boms.ComponentUnits AS ComponentUnits",
        "FROM Boms,Products",
        "WHERE Boms.Product=Products.Product",
        "ORDER BY Component, Product;",
    };
}

// ---- Record rules (planning/DataModuleMervaneDatabase.cpp) --------------------------------------

// NimbQueryDataSetFindDuplicateRecord, run by FindDuplicateRecord.
std::vector<std::string> FindDuplicateRecordStatement() {
    // Table, field and value all come from parameters. Only the value is quoted, so the table and
    // field stand in the text as names. Every matching row is returned.
    return {
        "select * from :pTable where :pField=':pValue';",
    };
}

}  // namespace planning_internal
