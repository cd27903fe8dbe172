// Figures of the data import, measured in one run: a bill of materials of n
// rows and of 10n rows imported from a comma-delimited outside file into
// Boms (rows per second, and how often Boms.csv was written: once is the
// aim), beside the table reader's LoadTable of the Boms.csv the import wrote
// and the outside-file reader alone. Linear when the 10n time is about ten
// times the n time.
// Each figure is the best of a few runs (default 3), so that other work on
// the machine does not decide the ratio.
// Usage: bench_import [rows [runs]]   (default 100000, so 10n = 1,000,000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "import/ImportRun.h"
#include "import/ImportVariants.h"
#include "import/SdfDataSet.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/PlanningLifecycle.h"
#include "platform/FileStamp.h"
#include "platform/RecordingLogSink.h"
#include "platform/ScriptedDialogs.h"

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mervane-bench-import-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
    return pattern + "/";
}

// Parents P000000.., each with 20 children drawn from a pool of parts; every
// seventh description quoted with the delimiter inside.
void WriteBills(const std::string& path, int rows) {
    std::ofstream file(path, std::ios::binary);
    file << "Parent,Child,ChildName,QtyPer,ChildUoM\r\n";
    char line[160];
    for (int row = 0; row < rows; ++row) {
        const int part = (row * 7919) % 50000;
        if (row % 7 == 0) {
            std::snprintf(line, sizeof line, "P%06d,C%05d,\"Part %d, machined\",%d.25,pcs\r\n",
                          row / 20, part, part, 1 + row % 9);
        } else {
            std::snprintf(line, sizeof line, "P%06d,C%05d,Part %d,%d,pcs\r\n", row / 20, part, part,
                          1 + row % 9);
        }
        file << line;
    }
}

struct TFigures {
    double ImportSeconds = 0;
    double LoadSeconds = 0;
    double ReaderSeconds = 0;
    uint64_t BomsWrites = 0;
};

TFigures Measure(int rows) {
    const std::string folder = TempFolder();
    const std::string source = folder + "bills.csv";
    WriteBills(source, rows);
    TFigures figures;
    {
        TScriptedDialogs dialogs;
        const TDialogsScope dialogsScope(dialogs);
        TRecordingLogSink log;
        const TLogSinkScope logScope(log);
        TDataModuleMervaneDatabase module;
        const TDataModuleScope moduleScope(module);
        InstallImportProcedureHooks();
        PlanningStartUp(module, folder);

        module.ImportVariants.Append();
        module.ImportVariants.FieldByName("Name").SetAsString("Bills");
        module.ImportVariants.Post();
        TImportSourceSelection selection{source, ","};
        AddFileToImportFromTables(selection);
        module.ImportToTables.Locate("DestinationTable", TVariant(std::string("Boms")));
        AssignImportFromTables();
        for (const auto& [field, column] :
             {std::pair<const char*, const char*>{"Product", "Parent"},
              {"Component", "Child"},
              {"ComponentDescription", "ChildName"},
              {"ComponentBaseQuantity", "QtyPer"},
              {"ComponentUnits", "ChildUoM"}}) {
            module.ImportToFields.Locate("DestinationField", TVariant(std::string(field)));
            module.ImportFromFields.Locate("SourceField", TVariant(std::string(column)));
            AssignImportFromFields();
        }

        const std::string boms = module.Boms.TableFilePath();
        const uint64_t writes = OwnWriteCount(boms);
        bool imported = false;
        figures.ImportSeconds = Seconds([&]() { imported = ImportData(); });
        figures.BomsWrites = OwnWriteCount(boms) - writes;
        if (!imported) {
            for (const std::string& line : log.DataImport)
                std::fprintf(stderr, "%s\n", line.c_str());
            std::exit(1);
        }
        if (module.Boms.RecordCount() != rows) std::exit(1);
        figures.LoadSeconds = Seconds([&]() { module.Boms.LoadTable(); });
        if (module.Boms.RecordCount() != rows) std::exit(1);
    }
    figures.ReaderSeconds = Seconds([&]() {
        TSdfDataSet reader;
        reader.SetDelimiter(',');
        reader.Open(source);
        while (reader.Next()) {
        }
    });
    std::filesystem::remove_all(folder);
    return figures;
}

// The best (smallest) of each figure over the runs.
TFigures Best(int rows, int runs) {
    TFigures best = Measure(rows);
    for (int run = 1; run < runs; ++run) {
        const TFigures figures = Measure(rows);
        best.ImportSeconds = std::min(best.ImportSeconds, figures.ImportSeconds);
        best.LoadSeconds = std::min(best.LoadSeconds, figures.LoadSeconds);
        best.ReaderSeconds = std::min(best.ReaderSeconds, figures.ReaderSeconds);
        best.BomsWrites = std::max(best.BomsWrites, figures.BomsWrites);
    }
    return best;
}

void Print(int rows, const TFigures& figures) {
    std::printf(
        "%9d rows: import %7.2f s (%9.0f rows/s), Boms.csv written %llu time(s); "
        "table reader LoadTable %6.2f s (%9.0f rows/s); outside-file reader alone "
        "%5.2f s (%9.0f rows/s)\n",
        rows, figures.ImportSeconds, rows / figures.ImportSeconds,
        static_cast<unsigned long long>(figures.BomsWrites), figures.LoadSeconds,
        rows / figures.LoadSeconds, figures.ReaderSeconds, rows / figures.ReaderSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (rows <= 0 || runs <= 0) return 2;
    std::printf("Import of a bill of materials into Boms (best of %d runs)\n", runs);
    const TFigures small = Best(rows, runs);
    Print(rows, small);
    const TFigures large = Best(rows * 10, runs);
    Print(rows * 10, large);
    std::printf("10n / n: import %.2fx, LoadTable %.2fx (linear: about 10x)\n",
                large.ImportSeconds / small.ImportSeconds, large.LoadSeconds / small.LoadSeconds);
    return 0;
}
