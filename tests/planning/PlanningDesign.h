/*
 * A fixed list of the expected design of every planning dataset, one TDesign record per dataset,
 * built once and read through Designs(). Field lists are comma-separated "Name Type" entries, with
 * the size in parentheses for String and FixedChar, and index lists are semicolon-separated field
 * names. Column runs shared by several datasets are declared once as constants and spliced into
 * the entries, so the stored datasets and their working copies cannot drift apart. The persistent
 * datasets come first, then the calculated result datasets, then the working datasets.
 */
#pragma once
// The design of every planning dataset, written out here independently of
// the schema: fields in order with types and sizes, table name,
// persistence, index list, filtering and index slots. The schema test and
// the data-module test both check against this one listing.

#include <string>
#include <vector>

namespace planning_test {

// Every member is a plain value or a const char* that points either at a string literal or at the
// c_str() of one of the namespace-scope std::string constants below, so entries can be written as
// brace lists without owning any text.
struct TDesign {
    const char* Name;
    // Empty for most working datasets; a few working datasets carry the table name of a result
    // dataset instead, e.g. MultipleMRPComponents1 and both Find datasets name
    // MultipleMRPComponents.
    const char* TableName;
    // True for exactly the twelve entries from Products through MervaneOptions; every calculated
    // and working dataset has false.
    bool PersistentSave;
    bool Filtered;
    // Semicolon-separated and may end with a semicolon, as in "MultipleMRPProductsId;"; an empty
    // string means no index field list.
    const char* IndexFieldNames;
    // The non-zero values used in the list are 11, 13, 19 and 33.
    int MaxIndexesCount;  // 0: the dataset's default
    // Empty for datasets declared with no fields, such as NimbQueryDataSetTemp1 and
    // MemDatasetImport.
    const char* Fields;
};

// Used by both Boms and Boms1, so the working copy of the bills has the same columns in the same
// order.
inline const char* const kBomsFields =
    "Product String(20), BomsId AutoInc, Component String(20), ComponentDescription String(50), "
    "ComponentBaseQuantity Float, ComponentUnits String(10), Comment String(500)";
// Twelve columns that follow the three leading id and product columns; with those three, the
// component datasets have 15 fields, and ComponentBaseQuantity ends up at position 14.
inline const char* const kComponentsTail =
    "Component String(20), ComponentDescription String(50), Enough Boolean, EnoughTotal Boolean, "
    "ComponentRequiredQuantity Float, ComponentRequiredTotalQuantity Float, "
    "ComponentAvailableQuantity Float, ComponentAvailableTotalQuantity Float, "
    "ComponentShortageQuantity Float, ComponentShortageTotalQuantity Float, "
    "ComponentUnits String(10), ComponentBaseQuantity Float";
// The index list is shared by MultipleMRPComponents and its working copy MultipleMRPComponents1.
inline const char* const kComponentsIndex =
    "MultipleMRPProductsId;Product;MultipleMRPComponentsId;Component;ComponentDescription;"
    "ComponentUnits;ComponentBaseQuantity";
// Shared by PurchaseList and PurchaseList1.
inline const char* const kPurchaseFields =
    "PurchaseListId AutoInc, Component String(20), ComponentDescription String(50), "
    "ComponentShortageTotalQuantity Float, ComponentPurchaseQuantity Float, "
    "ComponentUnits String(10), Comment String(500)";

// Built by concatenation, so it is a std::string rather than a literal; entries store its c_str().
// It differs from kComponentsWorkFields only in MultipleMRPComponentsId being AutoInc here.
inline const std::string kComponentsFields =
    std::string(
        "MultipleMRPProductsId Integer, Product String(20), "
        "MultipleMRPComponentsId AutoInc, ") +
    kComponentsTail;
// The working variant declares MultipleMRPComponentsId as Integer instead of AutoInc; it is used
// by MultipleMRPComponents1 and NimbQueryDataSetQryAppendMultipleMRPComponents.
inline const std::string kComponentsWorkFields =
    std::string(
        "MultipleMRPProductsId Integer, Product String(20), "
        "MultipleMRPComponentsId Integer, ") +
    kComponentsTail;

// Returns the same vector on every call; the function-local static is initialised on the first
// call only, and C++ guarantees that initialisation happens once even with concurrent callers.
inline const std::vector<TDesign>& Designs() {
    // Each brace list fills TDesign's members in declaration order: Name, TableName,
    // PersistentSave, Filtered, IndexFieldNames, MaxIndexesCount, Fields.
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
    // The caller gets a const reference into the static, valid for the rest of the program.
    return designs;
}

}  // namespace planning_test
