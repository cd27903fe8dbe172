#pragma once
// Checks and estimates over a generated plant, used by the generator's tests
// and by its summary output.

#include <string>
#include <vector>

#include "PlantModel.h"

// The first cycle found in the bills of materials, written "A -> B -> A", or
// an empty text when there is none.
std::string FindBomCycle(const TPlant& plant);

// The longest chain of bills of materials below the product, counted in
// levels: a product whose bill holds only purchased parts has depth 2.
// Requires an acyclic plant.
int BomDepth(const TPlant& plant, const std::string& product);

struct TMaterialEstimate {
    std::string Material;
    bool IsProduct = false;
    double Requirement = 0;  // needed as a component by all planned production
    double Stock = 0;        // sum of its stock rows
    double Shortage = 0;     // requirement not covered by stock
    double Planned = 0;      // products: planned production (orders or shortage)
};

// What a full calculation with dependent-order explosion will roughly find,
// ignoring lot-size rules and the order of priority: sub-assemblies short as
// components are planned up to their shortage (or their own orders, when
// larger), and the purchased parts short are the purchase list. Materials in
// an order of dependency (finished goods first). Requires an acyclic plant.
std::vector<TMaterialEstimate> EstimateRequirements(const TPlant& plant);
