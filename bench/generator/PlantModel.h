#pragma once
// A plant as the generator builds it before writing its tables: products
// (finished goods and sub-assemblies, each with a bill of materials),
// purchased parts (only ever components), stock rows, production orders in
// priority order, quantity constraints and the options record.

#include <string>
#include <vector>

struct TPlantProduct {
    std::string Code;
    std::string Description;
    std::string Units;
    double BaseQuantity = 1;  // the quantity its bill of materials describes
    int Level = 0;            // 0 finished good, 1 and 2 sub-assemblies
    std::string Comment;
};

struct TPlantPart {
    std::string Code;
    std::string Description;
    std::string Units;
};

struct TPlantBomLine {
    std::string Product;
    std::string Component;
    std::string ComponentDescription;
    std::string ComponentUnits;
    double ComponentBaseQuantity = 0;  // per BaseQuantity of the product
    std::string Comment;
};

struct TPlantStock {
    std::string Material;
    std::string MaterialDescription;
    std::string StockUnits;
    double Stock = 0;
};

struct TPlantOrder {
    std::string Order;
    std::string Product;
    std::string ProductDescription;
    std::string ProductUnits;
    double TargetQuantity = 0;
    std::string Comment;
};

struct TPlantConstraint {
    std::string Material;
    std::string MaterialDescription;
    std::string MaterialUnits;
    bool Discrete = false;
    double MinQuantity = 0;
    double MaxQuantity = 0;
    double MultipleQuantity = 0;
    std::string Comment;
};

struct TPlantOptions {
    int FloatPrecision = 0;
    std::string FloatDisplayFormat = "#,##0.###";
    int MaxStringSize = 255;
    int DefaultStringSize = 20;
    std::string DecimalSeparator = ".";
    bool RefreshCalculatedDatasets = true;
};

struct TPlant {
    std::vector<TPlantProduct> Products;
    std::vector<TPlantPart> PurchasedParts;
    std::vector<TPlantBomLine> BomLines;  // grouped by product
    std::vector<TPlantStock> Stocks;
    std::vector<TPlantOrder> Orders;  // in priority order
    std::vector<TPlantConstraint> Constraints;
    TPlantOptions Options;
};
