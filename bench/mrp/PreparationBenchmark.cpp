// The steps around the calculation on generated plants: appending all orders,
// validating the active orders, validating products and bills of materials
// (with the cycle check), moving the last order to the first position, and
// the single-product calculation of one product, each timed in-process after
// the same start-up that mervane-cli runs.
//
//   bench_mrp_preparation [--sizes medium,large] [--work DIR]
//
// A size is a generator size name or a number of products (--sizes
// 2000,5000,10000,20000 shows the growth step by step).
//
// Prints the seconds of every step per size and the large/medium ratios
// measured in this run. Not a test: nothing fails on a slow machine.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkSupport.h"
#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "cli/CliContext.h"
#include "cli/CliSession.h"
#include "mrp/MRPPreparation.h"
#include "mrp/SingleMRP.h"
#include "mrp/Validation.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/Logs.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kSteps = {"append", "validate-orders", "validate-data", "move-order",
                                         "single"};

std::map<std::string, double> RunSize(const std::string& size, const fs::path& work,
                                      size_t& orders) {
    const fs::path folder = work / size;
    fs::remove_all(folder);
    WritePlantTables(GeneratePlant(PlantSizeOf(size), 1), folder.string());
    TSilentLog log;
    TLogSinkScope logScope(log);
    TCliContext context;
    context.DataFolder = folder.string();
    TCliSession session(context);
    TDataModuleMervaneDatabase& module = session.Module();
    std::map<std::string, double> seconds;
    seconds["append"] = TimeIt(AppendAllOrdersToCalculation);
    orders = static_cast<size_t>(module.MultipleMRPProducts.RecordCount());
    bool ordersValid = false;
    seconds["validate-orders"] = TimeIt([&] { ordersValid = ValidateActiveOrders(); });
    bool dataValid = false;
    seconds["validate-data"] = TimeIt([&] { dataValid = ValidateProductsAndBoms(); });
    module.MultipleMRPProducts.Last();
    seconds["move-order"] = TimeIt([] { MoveProductOrder(1); });
    seconds["single"] = TimeIt(DoSingleMRPCalculation);
    if (!ordersValid || !dataValid) {
        std::fprintf(stderr, "%s: a validation failed (orders %d, data %d)\n", size.c_str(),
                     ordersValid ? 1 : 0, dataValid ? 1 : 0);
    }
    fs::remove_all(folder);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const TBenchmarkArguments parsed =
        ParseBenchmarkArguments(arguments, {"medium", "large"}, "preparation");
    const std::vector<std::string>& sizes = parsed.Sizes;
    const fs::path work = parsed.Work;
    fs::create_directories(work);
    std::map<std::string, std::map<std::string, double>> results;
    std::printf("%-7s %7s", "size", "orders");
    for (const std::string& step : kSteps) std::printf(" %15s", step.c_str());
    std::printf("   (seconds)\n");
    for (const std::string& size : sizes) {
        size_t orders = 0;
        results[size] = RunSize(size, work, orders);
        std::printf("%-7s %7zu", size.c_str(), orders);
        for (const std::string& step : kSteps) std::printf(" %15.3f", results[size][step]);
        std::printf("\n");
        std::fflush(stdout);
    }
    if (results.count("medium") != 0 && results.count("large") != 0) {
        for (const std::string& step : kSteps) {
            std::printf("large/medium %-16s %6.2f\n", step.c_str(),
                        results["large"][step] / results["medium"][step]);
        }
    }
    fs::remove_all(work);
    return 0;
}
