#pragma once
// How much of a product can be built now, over every level of its bill of
// materials: the stock of a sub-assembly is used first, and what is missing
// of it is built from its own components' stock, level by level down to the
// purchased parts. Every unit of stock is used once: a part shared by two
// sub-assemblies (or used directly and by a sub-assembly) is counted with
// all its uses together. The single-product calculation's "quantity that can
// be produced" looks at one level only (the stock of the direct components);
// this is the other figure, never a replacement for it.
//
// The demand for a quantity n of the product is worked out top down in an
// order where every material comes after all the products that use it: a
// product's demand is complete before it is netted against its stock, and
// only the missing part is built, adding its components' demand
// (ComponentBaseQuantity x built / ProductBaseQuantity, the calculation's
// formula). n can be built when no purchased part (a material without a bill
// of materials) needs more than its stock. Every coefficient is
// non-negative, so the demand never falls as n grows and the largest
// buildable n is found by searching: doubling, then halving the interval.
//
// Whole units: when the ProductBaseQuantity of the product and of every
// sub-assembly below it is a whole number, the product and each missing
// sub-assembly are built in whole units (a missing 0.5 of a sub-assembly
// means building 1), and the result is the largest whole n; parts may still
// be needed in fractions (0.45 kg of paint per frame). The comparisons then
// allow 1e-9 of the quantity for the rounding of the divisions. Otherwise (a
// fractional base quantity) nothing is rounded: the result is the largest
// quantity the comparisons accept, searched down to neighbouring doubles
// (so it prints to 15 significant digits as the exact limit would).

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FileStamp.h"

class TDataModuleMervaneDatabase;

struct TBuildableLine {
    std::string Product;
    std::string Component;
    double Quantity = 0;  // ComponentBaseQuantity, per ProductBaseQuantity of Product
    std::string Units;    // ComponentUnits
};

struct TBuildableInputs {
    std::vector<TBuildableLine> Lines;  // every bill-of-materials line
    // ProductBaseQuantity and ProductUnits of every product of Products.
    std::unordered_map<std::string, double> BaseQuantities;
    std::unordered_map<std::string, std::string> ProductUnits;
    std::unordered_map<std::string, double> Stock;  // the sum of each material's stock rows
};

// One material at the quantity found.
struct TBuildableUse {
    std::string Material;
    std::string Units;
    int Level = 0;          // 0 the product; a material one below its deepest user
    bool Assembly = false;  // it has a bill of materials
    double Needed = 0;
    double FromStock = 0;
    double Built = 0;  // assemblies only
    double Stock = 0;  // negative stock counts as none
};

// A purchased part that does not suffice for the next quantity.
struct TBuildableShortfall {
    std::string Material;
    std::string Units;
    double Needed = 0;
    double Stock = 0;
};

struct TBuildableQuantity {
    std::string Product;
    std::string Units;
    bool WholeUnits = false;
    // No purchased part limits the product (every line reachable needs 0);
    // Quantity is then the search's ceiling, 1E15.
    bool Unlimited = false;
    double Quantity = 0;
    // The smallest quantity the search tried that cannot be built, and the
    // parts that run short there, in the order of Uses. For whole units it
    // is Quantity + 1; otherwise it is the next double above Quantity, so the
    // parts listed are those whose stock Quantity uses up.
    double NextQuantity = 0;
    std::vector<TBuildableShortfall> Limiting;
    std::vector<TBuildableUse> Uses;  // level by level, codes ascending within a level
};

// Raises EMervaneError when the product is not in BaseQuantities, has no
// bill of materials, or it or a sub-assembly it may have to build has a
// zero, negative or missing base quantity; and, with the calculation's
// message (BomCycleStopMessage), when its bills of materials contain a
// cycle.
TBuildableQuantity CalculateBuildableQuantity(const TBuildableInputs& inputs,
                                              const std::string& product);

// What limits the quantity, in words: "LEG needs 16 pcs for 7 pcs, stock 14
// pcs" for each limiting part (joined by "; "), or for a fractional result
// "LEG uses up its stock of 14 pcs"; empty when unlimited.
std::string BuildableLimitText(const TBuildableQuantity& result);

// The inputs from the data module: Boms and Products as they stand, the
// stock totals of NimbQueryDataSetQryStocks2 (the calculation's stock
// query). No visible dataset moves; the working datasets used are closed
// again. Linear in the rows of the three tables.
TBuildableInputs ReadBuildableInputs(TDataModuleMervaneDatabase& module);

// The inputs of the last read, read again only when the table file of
// Boms, Products or Stocks has changed since (these tables write their file
// after every post, so every change of them gives the file a new stamp).
// The window keeps one, so moving from product to product reads the tables
// once.
class TBuildableInputsCache {
  public:
    const TBuildableInputs& Inputs(TDataModuleMervaneDatabase& module);

  private:
    std::optional<TBuildableInputs> inputs_;
    std::vector<std::optional<TFileStamp>> stamps_;
};

// ReadBuildableInputs, then the calculation above.
TBuildableQuantity CalculateBuildableQuantity(TDataModuleMervaneDatabase& module,
                                              const std::string& product);
