/*
 * Builds the bicycle workshop plant from fixed tables of C strings: products, purchased parts,
 * bill lines, stock rows, orders and lot-size rules. BicycleWorkshopPlant first copies products
 * and parts into the plant and into a map from code to description and units. It then fills every
 * other row's description and units from that map, so each table names a material only by its
 * code. Products and parts must therefore be loaded before the rest. A code found in neither list
 * raises EMervaneError instead of producing a row with an empty description.
 */
#include "BicycleWorkshop.h"

#include <unordered_map>

#include "platform/Error.h"

namespace {

// One purchased part as listed: code, description and units ("pcs", "m" or "kg").
struct TMaterialRow {
    const char* Code;
    const char* Description;
    const char* Units;
};

// Level 0 marks a finished bike and 1 a sub-assembly built from parts; every product is counted in
// pieces.
struct TProductRow {
    const char* Code;
    const char* Description;
    int Level;
};

// One bill line: Quantity units of Component go into one unit of Product.
struct TLineRow {
    const char* Product;
    const char* Component;
    double Quantity;
};

struct TStockRow {
    const char* Material;
    double Stock;
};

// Three bikes and their own sub-assemblies: one wheelset and one frame per bike type. No
// sub-assembly is shared between bikes, while many purchased parts are.
const TProductRow Products[] = {
    {"BIKE-CITY", "City bike 28 inch 7-speed", 0},
    {"BIKE-MTB", "Mountain bike 29 inch 12-speed", 0},
    {"BIKE-KIDS", "Kids bike 20 inch single speed", 0},
    {"WHEELSET-28", "Wheelset 28 inch city", 1},
    {"WHEELSET-29", "Wheelset 29 inch MTB", 1},
    {"WHEELSET-20", "Wheelset 20 inch kids", 1},
    {"FRAME-CITY", "City frame steel painted blue", 1},
    {"FRAME-MTB", "MTB frame aluminium painted black", 1},
    {"FRAME-KIDS", "Kids frame steel painted blue", 1},
};

// Grouped by the stage that uses them. Tubing is bought by the metre, and brazing rod and powder
// coat by the kilogram, so their bill quantities and stocks below are fractional.
const TMaterialRow Parts[] = {
    // Wheel building
    {"RIM-622-19", "Rim 622x19 aluminium 36H", "pcs"},
    {"RIM-622-25", "Rim 622x25 MTB 32H", "pcs"},
    {"RIM-406-19", "Rim 406x19 aluminium 28H", "pcs"},
    {"SPOKE-292", "Spoke stainless 2.0 mm 292 mm", "pcs"},
    {"SPOKE-188", "Spoke stainless 2.0 mm 188 mm", "pcs"},
    {"NIPPLE-14", "Spoke nipple brass 14G", "pcs"},
    {"HUB-SET-CITY", "Hub set city 36H front and rear", "pcs"},
    {"HUB-SET-MTB", "Hub set MTB boost 32H front and rear", "pcs"},
    {"HUB-SET-KIDS", "Hub set kids 28H front and rear", "pcs"},
    {"TYRE-40-622", "Tyre 40-622 city reflective", "pcs"},
    {"TYRE-57-622", "Tyre 29x2.25 MTB", "pcs"},
    {"TYRE-47-406", "Tyre 20x1.75 kids", "pcs"},
    {"TUBE-622", "Inner tube 28 and 29 inch presta", "pcs"},
    {"TUBE-406", "Inner tube 20 inch", "pcs"},
    {"RIMTAPE-622", "Rim tape 622 18 mm", "pcs"},
    // Frame building
    {"TUBING-STEEL", "Steel tubing 28.6x1.2 mm", "m"},
    {"TUBING-ALU", "Aluminium tubing 35x1.6 mm", "m"},
    {"DROPOUT-STEEL", "Dropout pair steel", "pcs"},
    {"DROPOUT-ALU", "Dropout pair aluminium", "pcs"},
    {"BB-SHELL", "Bottom bracket shell BSA 68 mm", "pcs"},
    {"HEAD-TUBE", "Head tube 1-1/8 inch", "pcs"},
    {"BRAZE-ROD", "Brazing rod brass 2 mm", "kg"},
    {"PAINT-BLUE", "Powder coat RAL 5010 blue", "kg"},
    {"PAINT-BLACK", "Powder coat RAL 9005 black", "kg"},
    {"DECAL-SET", "Decal set workshop logo", "pcs"},
    // Final assembly
    {"FORK-STEEL-28", "Rigid fork steel 28 inch", "pcs"},
    {"FORK-SUSP-29", "Suspension fork 29 inch 120 mm", "pcs"},
    {"FORK-KIDS-20", "Rigid fork 20 inch", "pcs"},
    {"HEADSET-118", "Headset 1-1/8 inch semi-integrated", "pcs"},
    {"STEM-60", "Stem 60 mm", "pcs"},
    {"HANDLEBAR-CITY", "Handlebar city swept back", "pcs"},
    {"HANDLEBAR-MTB", "Handlebar riser 780 mm", "pcs"},
    {"HANDLEBAR-KIDS", "Handlebar kids 520 mm", "pcs"},
    {"GRIPS-ERGO", "Grip pair ergonomic", "pcs"},
    {"GRIPS-KIDS", "Grip pair kids", "pcs"},
    {"SADDLE-COMFORT", "Saddle comfort gel", "pcs"},
    {"SADDLE-SPORT", "Saddle sport", "pcs"},
    {"SADDLE-KIDS", "Saddle kids", "pcs"},
    {"SEATPOST-272", "Seat post 27.2 mm", "pcs"},
    {"SEATPOST-DROP", "Dropper seat post 31.6 mm", "pcs"},
    {"CRANKSET-CITY", "Crankset 38T 170 mm", "pcs"},
    {"CRANKSET-MTB", "Crankset 32T 175 mm", "pcs"},
    {"CRANKSET-KIDS", "Crankset 28T 127 mm", "pcs"},
    {"BB-CART", "Bottom bracket cartridge BSA", "pcs"},
    {"PEDALS-PLATFORM", "Pedal pair platform", "pcs"},
    {"PEDALS-MTB", "Pedal pair flat MTB", "pcs"},
    {"CHAIN-7S", "Chain 7-speed 116 links", "pcs"},
    {"CHAIN-12S", "Chain 12-speed 126 links", "pcs"},
    {"CHAIN-1S", "Chain single speed 98 links", "pcs"},
    {"CASSETTE-7S", "Freewheel 7-speed 14-28T", "pcs"},
    {"CASSETTE-12S", "Cassette 12-speed 10-51T", "pcs"},
    {"GEARSET-7S", "Derailleur and shifter 7-speed", "pcs"},
    {"GEARSET-12S", "Derailleur and shifter 12-speed", "pcs"},
    {"BRAKE-V", "V-brake set front and rear", "pcs"},
    {"BRAKE-DISC", "Hydraulic disc brake set", "pcs"},
    {"CABLE-SET", "Brake and gear cable set", "pcs"},
    {"LIGHT-SET", "Dynamo light set", "pcs"},
    {"FENDER-SET-28", "Fender set 28 inch", "pcs"},
    {"KICKSTAND", "Kickstand adjustable", "pcs"},
    {"BELL", "Bell aluminium", "pcs"},
    {"BOX-BIKE", "Bike shipping carton", "pcs"},
};

// Bikes take one of each component, and the wheelsets and frames below them hold the real
// quantities. A 28 inch wheelset, for example, takes 2 rims and 72 spokes and nipples, which is
// two wheels of 36 holes each; the 29 and 20 inch sets take 64 and 56. HEADSET-118, STEM-60,
// BB-CART, CABLE-SET, BELL and BOX-BIKE go into all three bikes. FRAME-MTB takes no brazing rod.
const TLineRow Lines[] = {
    {"BIKE-CITY", "FRAME-CITY", 1},
    {"BIKE-CITY", "WHEELSET-28", 1},
    {"BIKE-CITY", "FORK-STEEL-28", 1},
    {"BIKE-CITY", "HEADSET-118", 1},
    {"BIKE-CITY", "STEM-60", 1},
    {"BIKE-CITY", "HANDLEBAR-CITY", 1},
    {"BIKE-CITY", "GRIPS-ERGO", 1},
    {"BIKE-CITY", "SADDLE-COMFORT", 1},
    {"BIKE-CITY", "SEATPOST-272", 1},
    {"BIKE-CITY", "CRANKSET-CITY", 1},
    {"BIKE-CITY", "BB-CART", 1},
    {"BIKE-CITY", "PEDALS-PLATFORM", 1},
    {"BIKE-CITY", "CHAIN-7S", 1},
    {"BIKE-CITY", "CASSETTE-7S", 1},
    {"BIKE-CITY", "GEARSET-7S", 1},
    {"BIKE-CITY", "BRAKE-V", 1},
    {"BIKE-CITY", "CABLE-SET", 1},
    {"BIKE-CITY", "LIGHT-SET", 1},
    {"BIKE-CITY", "FENDER-SET-28", 1},
    {"BIKE-CITY", "KICKSTAND", 1},
    {"BIKE-CITY", "BELL", 1},
    {"BIKE-CITY", "BOX-BIKE", 1},

    {"BIKE-MTB", "FRAME-MTB", 1},
    {"BIKE-MTB", "WHEELSET-29", 1},
    {"BIKE-MTB", "FORK-SUSP-29", 1},
    {"BIKE-MTB", "HEADSET-118", 1},
    {"BIKE-MTB", "STEM-60", 1},
    {"BIKE-MTB", "HANDLEBAR-MTB", 1},
    {"BIKE-MTB", "GRIPS-ERGO", 1},
    {"BIKE-MTB", "SADDLE-SPORT", 1},
    {"BIKE-MTB", "SEATPOST-DROP", 1},
    {"BIKE-MTB", "CRANKSET-MTB", 1},
    {"BIKE-MTB", "BB-CART", 1},
    {"BIKE-MTB", "PEDALS-MTB", 1},
    {"BIKE-MTB", "CHAIN-12S", 1},
    {"BIKE-MTB", "CASSETTE-12S", 1},
    {"BIKE-MTB", "GEARSET-12S", 1},
    {"BIKE-MTB", "BRAKE-DISC", 1},
    {"BIKE-MTB", "CABLE-SET", 1},
    {"BIKE-MTB", "BELL", 1},
    {"BIKE-MTB", "BOX-BIKE", 1},

    {"BIKE-KIDS", "FRAME-KIDS", 1},
    {"BIKE-KIDS", "WHEELSET-20", 1},
    {"BIKE-KIDS", "FORK-KIDS-20", 1},
    {"BIKE-KIDS", "HEADSET-118", 1},
    {"BIKE-KIDS", "STEM-60", 1},
    {"BIKE-KIDS", "HANDLEBAR-KIDS", 1},
    {"BIKE-KIDS", "GRIPS-KIDS", 1},
    {"BIKE-KIDS", "SADDLE-KIDS", 1},
    {"BIKE-KIDS", "SEATPOST-272", 1},
    {"BIKE-KIDS", "CRANKSET-KIDS", 1},
    {"BIKE-KIDS", "BB-CART", 1},
    {"BIKE-KIDS", "PEDALS-PLATFORM", 1},
    {"BIKE-KIDS", "CHAIN-1S", 1},
    {"BIKE-KIDS", "BRAKE-V", 1},
    {"BIKE-KIDS", "CABLE-SET", 1},
    {"BIKE-KIDS", "KICKSTAND", 1},
    {"BIKE-KIDS", "BELL", 1},
    {"BIKE-KIDS", "BOX-BIKE", 1},

    {"WHEELSET-28", "RIM-622-19", 2},
    {"WHEELSET-28", "SPOKE-292", 72},
    {"WHEELSET-28", "NIPPLE-14", 72},
    {"WHEELSET-28", "HUB-SET-CITY", 1},
    {"WHEELSET-28", "TYRE-40-622", 2},
    {"WHEELSET-28", "TUBE-622", 2},
    {"WHEELSET-28", "RIMTAPE-622", 2},

    {"WHEELSET-29", "RIM-622-25", 2},
    {"WHEELSET-29", "SPOKE-292", 64},
    {"WHEELSET-29", "NIPPLE-14", 64},
    {"WHEELSET-29", "HUB-SET-MTB", 1},
    {"WHEELSET-29", "TYRE-57-622", 2},
    {"WHEELSET-29", "TUBE-622", 2},
    {"WHEELSET-29", "RIMTAPE-622", 2},

    {"WHEELSET-20", "RIM-406-19", 2},
    {"WHEELSET-20", "SPOKE-188", 56},
    {"WHEELSET-20", "NIPPLE-14", 56},
    {"WHEELSET-20", "HUB-SET-KIDS", 1},
    {"WHEELSET-20", "TYRE-47-406", 2},
    {"WHEELSET-20", "TUBE-406", 2},

    {"FRAME-CITY", "TUBING-STEEL", 3.2},
    {"FRAME-CITY", "DROPOUT-STEEL", 1},
    {"FRAME-CITY", "BB-SHELL", 1},
    {"FRAME-CITY", "HEAD-TUBE", 1},
    {"FRAME-CITY", "BRAZE-ROD", 0.06},
    {"FRAME-CITY", "PAINT-BLUE", 0.45},
    {"FRAME-CITY", "DECAL-SET", 1},

    {"FRAME-MTB", "TUBING-ALU", 3.4},
    {"FRAME-MTB", "DROPOUT-ALU", 1},
    {"FRAME-MTB", "BB-SHELL", 1},
    {"FRAME-MTB", "HEAD-TUBE", 1},
    {"FRAME-MTB", "PAINT-BLACK", 0.5},
    {"FRAME-MTB", "DECAL-SET", 1},

    {"FRAME-KIDS", "TUBING-STEEL", 2.1},
    {"FRAME-KIDS", "DROPOUT-STEEL", 1},
    {"FRAME-KIDS", "BB-SHELL", 1},
    {"FRAME-KIDS", "HEAD-TUBE", 1},
    {"FRAME-KIDS", "BRAZE-ROD", 0.04},
    {"FRAME-KIDS", "PAINT-BLUE", 0.3},
    {"FRAME-KIDS", "DECAL-SET", 1},
};

// Several rows of one material are different shelves or deliveries; the
// stock table has no location field, so they are simply summed. FRAME-MTB
// and BELL have no stock at all.
const TStockRow StockRows[] = {
    {"WHEELSET-28", 4},
    {"WHEELSET-29", 2},
    {"WHEELSET-20", 10},
    {"FRAME-CITY", 3},
    {"FRAME-KIDS", 8},
    {"RIM-622-19", 14},
    {"RIM-622-25", 12},
    {"RIM-406-19", 6},
    {"SPOKE-292", 600},
    {"SPOKE-188", 400},
    {"NIPPLE-14", 1000},
    {"HUB-SET-CITY", 10},
    {"HUB-SET-MTB", 2},
    {"HUB-SET-KIDS", 4},
    {"TYRE-40-622", 24},
    {"TYRE-57-622", 4},
    {"TYRE-47-406", 20},
    {"TUBE-622", 50},
    {"TUBE-406", 25},
    {"RIMTAPE-622", 40},
    {"TUBING-STEEL", 18},
    {"TUBING-ALU", 6.8},
    {"DROPOUT-STEEL", 20},
    {"DROPOUT-ALU", 10},
    {"BB-SHELL", 25},
    {"HEAD-TUBE", 15},
    {"BRAZE-ROD", 2.5},
    {"PAINT-BLUE", 2.5},
    {"PAINT-BLACK", 5},
    {"DECAL-SET", 50},
    {"FORK-STEEL-28", 10},
    {"FORK-SUSP-29", 6},
    {"FORK-KIDS-20", 10},
    {"HEADSET-118", 40},
    {"STEM-60", 20},
    {"HANDLEBAR-CITY", 20},
    {"HANDLEBAR-MTB", 8},
    {"HANDLEBAR-KIDS", 10},
    {"GRIPS-ERGO", 30},
    {"GRIPS-KIDS", 12},
    {"SADDLE-COMFORT", 12},
    {"SADDLE-SPORT", 10},
    {"SADDLE-KIDS", 10},
    {"SEATPOST-272", 30},
    {"SEATPOST-DROP", 6},
    {"CRANKSET-CITY", 20},
    {"CRANKSET-MTB", 6},
    {"CRANKSET-KIDS", 10},
    {"BB-CART", 24},
    {"PEDALS-PLATFORM", 40},
    {"PEDALS-MTB", 10},
    {"CHAIN-7S", 25},
    {"CHAIN-12S", 8},
    {"CHAIN-1S", 10},
    {"CASSETTE-7S", 20},
    {"CASSETTE-12S", 7},
    {"GEARSET-7S", 18},
    {"GEARSET-12S", 3},
    {"BRAKE-V", 30},
    {"BRAKE-DISC", 8},
    {"CABLE-SET", 50},
    {"LIGHT-SET", 8},
    {"FENDER-SET-28", 20},
    {"KICKSTAND", 30},
    {"BOX-BIKE", 40},
    // Second shelf and later deliveries.
    {"WHEELSET-28", 2},
    {"SPOKE-292", 300},
    {"NIPPLE-14", 500},
    {"TYRE-40-622", 6},
    {"TUBING-STEEL", 12},
    {"PAINT-BLUE", 2},
    {"STEM-60", 15},
};

// Product descriptions and units are left empty here and filled from the material map. City bikes
// are ordered twice, 12 + 4 = 16, against 6 city wheelsets (stock rows of 4 and 2) and 3 city
// frames, so both sub-assemblies run short. WO-24005 orders a sub-assembly directly, adding 5 to
// the 6 MTB bikes' need for 29 inch wheelsets against 2 in stock. The 8 kids bikes meet exactly 8
// kids frames in stock.
const TPlantOrder Orders[] = {
    {"SO-24001", "BIKE-CITY", "", "", 12, "Dealer spring order"},
    {"SO-24002", "BIKE-MTB", "", "", 6, "Bike club order"},
    {"SO-24003", "BIKE-KIDS", "", "", 8, "School cycling project"},
    {"SO-24004", "BIKE-CITY", "", "", 4, "Web shop"},
    {"WO-24005", "WHEELSET-29", "", "", 5, "Spare wheelsets for the service shop"},
};

// Judged by the record rules the tests check, the boolean is Discrete and the three numbers are
// minimum, maximum and multiple. A discrete rule has a multiple above zero, and a non-discrete
// rule only a minimum or maximum. TYRE-57-622 thus buys 10 to 100 tyres in steps of 10, which is 1
// to 10 whole cartons. PAINT-BLUE buys at least 5 kg in any amount.
const TPlantConstraint Constraints[] = {
    {"SPOKE-292", "", "", true, 0, 0, 100, "Box of 100 spokes"},
    {"NIPPLE-14", "", "", true, 0, 0, 250, "Box of 250 nipples"},
    {"TUBING-STEEL", "", "", true, 0, 0, 6, "Tubing comes in 6 m lengths"},
    {"TUBING-ALU", "", "", true, 0, 0, 6, "Tubing comes in 6 m lengths"},
    {"PAINT-BLUE", "", "", false, 5, 0, 0, "Smallest powder order is 5 kg"},
    {"TYRE-57-622", "", "", true, 10, 100, 10, "Tyres in cartons of 10"},
    {"BB-CART", "", "", true, 0, 0, 10, "Pack of 10"},
    {"BELL", "", "", true, 0, 0, 25, "Pack of 25"},
    {"FRAME-CITY", "", "", true, 0, 0, 5, "Frames are painted in batches of 5"},
};

// The description and units shared by every row that names a material.
struct TMaterialInfo {
    std::string Description;
    std::string Units;
};

}  // namespace

