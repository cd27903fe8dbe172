#include "BenchmarkSupport.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <sstream>

TBenchmarkArguments ParseBenchmarkArguments(const std::vector<std::string>& arguments,
                                            std::vector<std::string> defaultSizes,
                                            const std::string& name) {
    TBenchmarkArguments parsed{std::move(defaultSizes),
                               std::filesystem::temp_directory_path() /
                                   ("mervane-bench-" + name + "-" + std::to_string(getpid()))};
    for (size_t index = 0; index + 1 < arguments.size(); index += 2) {
        if (arguments[index] == "--sizes") {
            parsed.Sizes.clear();
            std::istringstream list(arguments[index + 1]);
            std::string size;
            while (std::getline(list, size, ',')) parsed.Sizes.push_back(size);
        } else if (arguments[index] == "--work") {
            parsed.Work = arguments[index + 1];
        }
    }
    return parsed;
}

TPlantSize PlantSizeOf(const std::string& size) {
    const bool byCount = !size.empty() && std::isdigit(static_cast<unsigned char>(size[0]));
    return byCount ? PlantSizeForProducts(std::stoi(size)) : PlantSizeNamed(size);
}

double TimeIt(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
