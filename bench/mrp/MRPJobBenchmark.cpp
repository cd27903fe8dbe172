// The whole planning job on generated plants: start-up (options, session
// restore), append all orders, full calculation with the default switches,
// session save. Each size runs in a child process of its own, so its peak
// memory is its own; the phases are timed inside the child with the same
// code mervane-cli runs, and the job is also timed through mervane-cli
// itself (append-orders, then mrp: two start-ups and two saves).
//
//   bench_mrp_job [--sizes small,medium,large] [--work DIR] [--repeat N]
//
// Prints the figures of every size and the large/medium ratios measured in
// this run. With --repeat N (default 1) every size runs N times on fresh
// copies of the same plant and each figure is the best of the N runs, which
// keeps other work on a shared machine out of the ratios. Not a test:
// nothing fails on a slow machine.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkSupport.h"
#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "cli/CliContext.h"
#include "cli/CliSession.h"
#include "mrp/MRPPreparation.h"
#include "mrp/MultipleMRP.h"
#include "platform/Dialogs.h"
#include "platform/Logs.h"
#include "platform/PropertyStorage.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

class TCountingLogSink : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string&) override { ++Lines; }
    void ClearLog(TLogKind) override {}
    long Lines = 0;
};

// Child mode: one job on the folder, figures as "name=value" on one line.
int RunJob(const std::string& folder) {
    TCountingLogSink sink;
    TLogSinkScope logScope(sink);
    TCliContext context;
    context.DataFolder = folder;
    const auto start = TClock::now();
    TCliSession session(context);
    const auto startedUp = TClock::now();
    AppendAllOrdersToCalculation();
    const auto appended = TClock::now();
    const bool calculated = DoFullMRPCalculation();
    const auto calculatedAt = TClock::now();
    session.Close();
    const auto saved = TClock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Processor time of the whole job (user and system): unlike the clock
    // it does not grow while other programs hold the cores.
    const auto secondsOf = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    const double cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    std::cout << "startup=" << Seconds(start, startedUp)
              << " append=" << Seconds(startedUp, appended)
              << " calculation=" << Seconds(appended, calculatedAt)
              << " save=" << Seconds(calculatedAt, saved) << " total=" << Seconds(start, saved)
              << " cpu=" << cpu << " peak_mb=" << usage.ru_maxrss / 1024.0
              << " log_lines=" << sink.Lines << " calculated=" << (calculated ? 1 : 0) << "\n";
    return calculated ? 0 : 1;
}

struct TSizeResult {
    std::map<std::string, double> Figures;
    double CliSeconds = 0;
    size_t Products = 0, BomLines = 0, Orders = 0, Stocks = 0;
};

// A fresh copy of the generated plant for one run.
void FreshCopy(const fs::path& plant, const fs::path& folder) {
    fs::remove_all(folder);
    fs::copy(plant, folder, fs::copy_options::recursive);
}

TSizeResult RunSize(const std::string& self, const std::string& size, const fs::path& work,
                    int repeat) {
    TSizeResult result;
    const fs::path plantFolder = work / (size + "-plant");
    const fs::path folder = work / size;
    const fs::path cliFolder = work / (size + "-cli");
    fs::remove_all(plantFolder);
    {
        const TPlant plant = GeneratePlant(PlantSizeNamed(size), 1);
        WritePlantTables(plant, plantFolder.string());
    }
    const auto countRows = [&](const char* table) {
        std::ifstream stream(plantFolder / (std::string(table) + ".csv"));
        size_t lines = 0;
        std::string line;
        while (std::getline(stream, line)) ++lines;
        return lines > 0 ? lines - 1 : 0;
    };
    result.Products = countRows("Products");
    result.BomLines = countRows("Boms");
    result.Orders = countRows("Orders");
    result.Stocks = countRows("Stocks");

    const fs::path out = work / (size + ".figures");
    const std::string cli = "cd " + ShellQuote(work.string()) + " && " +
                            ShellQuote(MERVANE_CLI_PATH) + " --data " +
                            ShellQuote(cliFolder.string());
    for (int run = 0; run < repeat; ++run) {
        FreshCopy(plantFolder, folder);
        for (const auto& [name, value] : RunChildJob(self, folder, work, out, size)) {
            const auto known = result.Figures.find(name);
            if (known == result.Figures.end() || value < known->second)
                result.Figures[name] = value;
        }

        FreshCopy(plantFolder, cliFolder);
        const auto start = TClock::now();
        const int appended = std::system((cli + " append-orders > /dev/null 2>&1").c_str());
        const int calculated = std::system((cli + " mrp > /dev/null 2>&1").c_str());
        const double seconds = Seconds(start, TClock::now());
        if (run == 0 || seconds < result.CliSeconds) result.CliSeconds = seconds;
        if (appended != 0 || calculated != 0) std::cerr << size << ": mervane-cli failed\n";
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--job") return RunJob(arguments[1]);
    const auto [sizes, work] =
        ParseBenchmarkArguments(arguments, {"small", "medium", "large"}, "mrp");
    int repeat = 1;
    for (size_t i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--repeat") repeat = std::max(1, std::atoi(arguments[i + 1].c_str()));
    }
    fs::create_directories(work);
    {
        // The jobs run in the work folder: its layout file switches the
        // backup that closing would take off, so the figures stay those of
        // the planning job (bench/planning/BackupBenchmark measures backups).
        TPropertyStorage layout;
        layout.SetBool("CheckBoxSaveBackupsOnClose.Checked", false);
        layout.SaveToFile((work / "SessionProperties" / "MainForm.xml").string());
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::map<std::string, TSizeResult> results;
    std::printf("runs per size: %d (each figure the best of them)\n", repeat);
    std::printf("%-7s %9s %9s %8s %8s | %8s %8s %11s %8s %8s %8s %8s | %10s\n", "size", "products",
                "bomlines", "orders", "stocks", "startup", "append", "calculation", "save", "total",
                "cpu", "peakMB", "cli(2 cmd)");
    for (const std::string& size : sizes) {
        const TSizeResult result = RunSize(self, size, work, repeat);
        results[size] = result;
        const auto value = [&](const char* name) { return Figure(result.Figures, name); };
        std::printf(
            "%-7s %9zu %9zu %8zu %8zu | %8.3f %8.3f %11.3f %8.3f %8.3f %8.3f %8.1f | %10.3f\n",
            size.c_str(), result.Products, result.BomLines, result.Orders, result.Stocks,
            value("startup"), value("append"), value("calculation"), value("save"), value("total"),
            value("cpu"), value("peak_mb"), result.CliSeconds);
        std::fflush(stdout);
    }
    if (results.count("medium") != 0 && results.count("large") != 0) {
        const auto& medium = results["medium"].Figures;
        const auto& large = results["large"].Figures;
        for (const char* phase : {"startup", "append", "calculation", "save", "total", "cpu"}) {
            std::printf("large/medium %-12s %6.2f\n", phase, large.at(phase) / medium.at(phase));
        }
        std::printf("large/medium %-12s %6.2f\n", "cli",
                    results["large"].CliSeconds / results["medium"].CliSeconds);
    }
    fs::remove_all(work);
    return 0;
}
