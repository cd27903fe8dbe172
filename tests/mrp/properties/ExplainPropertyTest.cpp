// Properties of the explanations on generated plants (bench/generator): a
// full calculation with the default switches on each plant, then
// - for every purchase-list line, the shortages of the orders in its chain
//   add up to its shortage total, every product reached upwards is planned
//   at least in its shortage (what the explosion guarantees), and the
//   purchase steps arrive at what the list holds;
// - on the same plants with every part stocked, for every product the
//   multi-level buildable quantity is at least the whole part of the
//   one-level figure, worked out here from the plant's own tables (up to
//   that many, no sub-assembly needs building), and the reported use of
//   every material is consistent with its stock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "cli/CliSession.h"
#include "mrp/BuildableQuantity.h"
#include "mrp/MRPPreparation.h"
#include "mrp/MultipleMRP.h"
#include "mrp/ShortageChain.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/Logs.h"
#include "platform/ScriptedDialogs.h"

namespace {

namespace fs = std::filesystem;

class TQuietLogSink : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string&) override {}
    void ClearLog(TLogKind) override {}
};

bool SameQuantity(double left, double right) {
    return std::fabs(left - right) <= 1e-9 * std::max({1.0, std::fabs(left), std::fabs(right)});
}

// The one-level figure of the single-product calculation: the scarcest
// direct component's stock over its requirement per unit of the product.
double OneLevelQuantity(const TPlant& plant, const TPlantProduct& product) {
    std::map<std::string, double> stock;
    for (const TPlantStock& row : plant.Stocks) stock[row.Material] += row.Stock;
    double smallest = std::numeric_limits<double>::infinity();
    for (const TPlantBomLine& line : plant.BomLines) {
        if (line.Product != product.Code || line.ComponentBaseQuantity <= 0) continue;
        smallest = std::min(
            smallest, stock[line.Component] * product.BaseQuantity / line.ComponentBaseQuantity);
    }
    return smallest;
}

