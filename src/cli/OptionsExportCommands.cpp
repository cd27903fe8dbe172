/*
 * Implements the CSV export and the options commands of the command line. export collects its
 * options and two positional arguments into a TCSVExporter and looks the dataset up by name among
 * the module's datasets. It lifts master/detail filtration for the duration of the write and then
 * restores it. options either prints the options record, or sets one field, applies the options
 * and then prints.
 */
#include "cli/OptionsExportCommands.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/CliArguments.h"
#include "cli/CliTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/DatasetExport.h"
#include "planning/MervaneOptions.h"
#include "platform/ScopeExit.h"
#include "querydataset/CSVExporter.h"

namespace {

TNimbQueryDataSet& DatasetNamed(const std::string& name) {
    // Searches by exact name and returns the first match; an unknown name is a usage error.
    for (TNimbQueryDataSet* dataset : DataModuleMervaneDatabase().AllDatasets()) {
        if (dataset->Name() == name) return *dataset;
    }
    throw TCliUsageError{"unknown dataset " + name};
}

}  // namespace

int RunExportCommand(TCliContext& context) {
    TCSVExporter exporter;
    std::vector<std::string> positional;
    const std::vector<std::string>& arguments = context.Arguments;
    for (size_t index = 0; index < arguments.size(); ++index) {
        // Options may come before or after the positional arguments; a later --delimiter or
        // --decimal replaces an earlier one.
        if (const auto value = OptionArgument(arguments, index, "--delimiter")) {
            const std::optional<char> delimiter = ParseExportFieldDelimiter(*value);
            if (!delimiter) throw TCliUsageError{"--delimiter takes \";\" or \",\""};
            exporter.FormatSettings.FieldDelimiter = *delimiter;
        } else if (const auto value = OptionArgument(arguments, index, "--decimal")) {
            const std::optional<char> decimal = ParseExportDecimalSeparator(*value);
            if (!decimal) throw TCliUsageError{"--decimal takes \",\" or \".\""};
            exporter.FormatSettings.DecimalSeparator = *decimal;
        } else if (arguments[index].rfind("--", 0) == 0) {
            throw TCliUsageError{"unknown argument " + arguments[index]};
        } else {
            positional.push_back(arguments[index]);
        }
    }
    // For example, "export Orders out.csv" leaves positional holding "Orders" and "out.csv".
    if (positional.size() != 2) throw TCliUsageError{"export takes DATASET and FILE"};
    TNimbQueryDataSet& dataset = DatasetNamed(positional[0]);
    exporter.Dataset = &dataset;
    exporter.FileName = positional[1];
    // Every record of a detail dataset, not only the current master's.
    const bool savedDisable = dataset.DisableMasterDetailFiltration();
    dataset.SetDisableMasterDetailFiltration(true);
    // The scope guard also restores the setting when the export throws; on the normal path, Run
    // restores it before the status is returned.
    TScopeExit restore([&]() { dataset.SetDisableMasterDetailFiltration(savedDisable); });
    const bool exported = ExportDatasetWithMessages(exporter);
    restore.Run();
    return exported ? kExitSuccess : kExitFailure;
}

int RunOptionsCommand(TCliContext& context) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    const std::vector<std::string>& arguments = context.Arguments;
    if (!arguments.empty()) {
        // The only form with arguments is exactly "set FIELD VALUE"; "options set X" has two
        // arguments and is rejected.
        if (arguments.size() != 3 || arguments[0] != "set") {
            throw TCliUsageError{"options takes no arguments, or set FIELD VALUE"};
        }
        // Checking the field here makes an unknown name a usage error before any value is stored.
        if (module.MervaneOptions.FindField(arguments[1]) == nullptr) {
            throw TCliUsageError{"unknown option " + arguments[1]};
        }
        SetMervaneOption(module, arguments[1], arguments[2]);
        ApplyOptions(module);
    }
    PrintTable(*context.Out, module.MervaneOptions);
    return kExitSuccess;
}
