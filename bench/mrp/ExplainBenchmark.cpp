// The explanations on generated plants after a full calculation with the
// default switches: reading the results, the chain of one purchase-list line
// from results read once (the mean of the first 50), one "Why?" as the
// window runs it (read and derive), reading the inputs of the buildable
// quantity, the buildable quantity of one product from inputs read once (the
// mean of the first 50) and one as the window works it out (read and
// derive), each timed in-process after the same start-up that mervane-cli
// runs.
//
//   bench_mrp_explain [--sizes small,medium] [--work DIR]
//
// A size is a generator size name or a number of products. Prints the
// seconds of every step per size, the calculation's own time beside them,
// and the ratios of the last size to the first measured in this run. Not a
// test: nothing fails on a slow machine.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchmarkSupport.h"
#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "cli/CliContext.h"
#include "cli/CliSession.h"
#include "mrp/BuildableQuantity.h"
#include "mrp/MRPPreparation.h"
#include "mrp/MultipleMRP.h"
#include "mrp/ShortageChain.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/Logs.h"
#include "platform/ScriptedDialogs.h"

namespace fs = std::filesystem;

namespace {

// Each explanation is worked out on its own (one click, one product), so a
// sample of this many lines and products gives the time of one.
constexpr size_t kSample = 50;

const std::vector<std::string> kSteps = {"calculation", "read-results", "chain",        "one-why",
                                         "read-inputs", "buildable",    "one-buildable"};

struct TSizeFigures {
    std::map<std::string, double> Seconds;
    size_t Products = 0, BomLines = 0, Purchases = 0;
};

TSizeFigures RunSize(const std::string& size, const fs::path& work) {
    const fs::path folder = work / size;
    fs::remove_all(folder);
    const TPlant plant = GeneratePlant(PlantSizeOf(size), 1);
    WritePlantTables(plant, folder.string());
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope(dialogs);
    TSilentLog log;
    TLogSinkScope logScope(log);
    TCliContext context;
    context.DataFolder = folder.string();
    TCliSession session(context);
    TDataModuleMervaneDatabase& module = session.Module();
    TSizeFigures figures;
    figures.Products = plant.Products.size();
    figures.BomLines = plant.BomLines.size();
    AppendAllOrdersToCalculation();
    std::map<std::string, double>& seconds = figures.Seconds;
    seconds["calculation"] = TimeIt([] { DoFullMRPCalculation(); });

    TMRPResults results;
    seconds["read-results"] = TimeIt([&] { results = ReadMRPResults(module); });
    figures.Purchases = results.Purchases.size();
    std::unordered_set<std::string> products;
    for (const TPlantProduct& product : plant.Products) products.insert(product.Code);
    const TQuantityConstraintTable constraints(module.QuantityConstraints);
    size_t lines = 0;
    const size_t chains = std::min(kSample, results.Purchases.size());
    seconds["chain"] =
        TimeIt([&] {
            for (size_t index = 0; index < chains; ++index) {
                lines += ShortageChainNodes(ExplainShortage(results, products, constraints,
                                                            results.Purchases[index].Component))
                             .size();
            }
        }) /
        static_cast<double>(std::max<size_t>(chains, 1));
    if (!results.Purchases.empty()) {
        const std::string component = results.Purchases.front().Component;
        seconds["one-why"] =
            TimeIt([&] { ShortageChainNodes(ExplainShortage(module, component)); });
    }

    TBuildableInputs inputs;
    seconds["read-inputs"] = TimeIt([&] { inputs = ReadBuildableInputs(module); });
    const size_t built = std::min(kSample, plant.Products.size());
    seconds["buildable"] = TimeIt([&] {
                               for (size_t index = 0; index < built; ++index) {
                                   CalculateBuildableQuantity(inputs, plant.Products[index].Code);
                               }
                           }) /
                           static_cast<double>(built);
    seconds["one-buildable"] =
        TimeIt([&] { CalculateBuildableQuantity(module, plant.Products.front().Code); });
    std::printf("  (%zu tree lines for the first %zu purchase lines)\n", lines, chains);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const TBenchmarkArguments parsed =
        ParseBenchmarkArguments(arguments, {"small", "medium"}, "explain");
    const std::vector<std::string>& sizes = parsed.Sizes;
    const fs::path work = parsed.Work;
    fs::create_directories(work);
    std::map<std::string, TSizeFigures> results;
    for (const std::string& size : sizes) {
        const TSizeFigures figures = RunSize(size, work);
        results[size] = figures;
        std::printf("%-8s products %6zu, bill lines %7zu, purchase lines %6zu\n", size.c_str(),
                    figures.Products, figures.BomLines, figures.Purchases);
        for (const std::string& step : kSteps) {
            const auto found = figures.Seconds.find(step);
            std::printf("  %-14s %9.4f s\n", step.c_str(),
                        found == figures.Seconds.end() ? -1.0 : found->second);
        }
        std::fflush(stdout);
    }
    if (sizes.size() >= 2) {
        const TSizeFigures& first = results[sizes.front()];
        const TSizeFigures& last = results[sizes.back()];
        std::printf("%s/%s: bill lines %.1f\n", sizes.back().c_str(), sizes.front().c_str(),
                    static_cast<double>(last.BomLines) / static_cast<double>(first.BomLines));
        for (const std::string& step : kSteps) {
            std::printf("  %-14s %6.2f\n", step.c_str(),
                        last.Seconds.at(step) / first.Seconds.at(step));
        }
    }
    fs::remove_all(work);
    return 0;
}