class ExplainPropertyTest : public ::testing::TestWithParam<std::pair<int, uint64_t>> {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("mervane-explain-property-" + std::to_string(::getpid()) + "-" +
                   std::to_string(GetParam().first) + "-" + std::to_string(GetParam().second));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_P(ExplainPropertyTest, ChainsOfThePurchaseListAddUp) {
    const TPlant plant = GeneratePlant(PlantSizeForProducts(GetParam().first), GetParam().second);
    WritePlantTables(plant, folder_.string());
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope(dialogs);
    TQuietLogSink sink;
    TLogSinkScope logScope(sink);
    TCliContext context;
    context.DataFolder = folder_.string();
    TCliSession session(context);
    AppendAllOrdersToCalculation();
    ASSERT_TRUE(DoFullMRPCalculation());
    TDataModuleMervaneDatabase& module = session.Module();

    const TMRPResults results = ReadMRPResults(module);
    ASSERT_FALSE(results.Purchases.empty()) << "the plant should leave something to buy";
    std::unordered_set<std::string> products;
    for (const TPlantProduct& product : plant.Products) products.insert(product.Code);
    const TQuantityConstraintTable constraints(module.QuantityConstraints);
    for (const TResultPurchase& item : results.Purchases) {
        SCOPED_TRACE(item.Component);
        const TShortageChain chain =
            ExplainShortage(results, products, constraints, item.Component);
        double sum = 0;
        for (const TChainRequirement& requirement : chain.Shortage.Requirements) {
            sum += requirement.Shortage;
        }
        EXPECT_TRUE(SameQuantity(sum, item.ShortageTotal))
            << "shortages add up to " << sum << ", shortage total " << item.ShortageTotal;
        for (const TChainProduction& production : chain.Productions) {
            SCOPED_TRACE(production.Product);
            EXPECT_TRUE(production.Shortage.AddsUp);
            EXPECT_GE(production.PlannedTotal, production.Shortage.ShortageTotal * (1 - 1e-12));
        }
        ASSERT_FALSE(chain.PurchaseSteps.empty());
        EXPECT_EQ(chain.PurchaseSteps.back().Kind, TPurchaseStepKind::PurchaseQuantity)
            << chain.PurchaseSteps.back().Text;
        // The rule and consolidation steps explain the listed quantity: no
        // step says that they leave a difference.
        for (const TPurchaseStep& step : chain.PurchaseSteps) {
            EXPECT_NE(step.Kind, TPurchaseStepKind::Note) << step.Text;
        }
        EXPECT_FALSE(ShortageChainNodes(chain).empty());
    }

    EXPECT_TRUE(session.Close());
}

// The generated stock leaves some part of almost every product without
// stock (so nothing could be built); here every part without stock gets
// some, so the search has limits to find.
TBuildableInputs StockedInputs(const TPlant& plant) {
    TBuildableInputs inputs;
    for (const TPlantBomLine& line : plant.BomLines) {
        inputs.Lines.push_back(
            {line.Product, line.Component, line.ComponentBaseQuantity, line.ComponentUnits});
    }
    for (const TPlantProduct& product : plant.Products) {
        inputs.BaseQuantities[product.Code] = product.BaseQuantity;
        inputs.ProductUnits[product.Code] = product.Units;
    }
    for (const TPlantStock& row : plant.Stocks) inputs.Stock[row.Material] += row.Stock;
    // Little stock of sub-assemblies, so that they have to be built.
    for (const TPlantProduct& product : plant.Products) {
        const auto found = inputs.Stock.find(product.Code);
        if (found != inputs.Stock.end()) found->second = std::min(found->second, 2.0);
    }
    for (size_t index = 0; index < plant.PurchasedParts.size(); ++index) {
        double& stock = inputs.Stock[plant.PurchasedParts[index].Code];
        if (stock <= 0) stock = 40.0 + 37.0 * static_cast<double>(index % 11);
    }
    return inputs;
}

TEST_P(ExplainPropertyTest, BuildableQuantitiesAreConsistent) {
    TPlant plant = GeneratePlant(PlantSizeForProducts(GetParam().first), GetParam().second);
    const TBuildableInputs inputs = StockedInputs(plant);
    std::map<std::string, double> stock(inputs.Stock.begin(), inputs.Stock.end());
    plant.Stocks.clear();
    for (const auto& [material, quantity] : stock)
        plant.Stocks.push_back({material, "", "", quantity});
    int builtSomewhere = 0;
    for (const TPlantProduct& product : plant.Products) {
        SCOPED_TRACE(product.Code);
        const TBuildableQuantity buildable = CalculateBuildableQuantity(inputs, product.Code);
        ASSERT_FALSE(buildable.Unlimited);
        if (buildable.WholeUnits) {
            EXPECT_EQ(buildable.Quantity, std::floor(buildable.Quantity));
            EXPECT_EQ(buildable.NextQuantity, buildable.Quantity + 1);
            EXPECT_GE(buildable.Quantity,
                      std::floor(OneLevelQuantity(plant, product) * (1 + 1e-12)));
        }
        for (const TBuildableUse& use : buildable.Uses) {
            SCOPED_TRACE(use.Material);
            const double slack = 1e-9 * std::max(1.0, use.Needed);
            EXPECT_LE(use.FromStock, use.Stock + slack);
            if (use.Level == 0) continue;
            if (use.Assembly) {
                EXPECT_GE(use.FromStock + use.Built, use.Needed - slack);
                if (use.Built > 0) ++builtSomewhere;
            } else {
                EXPECT_LE(use.Needed, use.Stock + slack);
            }
        }
        ASSERT_FALSE(buildable.Limiting.empty());
        for (const TBuildableShortfall& part : buildable.Limiting) {
            EXPECT_GT(part.Needed, part.Stock);
        }
    }
    EXPECT_GT(builtSomewhere, 0) << "no plant needed a sub-assembly built";
}

// Twelve products (the smallest generated plant) with several seeds, and a
// plant of 100 products: sub-assemblies two levels deep, shared parts, lot
// sizes, several stock rows per material.
INSTANTIATE_TEST_SUITE_P(GeneratedPlants, ExplainPropertyTest,
                         ::testing::Values(std::make_pair(12, 1), std::make_pair(12, 2),
                                           std::make_pair(12, 3), std::make_pair(12, 4),
                                           std::make_pair(40, 5), std::make_pair(100, 6)));

}  // namespace
