// mervane-gen: writes a generated plant, or the bicycle workshop, as the CSV
// tables of a data folder. Exit status 0 on success, 1 when writing failed,
// 2 for a usage error.

#include <chrono>
#include <cstdio>
#include <iostream>

#include "BicycleWorkshop.h"
#include "GeneratorCommandLine.h"
#include "PlantWriter.h"
#include "platform/Error.h"

namespace {

void PrintSummary(const TPlant& plant, const std::string& folder, double seconds) {
    int levels[3] = {0, 0, 0};
    // Level indexes the array directly, so each product's Level must be 0, 1 or 2.
    for (const TPlantProduct& product : plant.Products) ++levels[product.Level];
    std::printf(
        "Wrote %s: %zu products (%d finished goods, %d sub-assemblies), %zu purchased parts, "
        "%zu bill lines, %zu stock rows, %zu orders, %zu quantity constraints in %.2f s\n",
        folder.c_str(), plant.Products.size(), levels[0], levels[1] + levels[2],
        plant.PurchasedParts.size(), plant.BomLines.size(), plant.Stocks.size(),
        plant.Orders.size(), plant.Constraints.size(), seconds);
}

}  // namespace

int main(int argc, char** argv) {
    TGeneratorRequest request;
    try {
        // A parse error exits with 2 and the usage on stderr.
        request = ParseGeneratorArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EMervaneError& error) {
        std::cerr << "mervane-gen: " << error.what() << "\n" << GeneratorUsage();
        return 2;
    }
    // Help prints the usage to stdout and exits 0 without generating or writing anything.
    if (request.Help) {
        std::cout << GeneratorUsage();
        return 0;
    }
    try {
        // The timing covers both generation and writing.
        const auto start = std::chrono::steady_clock::now();
        // With the bicycle workshop chosen, the size and seed of the request are not used.
        const TPlant plant = request.BicycleWorkshop ? BicycleWorkshopPlant()
                                                     : GeneratePlant(request.Size, request.Seed);
        WritePlantTables(plant, request.OutputFolder);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        PrintSummary(plant, request.OutputFolder, elapsed.count());
    } catch (const std::exception& error) {
        std::cerr << "mervane-gen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
