// Saving and restoring the session's CSV tables.

#include "planning/Session.h"

#include <fstream>

#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/MervaneOptions.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Logs.h"
#include "platform/ScopeExit.h"
#include "platform/TimeFormat.h"
#include "recordbuffer/DataSetGuards.h"

namespace {

void RefreshIfOpen(TNimbQueryDataSet& dataset) {
    try {
        if (dataset.Active()) dataset.Refresh();
    } catch (const std::exception&) {
        // A refresh only repaints; the data is already saved or restored.
    }
}

// The column names of a header line: split at ";", a trailing CR dropped,
// double quotes around a name removed.
std::vector<std::string> HeaderNames(std::string line) {
    if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        const size_t end = line.find(';', start);
        std::string name = line.substr(start, end == std::string::npos ? end : end - start);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        }
        names.push_back(name);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

// Opens the dataset empty and writes its table file with the header alone.
void CreateEmptyTable(TNimbQueryDataSet& dataset) {
    if (!dataset.OpenEmpty()) throw EMervaneError(dataset.LastErrorText());
    dataset.SaveTable();
}

// Restores one dataset; returns normally after logging what happened. A
// table whose file does not exist yet (a new data folder) is created empty
// and its name added to created: that is no failure, so it is neither
// checked nor reported on its own.
void RestoreDataset(TNimbQueryDataSet& dataset, std::vector<std::string>& created) {
    const std::string& name = dataset.Name();
    AppendToBackupLog("Restoring dataset: " + name);
    try {
        if (!PathExists(dataset.TableFilePath())) {
            CreateEmptyTable(dataset);
            created.push_back(name);
            return;
        }
        bool loaded = false;
        if (CheckCSVTableValidity(dataset)) {
            loaded = dataset.LoadTable();
            // A file whose header matches but whose rows do not read is not
            // reported as restored: its dataset is opened empty like any
            // other table that does not load.
            if (!loaded) {
                AppendToBackupLog("Error: I Could not restore table: " + name + ". " +
                                  dataset.LastErrorText());
            }
        }
        if (loaded) {
            AppendToBackupLog("Dataset: " + name + " successfully restored.");
            return;
        }
        if (!dataset.OpenEmpty()) throw EMervaneError(dataset.LastErrorText());
        AppendToBackupLog("Dataset: " + name +
                          " could not be loaded from CSV table, so it is just opened empty.");
    } catch (const std::exception& error) {
        AppendToBackupLog("Error: I Could not restore table: " + name + ". " + error.what());
    }
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

bool CheckCSVTableValidity(TNimbQueryDataSet& dataset) {
    const std::string folder =
        dataset.NimbConnection() != nullptr ? dataset.NimbConnection()->DataFolder() : "";
    const std::string path = folder + dataset.Name() + ".csv";
    std::ifstream file(path, std::ios::binary);
    std::string header;
    if (!file || !std::getline(file, header)) {
        Dialogs().ShowMessage("Error in CheckCSVTableValidity function, Source table " + path +
                              " could not be found." +
                              "Please, check the source table path: " + folder + dataset.Name());
        return false;
    }
    const std::vector<std::string> columns = HeaderNames(header);
    std::string fileText;
    for (const std::string& column : columns) fileText += column;
    std::string datasetText;
    for (const TFieldDef& def : dataset.FieldDefs().Items()) datasetText += def.Name;
    return static_cast<int>(columns.size()) == dataset.FieldDefs().Count() &&
           fileText == datasetText;
}

void SaveSession(TDataModuleMervaneDatabase& module) {
    const TClockReading start = ClockNow();
    AppendToBackupLog(
        "Saving session to persistent CSV files, started at: " + FormatLongTime(start) + ".");
    {
        TControlsGuard grids({module.SessionDatasetList.begin(), module.SessionDatasetList.end()});
        {
            TCalculationInProgressGuard saving;
            for (TNimbQueryDataSet* dataset : module.SessionDatasetList) {
                try {
                    dataset->First();
                    dataset->SaveTable();
                } catch (const std::exception& error) {
                    AppendToBackupLog("I could not save table: " + dataset->Name() + ". " +
                                      error.what());
                }
            }
        }
        for (TNimbQueryDataSet* dataset : module.SessionDatasetList) RefreshIfOpen(*dataset);
    }
    AppendToBackupLog("Session saved to persistent CSV files, at: " + NowLongTime() + ".");
    AppendToBackupLog(
        "Time used for saving datasets to CSV file: " + FormatElapsed(start, ClockNow()) + ".");
}

void RestoreSession(TDataModuleMervaneDatabase& module) {
    const TClockReading start = ClockNow();
    AppendToBackupLog("Loading dataset from previosuly stored CSV tables, started at: " +
                      FormatLongTime(start) + ".");
    {
        TCalculationInProgressGuard restoring;
        std::vector<std::string> created;
        for (TNimbQueryDataSet* dataset : module.SessionDatasetList)
            RestoreDataset(*dataset, created);
        if (!created.empty()) {
            AppendToBackupLog("Tables created empty, as their files did not exist yet: " +
                              JoinNames(created) + ".");
        }
        const TMervaneOptionValues options = ReadMervaneOptions(module);
        if (options.RefreshCalculatedDatasets.value_or(false)) RestoreCalculatedDatasets(module);
    }
    try {
        RunHook(CalculationHooks().DoSingleMRPCalculation);
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(std::string("Error in procedure DoSingleMRPCalculation. ") +
                              error.what());
    }
    AppendToBackupLog("Loading datasets from CSV tables finished at: " + NowLongTime() +
                      ". Datasets are restored!");
    AppendToBackupLog("Time used for restoring tables: " + FormatElapsed(start, ClockNow()) + ".");
}

void RestoreCalculatedDatasets(TDataModuleMervaneDatabase& module) {
    // Without a calculation installed there is nothing to recalculate with:
    // the datasets keep the records restored from their tables instead of
    // being closed and left closed.
    if (!CalculationHooks().CalculateUniqueComponents) return;
    const TClockReading start = ClockNow();
    AppendToBackupLog("Restoring calculated datasets started at: " + FormatLongTime(start) + ".");
    TNimbQueryDataSet& components = module.UniqueComponents;
    TNimbQueryDataSet& products = module.UniqueComponentsProducts;
    TNimbReferentialKey& key = module.NimbReferentialKey_UniqueComponents_UniqueComponentsProducts;
    {
        TControlsGuard grids({&components, &products});
        components.Close();
        products.Close();
        const bool savedDisable = components.DisableMasterDetailFiltration();
        const bool savedFiltered = components.Filtered();
        const bool savedKey = key.Enabled();
        components.SetDisableMasterDetailFiltration(true);
        key.SetEnabled(false);
        TScopeExit resume([&] {
            components.SetDisableMasterDetailFiltration(savedDisable);
            components.SetFiltered(savedFiltered);
            key.SetEnabled(savedKey);
            RefreshIfOpen(components);
            RefreshIfOpen(products);
        });
        RunHook(CalculationHooks().CalculateUniqueComponents);
        resume.Run();
    }
    AppendToBackupLog("Calculated datasets restored at: " + NowLongTime() + ".");
    AppendToBackupLog(
        "Time used for restoring calculated datasets: " + FormatElapsed(start, ClockNow()) + ".");
}
