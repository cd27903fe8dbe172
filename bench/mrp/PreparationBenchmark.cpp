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

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

using TClock = std::chrono::steady_clock;

class TSilentLog : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string&) override {}
    void ClearLog(TLogKind) override {}
};

double TimeIt(const std::function<void()>& step) {
    const auto start = TClock::now();
    step();
    return std::chrono::duration<double>(TClock::now() - start).count();
}

const std::vector<std::string> kSteps = {"append", "validate-orders", "validate-data", "move-order",
                                         "single"};

std::map<std::string, double> RunSize(const std::string& size, const fs::path& work,
                                      size_t& orders) {
    const fs::path folder = work / size;
    fs::remove_all(folder);
    const bool byCount = !size.empty() && std::isdigit(static_cast<unsigned char>(size[0]));
    WritePlantTables(
        GeneratePlant(byCount ? PlantSizeForProducts(std::stoi(size)) : PlantSizeNamed(size), 1),
        folder.string());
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
    std::vector<std::string> sizes = {"medium", "large"};
    fs::path work =
        fs::temp_directory_path() / ("mervane-bench-preparation-" + std::to_string(getpid()));
    for (size_t index = 0; index + 1 < arguments.size(); index += 2) {
        if (arguments[index] == "--sizes") {
            sizes.clear();
            std::istringstream list(arguments[index + 1]);
            std::string name;
            while (std::getline(list, name, ',')) sizes.push_back(name);
        } else if (arguments[index] == "--work") {
            work = arguments[index + 1];
        }
    }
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
