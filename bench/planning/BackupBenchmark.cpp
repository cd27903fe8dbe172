// Backing up and restoring a whole generated plant with its calculation
// results in the dBase backup tables, at two sizes (medium and large, ten
// times the products), each in a child process of its own so that its
// memory and caches are its own.
//
//   bench_backup [--sizes medium,large] [--work DIR]
//
// In each child: start-up on the plant (session restored from its CSV
// tables), every order appended, the full calculation, the materials usage
// list; then BackupDatasets (which saves the session first) and
// RestoreBackup of that backup (without the backup before restoring) are
// timed, and the number of records in the 21 datasets of a backup is
// counted. Prints the figures of every size and the large/medium ratios
// measured in this run. Not a test: nothing fails on a slow machine.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
#include "mrp/MaterialsUsageList.h"
#include "mrp/MultipleMRP.h"
#include "planning/Backups.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/Session.h"
#include "platform/Logs.h"
#include "platform/MainWindowSwitches.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

class TErrorCountingSink : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string& line) override {
        if (line.rfind("Error", 0) == 0) ++Errors;
    }
    void ClearLog(TLogKind) override {}
    long Errors = 0;
};

long RecordsOfBackup(TDataModuleMervaneDatabase& module) {
    long records = 0;
    for (TNimbQueryDataSet* dataset : module.BackupDatasetList) {
        records += dataset->Active() ? dataset->RecordCount() : 0;
    }
    return records;
}

// Child mode: one plant, figures as "name=value" on one line.
int RunJob(const std::string& folder) {
    TErrorCountingSink sink;
    TLogSinkScope logScope(sink);
    MainWindowSwitches().CheckBoxSaveBackupsOnClose = false;
    MainWindowSwitches().CheckBoxDoBackupBeforeRestore = false;
    TCliContext context;
    context.DataFolder = folder;
    TCliSession session(context);
    AppendAllOrdersToCalculation();
    if (!DoFullMRPCalculation()) std::cerr << "the calculation failed\n";
    CalculateUniqueComponents();
    TDataModuleMervaneDatabase& module = session.Module();
    const long records = RecordsOfBackup(module);

    const auto start = TClock::now();
    const int32_t id = BackupDatasets(module, session.Backups());
    const auto backedUp = TClock::now();
    // The session save inside the backup, timed alone for comparison.
    SaveSession(module);
    const auto saved = TClock::now();
    session.Backups().Backups.Locate("BACKUPSID", TVariant(id));
    const bool restored = RestoreBackup(module, session.Backups());
    const auto restoredAt = TClock::now();
    const long recordsAfter = RecordsOfBackup(module);
    long tableBytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".dbf") tableBytes += static_cast<long>(entry.file_size());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "records=" << records << " records_after=" << recordsAfter
              << " backup=" << Seconds(start, backedUp) << " save=" << Seconds(backedUp, saved)
              << " restore=" << Seconds(saved, restoredAt) << " dbf_mb=" << tableBytes / 1e6
              << " peak_mb=" << usage.ru_maxrss / 1024.0 << " errors=" << sink.Errors
              << " restored=" << (restored ? 1 : 0) << "\n";
    return restored && id > 0 && sink.Errors == 0 ? 0 : 1;
}

std::map<std::string, double> RunSize(const std::string& self, const std::string& size,
                                      const fs::path& work) {
    const fs::path folder = work / size;
    fs::remove_all(folder);
    {
        const TPlant plant = GeneratePlant(PlantSizeNamed(size), 1);
        WritePlantTables(plant, folder.string());
    }
    const fs::path out = work / (size + ".figures");
    std::map<std::string, double> figures = RunChildJob(self, folder, work, out, size);
    fs::remove_all(folder);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--job") return RunJob(arguments[1]);
    const auto [sizes, work] = ParseBenchmarkArguments(arguments, {"medium", "large"}, "backup");
    fs::create_directories(work);
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::map<std::string, std::map<std::string, double>> results;
    std::printf("%-7s %10s %10s | %9s %9s %9s | %8s %8s %6s\n", "size", "records", "restored",
                "backup", "(save)", "restore", "dbfMB", "peakMB", "errors");
    for (const std::string& size : sizes) {
        std::map<std::string, double> f = RunSize(self, size, work);
        results[size] = f;
        std::printf("%-7s %10.0f %10.0f | %9.3f %9.3f %9.3f | %8.1f %8.1f %6.0f\n", size.c_str(),
                    f["records"], f["records_after"], f["backup"], f["save"], f["restore"],
                    f["dbf_mb"], f["peak_mb"], f["errors"]);
        std::fflush(stdout);
    }
    if (results.count("medium") != 0 && results.count("large") != 0) {
        auto& medium = results["medium"];
        auto& large = results["large"];
        for (const char* figure : {"records", "backup", "save", "restore"}) {
            std::printf("large/medium %-8s %6.2f\n", figure, large[figure] / medium[figure]);
        }
    }
    fs::remove_all(work);
    return 0;
}
