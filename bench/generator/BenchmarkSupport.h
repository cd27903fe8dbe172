#pragma once
// What the benchmarks on generated plants share: a log that keeps nothing,
// a stopwatch, and their command line:
//
//   --sizes a,b,c   generator size names ("small", "medium", "large") or
//                   product counts ("2000")
//   --work DIR      the folder for the plants (default: a fresh folder in the
//                   system's temporary folder, named after the benchmark)
//
// Other arguments are left to the benchmark.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PlantGenerator.h"
#include "platform/Logs.h"

// Log lines are dropped: printing them would be timed too.
class TSilentLog : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string&) override {}
    void ClearLog(TLogKind) override {}
};

// The seconds the step takes on the steady clock.
double TimeIt(const std::function<void()>& step);

// The seconds between two readings of the steady clock.
double Seconds(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to);

struct TBenchmarkArguments {
    std::vector<std::string> Sizes;
    std::filesystem::path Work;
};

// name names the default work folder ("mervane-bench-<name>-<process id>").
TBenchmarkArguments ParseBenchmarkArguments(const std::vector<std::string>& arguments,
                                            std::vector<std::string> defaultSizes,
                                            const std::string& name);

// The plant size of a size name or a product count; raises EMervaneError
// for an unknown name.
TPlantSize PlantSizeOf(const std::string& size);

// Benchmarks that run each job in a child process of their own (so that its
// peak memory is its own) start themselves as "SELF --job FOLDER"; the child
// prints its figures as "name=value" items on one line.

// The figures of such a line; items without "=" are skipped.
std::map<std::string, double> ParseFigures(const std::string& line);

// The figure of that name, or -1 when the child did not print it.
double Figure(const std::map<std::string, double>& figures, const std::string& name);

// Runs "SELF --job FOLDER" in the working folder with its standard output in
// the file `out` and returns the figures of that output's first line. A
// child that fails is reported on standard error, naming `what`.
std::map<std::string, double> RunChildJob(const std::string& self,
                                          const std::filesystem::path& folder,
                                          const std::filesystem::path& workingFolder,
                                          const std::filesystem::path& out,
                                          const std::string& what);

// The text quoted for the shell (no single quote may be inside).
std::string ShellQuote(const std::string& text);
