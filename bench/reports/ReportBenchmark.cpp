// Reports of generated plants to PDF: the purchase list and the detailed
// MRP by products, after the whole planning job (start-up, append all
// orders, full calculation). Each size runs in a child process of its own so
// that its peak memory is its own; in the child the report is laid out once
// in memory (what the preview holds) and once written as PDF (two layout
// passes and the painting, as mervane-cli report does).
//
//   bench_reports [--sizes medium,large] [--work DIR]
//
// Prints per size and report the rows, pages, seconds (clock and processor)
// and pages per second (clock), and the large/medium ratios measured in this
// run: for a linear engine the time ratio follows the page ratio. Not a test: nothing fails on a
// slow machine.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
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
#include "mrp/MultipleMRP.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/Logs.h"
#include "reports/DataModuleLazReports.h"
#include "reports/GuiApplication.h"
#include "reports/ReportPdf.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

class TSilentLogSink : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string&) override {}
    void ClearLog(TLogKind) override {}
};

struct TReportCase {
    const char* Key;   // short name in the figures
    const char* Name;  // the report
    const char* RowsDataset;
};

const TReportCase kReports[] = {
    {"purchase", "frReportPurchaseList", "PurchaseList"},
    {"detailed", "frReportMultipleMRPByProductsDetailed", "MultipleMRPComponents"},
};

// Processor time of this process so far: unlike the clock it does not grow
// while other programs hold the cores.
double CpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec + time.tv_nsec / 1e9;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Child mode: the job on the folder, then the reports; figures as
// "name=value" on one line.
int RunJob(const std::string& folder) {
    TSilentLogSink sink;
    TLogSinkScope logScope(sink);
    EnsureGuiApplication();
    TCliContext context;
    context.DataFolder = folder;
    TCliSession session(context);
    AppendAllOrdersToCalculation();
    if (!DoFullMRPCalculation()) return 1;
    const double calculatedPeak = PeakMegabytes();
    TDataModuleLazReports reports;
    std::cout << "calculation_peak_mb=" << calculatedPeak;
    for (const TReportCase& report : kReports) {
        const TReportDefinition& definition = reports.Definition(report.Name);
        const auto start = TClock::now();
        const double startCpu = CpuSeconds();
        int previewPages = 0;
        reports.ShowReport(definition, [&](const TReportRun& run) {
            previewPages = PrepareReport(run).PageCount();
        });
        const auto prepared = TClock::now();
        const double preparedCpu = CpuSeconds();
        const std::string pdf = folder + "/" + report.Name + ".pdf";
        const int pages = PrintReportToPdf(reports, definition, pdf);
        const auto written = TClock::now();
        const double writtenCpu = CpuSeconds();
        const std::string key = report.Key;
        std::cout << " " << key << "_rows="
                  << DataModuleMervaneDatabase().DatasetByName(report.RowsDataset).RecordCount()
                  << " " << key << "_pages=" << pages << " " << key
                  << "_preview_pages=" << previewPages << " " << key
                  << "_preview_s=" << Seconds(start, prepared) << " " << key
                  << "_pdf_s=" << Seconds(prepared, written) << " " << key
                  << "_preview_cpu=" << preparedCpu - startCpu << " " << key
                  << "_pdf_cpu=" << writtenCpu - preparedCpu << " " << key
                  << "_pdf_mb=" << fs::file_size(pdf) / 1e6;
    }
    std::cout << " peak_mb=" << PeakMegabytes() << "\n";
    return 0;
}

std::map<std::string, double> RunSize(const std::string& self, const std::string& size,
                                      const fs::path& work) {
    const fs::path folder = work / size;
    fs::remove_all(folder);
    WritePlantTables(GeneratePlant(PlantSizeNamed(size), 1), folder.string());
    const fs::path out = work / (size + ".figures");
    return RunChildJob(self, folder, fs::current_path(), out, size);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--job") return RunJob(arguments[1]);
    const auto [sizes, work] = ParseBenchmarkArguments(arguments, {"medium", "large"}, "reports");
    fs::create_directories(work);
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::map<std::string, std::map<std::string, double>> results;
    std::printf("%-7s %-9s %8s %7s | %9s %9s %9s %9s %8s | %8s\n", "size", "report", "rows",
                "pages", "preview s", "cpu", "pdf s", "cpu", "pages/s", "pdf MB");

    for (const std::string& size : sizes) {
        const auto figures = RunSize(self, size, work);
        results[size] = figures;
        for (const TReportCase& report : kReports) {
            const std::string key = report.Key;
            const double pages = Figure(figures, key + "_pages");
            const double pdf = Figure(figures, key + "_pdf_s");
            std::printf("%-7s %-9s %8.0f %7.0f | %9.3f %9.3f %9.3f %9.3f %8.1f | %8.2f\n",
                        size.c_str(), report.Key, Figure(figures, key + "_rows"), pages,
                        Figure(figures, key + "_preview_s"), Figure(figures, key + "_preview_cpu"),
                        pdf, Figure(figures, key + "_pdf_cpu"), pdf > 0 ? pages / pdf : 0,
                        Figure(figures, key + "_pdf_mb"));
        }
        std::printf("%-7s peak memory %.0f MB after the calculation, %.0f MB after the reports\n",
                    size.c_str(), Figure(figures, "calculation_peak_mb"),
                    Figure(figures, "peak_mb"));
        std::fflush(stdout);
    }
    if (results.count("medium") != 0 && results.count("large") != 0) {
        const auto& medium = results["medium"];
        const auto& large = results["large"];
        for (const TReportCase& report : kReports) {
            const std::string key = report.Key;
            const auto ratio = [&](const std::string& name) {
                return Figure(large, key + name) / Figure(medium, key + name);
            };
            std::printf(
                "large/medium %-9s pages %6.2f | pdf time %6.2f cpu %6.2f | preview time %6.2f "
                "cpu %6.2f\n",
                report.Key, ratio("_pages"), ratio("_pdf_s"), ratio("_pdf_cpu"),
                ratio("_preview_s"), ratio("_preview_cpu"));
        }
    }
    fs::remove_all(work);
    return 0;
}
