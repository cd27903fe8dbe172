/*
 * Prints one named report to a PDF file from the command line. The arguments are parsed into a
 * TReportArguments, and the name is checked against the report module's list before
 * EnsureGuiApplication is called. When --current is given, its record is selected before printing.
 * The number of pages returned by the print is written to context.Out.
 */
#include "cli/ReportCommand.h"

#include <algorithm>
#include <ostream>

#include "cli/CliArguments.h"
#include "reports/DataModuleLazReports.h"
#include "reports/GuiApplication.h"

namespace {

struct TReportArguments {
    std::string Name;
    std::string Pdf;
    // Has no value when --current is not given, so an explicitly empty key is still a selection.
    std::optional<std::string> Current;
};

TReportArguments ParseReportArguments(const std::vector<std::string>& arguments) {
    TReportArguments parsed;
    for (size_t index = 0; index < arguments.size(); ++index) {
        if (const auto pdf = OptionArgument(arguments, index, "--pdf")) {
            parsed.Pdf = *pdf;
        } else if (const auto current = OptionArgument(arguments, index, "--current")) {
            parsed.Current = *current;
        } else if (arguments[index].rfind("--", 0) == 0) {
            throw TCliUsageError{"unknown argument " + arguments[index]};
        } else if (parsed.Name.empty()) {
            parsed.Name = arguments[index];
        } else {
            throw TCliUsageError{"report takes one NAME"};
        }
    }
    // Both the name and --pdf are required; their checks run only after every argument has been
    // read.
    if (parsed.Name.empty()) throw TCliUsageError{"report needs a NAME"};
    if (parsed.Pdf.empty()) throw TCliUsageError{"report needs --pdf FILE"};
    return parsed;
}

std::string JoinedNames(const TDataModuleLazReports& reports) {
    std::string joined;
    for (const std::string& name : reports.ReportNames()) {
        // The separator is added only after the first name, so the names "a" and "b" join as "a,
        // b".
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}

}  // namespace

int RunReportCommand(TCliContext& context) {
    const TReportArguments arguments = ParseReportArguments(context.Arguments);
    TDataModuleLazReports reports;
    const std::vector<std::string> names = reports.ReportNames();
    // The name must match one of the module's report names exactly, letter case included.
    if (std::find(names.begin(), names.end(), arguments.Name) == names.end()) {
        throw TCliUsageError{"unknown report " + arguments.Name +
                             " (reports: " + JoinedNames(reports) + ")"};
    }
    EnsureGuiApplication();
    const TReportDefinition& definition = reports.Definition(arguments.Name);
    // The record is selected before printing, so the report is produced with that record current.
    if (arguments.Current) reports.SelectCurrent(definition, *arguments.Current);
    const int pages = PrintReportToPdf(reports, definition, arguments.Pdf);
    *context.Out << "Report " << arguments.Name << ": " << pages << " page(s) written to "
                 << arguments.Pdf << ".\n";
    return kExitSuccess;
}
