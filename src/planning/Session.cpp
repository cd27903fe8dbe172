// Saving and restoring the session's CSV tables.

#include "planning/Session.h"

#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/MervaneOptions.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileStamp.h"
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

// Opens the dataset empty and writes its table file with the header alone.
void CreateEmptyTable(TNimbQueryDataSet& dataset) {
    if (!dataset.OpenEmpty()) throw EMervaneError(dataset.LastErrorText());
    dataset.SaveTable();
}

// Nothing at the path, or an empty file: no table to keep.
bool NoTableFileYet(const std::string& path) {
    const std::optional<TFileStamp> stamp = FileStampOf(path);
    return !PathExists(path) || (stamp && stamp->Size == 0);
}

// Why the header of the table file does not do (the file was checked and
// found wanting).
std::string HeaderProblem(TNimbQueryDataSet& dataset) {
    try {
        const std::string mismatch = dataset.TableHeaderMismatch();
        if (!mismatch.empty()) return mismatch;
    } catch (const std::exception& error) {
        return error.what();
    }
    return "Table file " + dataset.TableFilePath() + ": the first line could not be checked.";
}

// Restores one dataset; returns normally after logging what happened. A
// table whose file does not exist yet (a new data folder) is created empty
// and its name added to created: that is no failure, so it is neither
// checked nor reported on its own. A file that exists but does not load is
// kept as it is (TNimbQueryDataSet::KeepTableFile) and its dataset opened
// empty.
void RestoreDataset(TNimbQueryDataSet& dataset, std::vector<std::string>& created) {
    const std::string& name = dataset.Name();
    AppendToBackupLog("Restoring dataset: " + name);
    try {
        if (NoTableFileYet(dataset.TableFilePath())) {
            CreateEmptyTable(dataset);
            created.push_back(name);
            return;
        }
        if (CheckCSVTableValidity(dataset)) {
            if (dataset.LoadTable()) {
                AppendToBackupLog("Dataset: " + name + " successfully restored.");
                return;
            }
            // LoadTable has kept the file by itself.
        } else {
            dataset.KeepTableFile(HeaderProblem(dataset));
        }
        if (dataset.TableFileKept()) {
            AppendToBackupLog("Error: I Could not restore table: " + name + ". " +
                              dataset.TableFileKeptReason());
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

// One box for every table file that is kept unread.
void ShowKeptTables(TDataModuleMervaneDatabase& module) {
    const std::vector<TNimbQueryDataSet*> kept = KeptTables(module);
    if (kept.empty()) return;
    std::string text =
        "These table files could not be read. Mervane keeps them exactly as they are: their "
        "tables stay empty and read-only, and nothing is written to these files until they are "
        "repaired and Mervane is started again.";
    for (const TNimbQueryDataSet* dataset : kept)
        text += "\r\n\r\n" + dataset->TableFileKeptReason();
    Dialogs().ShowMessage(text);
}

}  // namespace

std::vector<TNimbQueryDataSet*> KeptTables(TDataModuleMervaneDatabase& module) {
    std::vector<TNimbQueryDataSet*> kept;
    if (module.MervaneOptions.TableFileKept()) kept.push_back(&module.MervaneOptions);
    for (TNimbQueryDataSet* dataset : module.SessionDatasetList) {
        if (dataset->TableFileKept()) kept.push_back(dataset);
    }
    return kept;
}

bool CheckCSVTableValidity(TNimbQueryDataSet& dataset) {
    try {
        return dataset.TableHeaderMismatch().empty();
    } catch (const std::exception&) {
        const std::string folder =
            dataset.NimbConnection() != nullptr ? dataset.NimbConnection()->DataFolder() : "";
        Dialogs().ShowMessage("Error in CheckCSVTableValidity function, Source table " + folder +
                              dataset.Name() + ".csv could not be found." +
                              "Please, check the source table path: " + folder + dataset.Name());
        return false;
    }
}

std::vector<std::string> SaveSession(TDataModuleMervaneDatabase& module, TSessionRefresh refresh) {
    const TClockReading start = ClockNow();
    AppendToBackupLog(
        "Saving session to persistent CSV files, started at: " + FormatLongTime(start) + ".");
    std::vector<std::string> failures;
    std::vector<TNimbQueryDataSet*> written;
    {
        TControlsGuard grids({module.SessionDatasetList.begin(), module.SessionDatasetList.end()});
        {
            TCalculationInProgressGuard saving;
            for (TNimbQueryDataSet* dataset : module.SessionDatasetList) {
                if (dataset->TableFileKept()) {
                    AppendToBackupLog("Table " + dataset->Name() +
                                      " is not saved: its file could not be read when it was "
                                      "loaded and is kept exactly as it is.");
                    continue;
                }
                // Unchanged since read or written: the file already holds it,
                // and a change made there by another program stays.
                if (!dataset->ChangedSinceTableFile()) continue;
                written.push_back(dataset);
                try {
                    dataset->First();
                    dataset->SaveTable();
                } catch (const std::exception& error) {
                    failures.push_back("I could not save table: " + dataset->Name() + ". " +
                                       error.what());
                    AppendToBackupLog(failures.back());
                }
            }
        }
        const bool every = refresh == TSessionRefresh::Every;
        for (TNimbQueryDataSet* dataset : every ? module.SessionDatasetList : written)
            RefreshIfOpen(*dataset);
    }
    AppendToBackupLog("Session saved to persistent CSV files, at: " + NowLongTime() + ".");
    AppendToBackupLog(
        "Time used for saving datasets to CSV file: " + FormatElapsed(start, ClockNow()) + ".");
    return failures;
}

void RestoreSession(TDataModuleMervaneDatabase& module) {
    const TClockReading start = ClockNow();
    AppendToBackupLog("Loading dataset from previosuly stored CSV tables, started at: " +
                      FormatLongTime(start) + ".");
    bool tablesKept = false;
    {
        TCalculationInProgressGuard restoring;
        std::vector<std::string> created;
        for (TNimbQueryDataSet* dataset : module.SessionDatasetList)
            RestoreDataset(*dataset, created);
        if (!created.empty()) {
            AppendToBackupLog("Tables created empty, as their files did not exist yet: " +
                              JoinNames(created) + ".");
        }
        tablesKept = !KeptTables(module).empty();
        const TMervaneOptionValues options = ReadMervaneOptions(module);
        if (options.RefreshCalculatedDatasets.value_or(false) && !tablesKept) {
            RestoreCalculatedDatasets(module);
        }
    }
    // Calculations on a plant that lacks tables would read the unread files
    // through the engine or show partial results: they wait for the repair.
    if (tablesKept) {
        ShowKeptTables(module);
    } else {
        try {
            RunHook(CalculationHooks().DoSingleMRPCalculation);
        } catch (const EAbort&) {
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(std::string("Error in procedure DoSingleMRPCalculation. ") +
                                  error.what());
        }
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
