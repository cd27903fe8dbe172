#pragma once
// Generates a realistic multi-level plant from a size and a seed: finished
// goods, two levels of sub-assemblies and purchased parts (so bills reach 3
// or 4 levels deep), 5 to 20 lines per bill, parts shared between many bills,
// stock for most but not all materials with several rows for some, production
// orders with repeats and orders for sub-assemblies, and lot-size rules for
// some materials. Bills never form a cycle: a product's components are always
// taken from the levels below it. The same size and seed always give the same
// plant.

#include <cstdint>
#include <string>
#include <string_view>

#include "PlantModel.h"

struct TPlantSize {
    int Products = 100;        // finished goods and sub-assemblies, each with a bill
    int PurchasedParts = 150;  // components bought, never produced
    int Orders = 50;
};

// The size for a product count: about 12.5 bill lines per product, 1.5
// purchased parts per product, one order per two products, and about 2.5
// stock rows per product. At least 12 products.
TPlantSize PlantSizeForProducts(int products);

// "tiny" (12 products), "small" (100), "medium" (2,000: about 25,000 bill
// lines, 1,000 orders and 5,000 stock rows) or "large" (20,000). Raises
// EMervaneError for any other name.
TPlantSize PlantSizeNamed(std::string_view name);

TPlant GeneratePlant(const TPlantSize& size, uint64_t seed);
