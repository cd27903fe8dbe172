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

#include <filesystem>
#include <functional>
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
