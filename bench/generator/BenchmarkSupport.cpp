/*
 * Gives the benchmarks their shared plumbing: reading --sizes and --work into TBenchmarkArguments,
 * turning a size text into a TPlantSize, timing on the steady clock, and running a job in a child
 * process. RunChildJob builds a shell command with ShellQuote and sends the child's standard
 * output to a file. It then hands that file's first line to ParseFigures, and callers read single
 * values from the result with Figure.
 */
#include "BenchmarkSupport.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

TBenchmarkArguments ParseBenchmarkArguments(const std::vector<std::string>& arguments,
                                            std::vector<std::string> defaultSizes,
                                            const std::string& name) {
    // The process id in the default folder name keeps two runs of the same benchmark apart, and
    // Work has a value even without --work.
    TBenchmarkArguments parsed{std::move(defaultSizes),
                               std::filesystem::temp_directory_path() /
                                   ("mervane-bench-" + name + "-" + std::to_string(getpid()))};
    // Arguments are read as option-value pairs at even positions. An unknown option therefore also
    // skips the argument after it, and a last argument without a partner is ignored.
    for (size_t index = 0; index + 1 < arguments.size(); index += 2) {
        if (arguments[index] == "--sizes") {
            // A given list replaces the defaults instead of adding to them; "a,,b" keeps an empty
            // size between the commas.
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
    // The first character decides: "2000" goes to PlantSizeForProducts and "small" to
    // PlantSizeNamed. The cast keeps isdigit defined for bytes above 127.
    const bool byCount = !size.empty() && std::isdigit(static_cast<unsigned char>(size[0]));
    return byCount ? PlantSizeForProducts(std::stoi(size)) : PlantSizeNamed(size);
}

double TimeIt(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return Seconds(start, std::chrono::steady_clock::now());
}

double Seconds(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::map<std::string, double> ParseFigures(const std::string& line) {
    std::map<std::string, double> figures;
    std::istringstream stream(line);
    std::string item;
    while (stream >> item) {
        const size_t equals = item.find('=');
        if (equals != std::string::npos) {
            figures[item.substr(0, equals)] = std::stod(item.substr(equals + 1));
        }
    }
    return figures;
}

double Figure(const std::map<std::string, double>& figures, const std::string& name) {
    const auto found = figures.find(name);
    return found == figures.end() ? -1.0 : found->second;
}

std::string ShellQuote(const std::string& text) { return "'" + text + "'"; }

std::map<std::string, double> RunChildJob(const std::string& self,
                                          const std::filesystem::path& folder,
                                          const std::filesystem::path& workingFolder,
                                          const std::filesystem::path& out,
                                          const std::string& what) {
    const std::string job = "cd " + ShellQuote(workingFolder.string()) + " && " + ShellQuote(self) +
                            " --job " + ShellQuote(folder.string()) + " > " +
                            ShellQuote(out.string()) + " 2>/dev/null";
    // A failing child is only reported, and its output file is still read. An empty or missing
    // file gives an empty map, so every Figure is then -1.
    if (std::system(job.c_str()) != 0) std::cerr << what << ": the job reported a failure\n";
    std::ifstream stream(out);
    std::string line;
    std::getline(stream, line);
    return ParseFigures(line);
}
