/*
 * Builds a synthetic plant from a seed: purchased parts, products on three levels, bills of
 * materials, orders, stock and lot-size constraints. GeneratePlant runs these steps in a fixed
 * order over a shared TBuildState, whose product levels and part categories let later steps choose
 * components, order targets and usage quantities. Bills only point from a level to a
 * higher-numbered one, which keeps the plant acyclic. Products and bill lines are stored parents
 * first, which GrossRequirements relies on to size stock in a single pass. All draws come from one
 * random generator, so reordering a step changes everything drawn after it.
 */
#include "PlantGenerator.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

#include "PlantRandom.h"
#include "platform/Error.h"

namespace {

// Formats like printf into a fixed 128-byte buffer; vsnprintf cuts longer text and still
// terminates it. The format attribute lets the compiler check the arguments against the format
// string.
__attribute__((format(printf, 1, 2))) std::string Text(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Rounds to the nearest multiple of step: RoundTo(2.3456, 0.001) gives 2.346, up to floating-point
// error.
double RoundTo(double value, double step) { return std::round(value / step) * step; }

bool CountedInPieces(const std::string& units) { return units == "pcs" || units == "set"; }

// ---- purchased parts ---------------------------------------------------

std::string DescribeFastener(TPlantRandom& random) {
    // Each Describe function picks a text template and fills it with drawn sizes; values that
    // repeat in a Pick list are drawn more often.
    const int size = random.Pick(std::vector<int>{4, 5, 6, 8, 10, 12, 16});
    const int length = random.Pick(std::vector<int>{10, 12, 16, 20, 25, 30, 40, 50, 60, 80});
    switch (random.Between(0, 5)) {
        case 0:
            return Text("Hex bolt M%dx%d 8.8 zinc plated", size, length);
        case 1:
            return Text("Hex nut M%d class 8 zinc plated", size);
        case 2:
            return Text("Washer M%d DIN 125", size);
        case 3:
            return Text("Socket head screw M%dx%d A2", size, length);
        case 4:
            // The rivet length comes from the drawn bolt length, so a length of 30 gives 19.
            return Text("Blind rivet %dx%d aluminium", random.Between(3, 5), length / 2 + 4);
        default:
            return Text("Spring pin %dx%d", random.Between(3, 6), length);
    }
}

std::string DescribeBearingOrSeal(TPlantRandom& random) {
    switch (random.Between(0, 3)) {
        case 0:
            // %02d pads the number, so a draw of 5 gives 6205.
            return Text("Ball bearing 62%02d 2RS", random.Between(0, 12));
        case 1:
            return Text("Needle bearing NK%d-20", 5 * random.Between(3, 8));
        case 2:
            return Text("O-ring %dx%d NBR", 5 * random.Between(2, 16), random.Between(2, 4));
        default:
            return Text("Shaft seal %dx%dx7", 5 * random.Between(4, 10), 5 * random.Between(7, 14));
    }
}

std::string DescribeElectrical(TPlantRandom& random) {
    switch (random.Between(0, 5)) {
        case 0:
            return Text("Relay %dV %d pole", random.Pick(std::vector<int>{12, 24, 230}),
                        random.Between(1, 4));
        case 1:
            return Text("Contactor %d A", random.Pick(std::vector<int>{9, 12, 18, 25, 32}));
        case 2:
            return Text("Temperature sensor PT100 %d mm", 50 * random.Between(1, 4));
        case 3:
            return Text("Circuit board CB-%03d", random.Between(100, 999));
        case 4:
            return Text("Terminal block %s mm2",
                        random.Pick(std::vector<std::string>{"2.5", "4", "6"}).c_str());
        default:
            return Text("Fuse %d A slow", random.Pick(std::vector<int>{2, 4, 6, 10, 16}));
    }
}

std::string DescribeDrivePart(TPlantRandom& random) {
    switch (random.Between(0, 3)) {
        case 0:
            return Text(
                "Gear motor %s kW",
                random.Pick(std::vector<std::string>{"0.37", "0.55", "0.75", "1.1", "1.5", "2.2"})
                    .c_str());
        case 1:
            return Text("Spur gear module %d z%d", random.Between(1, 3), random.Between(18, 60));
        case 2:
            return Text("V-belt SPZ %d", 50 * random.Between(16, 40));
        default:
            return Text("Jaw coupling size %d", random.Pick(std::vector<int>{19, 24, 28, 38}));
    }
}

std::string DescribeRawMaterial(TPlantRandom& random) {
    switch (random.Between(0, 4)) {
        case 0:
            return Text("Steel bar S235 diameter %d mm", 5 * random.Between(4, 16));
        case 1:
            return Text("Steel sheet S235 %s mm",
                        random.Pick(std::vector<std::string>{"1", "1.5", "2", "3", "4"}).c_str());
        case 2:
            return Text("Aluminium sheet AlMg3 %d mm", random.Between(1, 4));
        case 3:
            return Text(
                "Plastic granulate %s",
                random.Pick(std::vector<std::string>{"PP", "PA6", "PE-HD", "ABS", "POM"}).c_str());
        default:
            return Text("Welding wire G3Si1 %s mm",
                        random.Pick(std::vector<std::string>{"0.8", "1.0", "1.2"}).c_str());
    }
}

std::string DescribeProfile(TPlantRandom& random) {
    switch (random.Between(0, 3)) {
        case 0:
            return Text("Steel tube %dx%d mm", 5 * random.Between(4, 12), random.Between(1, 3));
        case 1:
            return Text("Square tube %dx%dx2 mm", 10 * random.Between(2, 6),
                        10 * random.Between(2, 6));
        case 2:
            return Text("Power cable %dx%s mm2", random.Between(3, 5),
                        random.Pick(std::vector<std::string>{"1.5", "2.5", "4"}).c_str());
        default:
            return Text("Hydraulic hose DN%d", random.Pick(std::vector<int>{6, 8, 10, 12, 16}));
    }
}

std::string DescribeLiquid(TPlantRandom& random) {
    switch (random.Between(0, 3)) {
        case 0:
            return Text("Paint RAL %d",
                        random.Pick(std::vector<int>{1015, 3000, 5010, 6011, 7035, 9005}));
        case 1:
            return Text("Hydraulic oil HLP %d", random.Pick(std::vector<int>{32, 46, 68}));
        case 2:
            return Text("Primer grey batch %d", random.Between(1, 9));
        default:
            return Text("Thread locker medium strength %d ml", 10 * random.Between(1, 5));
    }
}

std::string DescribePackaging(TPlantRandom& random) {
    switch (random.Between(0, 3)) {
        case 0:
            return Text("Carton box %dx%d", 100 * random.Between(3, 8), 100 * random.Between(2, 6));
        case 1:
            return "Pallet EUR 1200x800";
        case 2:
            return Text("Rating plate set %d", random.Between(1, 20));
        default:
            return Text(
                "Operating manual %s",
                random.Pick(std::vector<std::string>{"EN", "DE", "FR", "ES", "IT"}).c_str());
    }
}

std::string DescribeBoughtPart(TPlantRandom& random) {
    switch (random.Between(0, 4)) {
        case 0:
            return Text("Cover plate %dx%d", 50 * random.Between(2, 10), 50 * random.Between(2, 8));
        case 1:
            return Text("Bracket %s-shape %d mm",
                        random.Pick(std::vector<std::string>{"L", "Z", "U"}).c_str(),
                        10 * random.Between(3, 20));
        case 2:
            return Text("Hinge %d mm stainless", 20 * random.Between(2, 5));
        case 3:
            return Text("Casting housing GG25 type %d", random.Between(1, 40));
        default:
            return Text("Machined flange DN%d", 25 * random.Between(1, 8));
    }
}

// A category fixes the units, draw weight, description generator and per-unit usage quantities of
// its purchased parts. Repeated usage values bias the pick toward them.
struct TPartCategory {
    const char* Units;
    int Weight;  // relative frequency among purchased parts
    std::string (*Describe)(TPlantRandom&);
    std::vector<double> Usage;  // quantity per unit of the parent
};

const std::vector<TPartCategory>& PartCategories() {
    // AddPurchasedParts selects entries by position (0 fasteners, 6 liquids, 7 packaging), so
    // inserting or reordering entries changes which parts it creates.
    static const std::vector<TPartCategory> categories = {
        {"pcs", 20, DescribeFastener, {2, 4, 4, 6, 8, 8, 12, 16, 24}},
        {"pcs", 12, DescribeBearingOrSeal, {1, 1, 2, 2, 4}},
        {"pcs", 15, DescribeElectrical, {1, 1, 1, 2, 3, 4, 6}},
        {"pcs", 8, DescribeDrivePart, {1, 1, 1, 2}},
        {"kg", 10, DescribeRawMaterial, {0.15, 0.25, 0.4, 0.5, 0.8, 1.2, 2.5, 4}},
        {"m", 10, DescribeProfile, {0.3, 0.5, 0.75, 1.2, 1.5, 2.4, 3}},
        {"l", 5, DescribeLiquid, {0.05, 0.1, 0.2, 0.25, 0.5, 1}},
        {"pcs", 5, DescribePackaging, {1}},
        {"pcs", 15, DescribeBoughtPart, {1, 1, 2, 2, 4}},
    };
    return categories;
}

size_t PickCategory(TPlantRandom& random) {
    const auto& categories = PartCategories();
    int total = 0;
    for (const TPartCategory& category : categories) total += category.Weight;
    // This is a weighted pick, and the weights total 100. A roll of 37 passes fasteners (20),
    // leaving 17, then passes bearings (12), leaving 5, and stops at electrical, index 2. The
    // final return is reached only if the roll is not below the total.
    int roll = random.Between(0, total - 1);
    for (size_t i = 0; i < categories.size(); ++i) {
        if (roll < categories[i].Weight) return i;
        roll -= categories[i].Weight;
    }
    return 0;
}

// ---- products ------------------------------------------------------------

struct TFamily {
    const char* Name;
    const char* Series;
};

const std::vector<TFamily>& FinishedGoodFamilies() {
    static const std::vector<TFamily> families = {
        {"Centrifugal pump", "CP"}, {"Gear pump", "GP"},       {"Fan unit", "FU"},
        {"Screw compressor", "SC"}, {"Agitator mixer", "AM"},  {"Belt conveyor module", "BC"},
        {"Lifting table", "LT"},    {"Control cabinet", "CC"}, {"Hydraulic power unit", "HP"},
        {"Valve station", "VS"},    {"Filter unit", "FI"},     {"Dosing station", "DS"},
    };
    return families;
}

const std::vector<std::string>& AssemblyNames() {
    static const std::vector<std::string> names = {
        "Motor assembly",    "Pump housing assembly",  "Impeller assembly",
        "Base frame welded", "Control board assembly", "Drive unit",
        "Cover assembly",    "Cable harness",          "Shaft assembly",
        "Valve block",       "Tank assembly",          "Door assembly"};
    return names;
}

const std::vector<std::string>& SubAssemblyNames() {
    static const std::vector<std::string> names = {
        "Rotor subassembly", "Bracket welded", "Terminal set",        "Gear set",  "Seal kit",
        "Bearing block",     "Sensor kit",     "Flange preassembled", "Hinge set", "Wiring loom"};
    return names;
}

// A shuffled cycle through 0..count-1: every item is drawn once before any is
// drawn again, so every sub-assembly and part ends up in some bill.
class TDeck {
  public:
    // Draw hands out each index once per pass and reshuffles when a pass is used up, so over many
    // draws every index is used about equally often.
    TDeck(int count, TPlantRandom& random) : random_(random) {
        for (int i = 0; i < count; ++i) items_.push_back(i);
        random_.Shuffle(items_);
    }
    bool Empty() const { return items_.empty(); }
    int Draw() {
        if (next_ == items_.size()) {
            random_.Shuffle(items_);
            next_ = 0;
        }
        return items_[next_++];
    }

  private:
    TPlantRandom& random_;
    std::vector<int> items_;
    size_t next_ = 0;
};

struct TBuildState {
    TPlant& Plant;
    TPlantRandom& Random;
    std::vector<size_t> PartCategory;  // category of each purchased part
    // Levels[0] holds finished goods, [1] SA assemblies and [2] SB sub-assemblies, each as indexes
    // into Plant.Products.
    std::vector<int> Levels[3];        // product indexes per level
    // Set by AddPurchasedParts; AddBills draws a quarter of its part picks from indexes below this
    // count.
    int CommonParts = 0;               // the first parts, shared by many bills
};

void AddPurchasedParts(TBuildState& state, int count) {
    // There are at least 6 common parts, otherwise one in 25, so 1000 parts give 40. Among them, i
    // % 5 == 4 gives a liquid, then i % 7 == 6 gives packaging, and the rest are fasteners: i = 4
    // and 9 get category 6, i = 6 and 13 get category 7.
    state.CommonParts = std::max(6, count / 25);
    for (int i = 0; i < count; ++i) {
        size_t category;
        if (i < state.CommonParts) {
            category = (i % 5 == 4) ? 6 : (i % 7 == 6) ? 7 : 0;  // fasteners, paint, packaging
        } else {
            category = PickCategory(state.Random);
        }
        const TPartCategory& kind = PartCategories()[category];
        state.Plant.PurchasedParts.push_back(
            {Text("P-%06d", i + 1), kind.Describe(state.Random), kind.Units});
        state.PartCategory.push_back(category);
    }
}

void AddProducts(TBuildState& state, const TPlantSize& size) {
    // Splits the products into a quarter finished goods, 30 percent SB sub-assemblies and the rest
    // SA assemblies, so 100 products give 25, 30 and 45. They are pushed in level order, so every
    // parent comes before its components in plant.Products.
    const int finished = std::max(2, size.Products / 4);
    const int lower = std::max(1, size.Products * 3 / 10);
    const int upper = size.Products - finished - lower;
    TPlantRandom& random = state.Random;
    for (int i = 0; i < size.Products; ++i) {
        TPlantProduct product;
        if (i < finished) {
            const TFamily& family = random.Pick(FinishedGoodFamilies());
            product.Code = Text("FG-%05d", i + 1);
            product.Description =
                Text("%s %s-%d", family.Name, family.Series, random.Between(100, 999));
            product.Units = random.Chance(0.15) ? "set" : "pcs";
            // Bill lines and orders are scaled by BaseQuantity, and the repeated values in the
            // pick lists favour 1.
            product.BaseQuantity = random.Chance(0.9) ? 1 : 10;
            product.Level = 0;
        } else if (i < finished + upper) {
            product.Code = Text("SA-%05d", i - finished + 1);
            product.Description =
                Text("%s %04d", random.Pick(AssemblyNames()).c_str(), i - finished + 1);
            product.Units = "pcs";
            product.BaseQuantity =
                random.Pick(std::vector<double>{1, 1, 1, 1, 1, 1, 10, 10, 10, 50});
            product.Level = 1;
        } else {
            product.Code = Text("SB-%05d", i - finished - upper + 1);
            product.Description =
                Text("%s %04d", random.Pick(SubAssemblyNames()).c_str(), i - finished - upper + 1);
            product.Units = "pcs";
            product.BaseQuantity = random.Pick(std::vector<double>{1, 1, 10, 10, 100});
            product.Level = 2;
        }
        if (random.Chance(0.05)) product.Comment = "Engineering change pending";
        // Stores the index the product will have in Products, since it is pushed right after.
        state.Levels[product.Level].push_back(i);
        state.Plant.Products.push_back(std::move(product));
    }
}

// Appends one line unless the component is already in this bill.
bool AddLine(TBuildState& state, std::vector<std::string>& billComponents,
             const TPlantProduct& parent, const std::string& code, const std::string& description,
             const std::string& units, double quantity) {
    // The linear search keeps at most one line per component in each bill; a rejected duplicate
    // returns false and adds nothing.
    for (const std::string& existing : billComponents) {
        if (existing == code) return false;
    }
    billComponents.push_back(code);
    state.Plant.BomLines.push_back(
        {parent.Code, code, description, units, RoundTo(quantity, 0.001), ""});
    return true;
}

void AddBills(TBuildState& state) {
    TPlantRandom& random = state.Random;
    TPlant& plant = state.Plant;
    // One deck per pool spreads assemblies, sub-assemblies and parts over all bills before any of
    // them repeats.
    TDeck upperDeck(static_cast<int>(state.Levels[1].size()), random);
    TDeck lowerDeck(static_cast<int>(state.Levels[2].size()), random);
    TDeck partDeck(static_cast<int>(plant.PurchasedParts.size()), random);
    // Caps a bill at 20 lines and at half the parts plus two, so 30 parts give 17. Each bill then
    // aims for between 5 and that many lines, assembly lines included.
    const int maxLines = std::min(20, static_cast<int>(plant.PurchasedParts.size()) / 2 + 2);
    const std::vector<double> assemblyUsage = {1, 1, 1, 1, 2, 2, 4};

    // Lines are appended bill by bill in product order, so each parent's lines are contiguous in
    // plant.BomLines and follow plant.Products order; GrossRequirements depends on this.
    for (const TPlantProduct& product : plant.Products) {
        const int lines = random.Between(5, maxLines);
        int assemblies = 0;
        if (product.Level == 0 && !(upperDeck.Empty() && lowerDeck.Empty())) {
            assemblies = random.Between(1, 4);
        }
        if (product.Level == 1 && !lowerDeck.Empty() && random.Chance(0.7)) {
            assemblies = random.Between(1, 3);
        }
        std::vector<std::string> components;
        for (int i = 0; i < assemblies; ++i) {
            // SA parents always take SB components. Finished goods take SB components when no SA
            // exists, and otherwise with a 20 percent chance if any SB exists.
            const bool fromLower = product.Level == 1 || upperDeck.Empty() ||
                                   (!lowerDeck.Empty() && random.Chance(0.2));
            const int index =
                fromLower ? state.Levels[2][lowerDeck.Draw()] : state.Levels[1][upperDeck.Draw()];
            const TPlantProduct& component = plant.Products[index];
            AddLine(state, components, product, component.Code, component.Description,
                    component.Units, product.BaseQuantity * random.Pick(assemblyUsage));
        }
        // Duplicates rejected by AddLine do not grow the bill, so the cap of 100 attempts ends the
        // loop when draws keep repeating components, leaving a shorter bill.
        for (int attempts = 0; static_cast<int>(components.size()) < lines && attempts < 100;
             ++attempts) {
            const int index =
                random.Chance(0.25) ? random.Between(0, state.CommonParts - 1) : partDeck.Draw();
            const TPlantPart& part = plant.PurchasedParts[index];
            const TPartCategory& category = PartCategories()[state.PartCategory[index]];
            AddLine(state, components, product, part.Code, part.Description, part.Units,
                    product.BaseQuantity * random.Pick(category.Usage));
        }
    }
}

void AddOrders(TBuildState& state, int count) {
    TPlantRandom& random = state.Random;
    TPlant& plant = state.Plant;
    const std::vector<double> finishedLots = {1, 2, 3, 5, 5, 10, 10, 15, 20, 25, 50};
    const std::vector<double> assemblyLots = {2, 5, 10, 20};
    const std::vector<std::string> notes = {"Customer order", "Framework contract call-off",
                                            "Rush order", "Stock replenishment",
                                            "Trade fair demo unit"};
    for (int i = 0; i < count; ++i) {
        // Eight in ten orders target finished goods. The rest go to SA assemblies, or to SB
        // sub-assemblies with a 30 percent chance when any exist.
        const bool forAssembly = random.Chance(0.2);
        int index;
        if (!forAssembly) {
            index = state.Levels[0][random.Skewed(static_cast<int>(state.Levels[0].size()))];
        } else {
            const auto& level =
                (state.Levels[2].empty() || random.Chance(0.7)) ? state.Levels[1] : state.Levels[2];
            index = level[random.Skewed(static_cast<int>(level.size()))];
        }
        const TPlantProduct& product = plant.Products[index];
        TPlantOrder order;
        order.Order = Text("ORD-%06d", i + 1);
        order.Product = product.Code;
        order.ProductDescription = product.Description;
        order.ProductUnits = product.Units;
        order.TargetQuantity =
            product.BaseQuantity * random.Pick(forAssembly ? assemblyLots : finishedLots);
        if (forAssembly) {
            order.Comment = "Spare parts for service";
        } else if (random.Chance(0.2)) {
            order.Comment = random.Pick(notes);
        }
        plant.Orders.push_back(std::move(order));
    }
}

// Gross requirement of every material for the orders, before stock: products
// come before their components, so one pass in product order suffices.
std::unordered_map<std::string, double> GrossRequirements(const TPlant& plant) {
    std::unordered_map<std::string, double> need;
    for (const TPlantOrder& order : plant.Orders) need[order.Product] += order.TargetQuantity;
    // line is a cursor into plant.BomLines that advances in step with the products. It relies on
    // bill lines being contiguous per parent and in product order, and on parents preceding their
    // components, so a product's need is complete before its lines are read. Example: 30 ordered
    // of a product with base 10 and a line of 20 add 30 * 20 / 10 = 60.
    size_t line = 0;
    for (const TPlantProduct& product : plant.Products) {
        const double planned = need[product.Code];
        for (; line < plant.BomLines.size() && plant.BomLines[line].Product == product.Code;
             ++line) {
            const TPlantBomLine& bomLine = plant.BomLines[line];
            need[bomLine.Component] +=
                planned * bomLine.ComponentBaseQuantity / product.BaseQuantity;
        }
    }
    return need;
}

void AddStockRows(TBuildState& state, const std::string& code, const std::string& description,
                  const std::string& units, double total, std::vector<TPlantStock>& later) {
    TPlantRandom& random = state.Random;
    const double roll = random.Unit();
    // Writes one row 83 percent of the time, two rows 14 percent and three rows 3 percent.
    const int rows = roll < 0.83 ? 1 : roll < 0.97 ? 2 : 3;
    // Pieces and sets get whole amounts, and other units get one decimal.
    const double step = CountedInPieces(units) ? 1 : 0.1;
    double left = RoundTo(total, step);
    for (int row = 0; row < rows; ++row) {
        double amount = left;
        // Every row but the last takes 40 to 80 percent of what is left, and the last row takes
        // the remainder, so the rows add up to the rounded total. For example, 100 over two rows
        // with a unit draw of 0.5 gives 60 and 40.
        if (row + 1 < rows) amount = RoundTo(left * (0.4 + 0.4 * random.Unit()), step);
        left = RoundTo(left - amount, step);
        TPlantStock stock{code, description, units, amount};
        // Further rows of a material (another shelf, a later receipt) come
        // at the end of the list, apart from the first.
        if (row == 0) {
            state.Plant.Stocks.push_back(std::move(stock));
        } else {
            later.push_back(std::move(stock));
        }
    }
}

void AddStocks(TBuildState& state) {
    TPlantRandom& random = state.Random;
    const auto need = GrossRequirements(state.Plant);
    // Stock ranges from none to three times the gross need, and the repeated 1 favours exact
    // cover. A cover of 0 still writes rows of zero.
    const std::vector<double> cover = {0, 0.25, 0.5, 0.75, 0.9, 1, 1, 1.25, 1.5, 2, 3};
    std::vector<TPlantStock> later;
    const auto stockFor = [&](const std::string& code, const std::string& description,
                              const std::string& units, double withoutStock, double lot) {
        // withoutStock is the chance that the material gets no stock rows at all.
        if (random.Chance(withoutStock)) return;
        const auto it = need.find(code);
        const double required = it == need.end() ? 0 : it->second;
        // Materials with no gross need get 1 to 20 lots instead, where a lot is the product's
        // BaseQuantity, 10 for piece parts or 5 for other units.
        const double total =
            required > 0 ? required * random.Pick(cover) : lot * random.Between(1, 20);
        AddStockRows(state, code, description, units, total, later);
    };
    for (const TPlantProduct& product : state.Plant.Products) {
        stockFor(product.Code, product.Description, product.Units, product.Level == 0 ? 0.45 : 0.3,
                 product.BaseQuantity);
    }
    for (const TPlantPart& part : state.Plant.PurchasedParts) {
        stockFor(part.Code, part.Description, part.Units, 0.08,
                 CountedInPieces(part.Units) ? 10 : 5);
    }
    // The extra rows collected in later go after every first row.
    for (TPlantStock& stock : later) state.Plant.Stocks.push_back(std::move(stock));
}

TPlantConstraint PartConstraint(TPlantRandom& random, const TPlantPart& part) {
    // A rule starts as non-discrete with all quantities 0, and each branch sets only the fields
    // its rule needs.
    TPlantConstraint rule{part.Code, part.Description, part.Units, false, 0, 0, 0, ""};
    // Piece parts get one of three pack rules, and their minimum and maximum are whole multiples
    // of the pack size.
    if (part.Units == "pcs") {
        rule.Discrete = true;
        switch (random.Between(0, 2)) {
            case 0:
                rule.MultipleQuantity = random.Pick(std::vector<double>{10, 25, 50, 100, 250});
                rule.Comment = "Supplier pack size";
                break;
            case 1:
                rule.MultipleQuantity = random.Pick(std::vector<double>{5, 10, 20});
                rule.MinQuantity =
                    rule.MultipleQuantity * random.Pick(std::vector<double>{2, 5, 10});
                rule.Comment = "Minimum order in whole packs";
                break;
            default:
                rule.MultipleQuantity = random.Pick(std::vector<double>{10, 20, 50});
                rule.MinQuantity = rule.MultipleQuantity * random.Pick(std::vector<double>{1, 2});
                rule.MaxQuantity =
                    rule.MultipleQuantity * random.Pick(std::vector<double>{50, 100, 200});
                rule.Comment = "Pack size with order limits";
                break;
        }
    } else if (part.Units == "m" && random.Chance(0.5)) {
        rule.Discrete = true;
        rule.MultipleQuantity = random.Pick(std::vector<double>{3, 6, 12});
        rule.Comment = "Bar or coil length";
    } else if (random.Chance(0.5)) {
        rule.MinQuantity = random.Pick(std::vector<double>{5, 10, 25, 50});
        rule.Comment = "Minimum order quantity";
    } else {
        rule.MinQuantity = random.Pick(std::vector<double>{5, 10});
        rule.MaxQuantity = random.Pick(std::vector<double>{500, 1000, 2000});
        rule.Comment = "Order limits of the supplier";
    }
    return rule;
}

TPlantConstraint ProductConstraint(TPlantRandom& random, const TPlantProduct& product) {
    TPlantConstraint rule{product.Code, product.Description, product.Units, false, 0, 0, 0, ""};
    const double base = product.BaseQuantity;
    // Only finished goods can draw kind 2, the maximum-lot rule; other products get a batch
    // multiple or a minimum lot. All quantities are multiples of BaseQuantity, and a minimum of 0
    // can be drawn.
    const int kind = random.Between(0, product.Level == 0 ? 2 : 1);
    if (kind == 0) {
        rule.Discrete = true;
        rule.MultipleQuantity = base * random.Pick(std::vector<double>{5, 10});
        rule.Comment = "Production batch size";
    } else if (kind == 1) {
        rule.MinQuantity = base * random.Pick(std::vector<double>{5, 10});
        rule.Comment = "Minimum production lot";
    } else {
        rule.MinQuantity = base * random.Pick(std::vector<double>{0, 5});
        rule.MaxQuantity = base * random.Pick(std::vector<double>{100, 200});
        rule.Comment = "Maximum production lot";
    }
    return rule;
}

void AddConstraints(TBuildState& state) {
    TPlantRandom& random = state.Random;
    for (const TPlantProduct& product : state.Plant.Products) {
        // About 5 percent of products and then 8 percent of parts get a rule.
        if (random.Chance(0.05))
            state.Plant.Constraints.push_back(ProductConstraint(random, product));
    }
    for (const TPlantPart& part : state.Plant.PurchasedParts) {
        if (random.Chance(0.08)) state.Plant.Constraints.push_back(PartConstraint(random, part));
    }
}

}  // namespace

TPlantSize PlantSizeForProducts(int products) {
    TPlantSize size;
    // The floors keep every level populated and leave enough parts for the bills. 100 products
    // give 150 parts and 50 orders, while any value up to 12 gives 12 products, 30 parts and 6
    // orders.
    size.Products = std::max(12, products);
    size.PurchasedParts = std::max(30, size.Products * 3 / 2);
    size.Orders = std::max(5, size.Products / 2);
    return size;
}

TPlantSize PlantSizeNamed(std::string_view name) {
    if (name == "tiny") return PlantSizeForProducts(12);
    if (name == "small") return PlantSizeForProducts(100);
    if (name == "medium") return PlantSizeForProducts(2000);
    if (name == "large") return PlantSizeForProducts(20000);
    throw EMervaneError("Unknown plant size \"" + std::string(name) +
                        "\" (use tiny, small, medium or large)");
}

TPlant GeneratePlant(const TPlantSize& size, uint64_t seed) {
    TPlant plant;
    TPlantRandom random(seed);
    // Steps run in dependency order: bills need the parts, their categories and the product
    // levels, and stock needs the bills and orders to work out the gross need.
    TBuildState state{plant, random, {}, {}, 0};
    AddPurchasedParts(state, size.PurchasedParts);
    AddProducts(state, size);
    AddBills(state);
    AddOrders(state, size.Orders);
    AddStocks(state);
    AddConstraints(state);
    return plant;
}