TPlant BicycleWorkshopPlant() {
    TPlant plant;
    // Keyed by code for products and parts alike; a code in both lists would keep the part's
    // entry, since parts are inserted second.
    std::unordered_map<std::string, TMaterialInfo> materials;
    for (const TProductRow& row : Products) {
        plant.Products.push_back({row.Code, row.Description, "pcs", 1, row.Level, ""});
        materials[row.Code] = {row.Description, "pcs"};
    }
    for (const TMaterialRow& row : Parts) {
        plant.PurchasedParts.push_back({row.Code, row.Description, row.Units});
        materials[row.Code] = {row.Description, row.Units};
    }
    // Returns a reference into materials, which no later step changes, so the reference stays
    // valid for the rest of the build.
    const auto info = [&](const std::string& code) -> const TMaterialInfo& {
        auto it = materials.find(code);
        if (it == materials.end()) throw EMervaneError("Unknown workshop material " + code);
        return it->second;
    };
    // Only the component is looked up; the product code is copied as it stands, so a bill line
    // under an unknown product is not caught here.
    for (const TLineRow& row : Lines) {
        const TMaterialInfo& component = info(row.Component);
        plant.BomLines.push_back(
            {row.Product, row.Component, component.Description, component.Units, row.Quantity, ""});
    }
    // Repeated materials stay separate rows here; WHEELSET-28, for example, gets one row of 4 and
    // one of 2.
    for (const TStockRow& row : StockRows) {
        const TMaterialInfo& material = info(row.Material);
        plant.Stocks.push_back({row.Material, material.Description, material.Units, row.Stock});
    }
    // Each order is copied out of the const table so its empty description and units can be filled
    // before it is moved into the plant.
    for (TPlantOrder order : Orders) {
        order.ProductDescription = info(order.Product).Description;
        order.ProductUnits = info(order.Product).Units;
        plant.Orders.push_back(std::move(order));
    }
    // The same holds for the rules. Their material may be a product, as with FRAME-CITY's batches
    // of 5.
    for (TPlantConstraint rule : Constraints) {
        rule.MaterialDescription = info(rule.Material).Description;
        rule.MaterialUnits = info(rule.Material).Units;
        plant.Constraints.push_back(std::move(rule));
    }
    return plant;
}
