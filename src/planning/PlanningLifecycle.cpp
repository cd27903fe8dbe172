#include "planning/PlanningLifecycle.h"

#include <functional>

#include "planning/Backups.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/InterruptedWork.h"
#include "planning/MervaneOptions.h"
#include "planning/Session.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Logs.h"
#include "platform/MainWindowSwitches.h"
#include "querydataset/NimbConnection.h"
#include "sql/qelTableCache.h"

namespace {

// Runs one start-up step; its failure is shown and does not stop the next.
void GuardedStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(std::string("Error: ") + error.what());
    }
}

// The session save of the close step; false (after its message) when it
// failed.
bool SaveSessionOnClose(TDataModuleMervaneDatabase& module) {
    std::string failure;
    try {
        const std::vector<std::string> failures = SaveSession(module);
        if (failures.empty()) return true;
        for (const std::string& line : failures) failure += (failure.empty() ? "" : "\r\n") + line;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Dialogs().ShowMessage(std::string("Error while saving datasets to underlying csv tables!\r\n") +
                          failure);
    return false;
}

// The backup steps of the close: the backup when "Backup on close" is set,
// then Backups packed and closed; each failure is shown. sessionSaved: the
// close step's save just succeeded (and refreshed every dataset).
void CloseBackupsOnClose(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables& backups,
                         bool sessionSaved) {
    const auto backupStep = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(std::string("Error while saving backup file!\r\n") +
                                  error.what());
        }
    };
    backupStep([&] {
        if (!MainWindowSwitches().CheckBoxSaveBackupsOnClose) return;
        // A session that lacks the tables whose files could not be read is no
        // snapshot to restore later.
        if (!KeptTables(module).empty()) {
            AppendToBackupLog(
                "No backup on close: table files could not be read, so the session is "
                "incomplete.");
            return;
        }
        BackupDatasets(module, backups, sessionSaved);
    });
    backupStep([&] { backups.CloseBackups(); });
}

}  // namespace

void PlanningStartUp(TDataModuleMervaneDatabase& module, const std::string& databasePath,
                     TDataModuleDBFBackupTables* backups) {
    GuardedStep([&] {
        module.NimbConnection1.SetConnected(true);
        module.NimbConnection1.SetDatabasePath(databasePath);
        // The folder is derived when connecting: derive it for the new path.
        module.NimbConnection1.Reconnect();
        if (!module.NimbConnection1.Connected()) {
            throw EMervaneError("Connection to database: " + databasePath + " failed!");
        }
    });
    GuardedStep([&] { ReportInterruptedWork(module.NimbConnection1.DataFolder()); });
    if (backups != nullptr) {
        GuardedStep([&] {
            backups->SetBackupFolder(module.NimbConnection1.DataFolder());
            backups->OpenBackups();
        });
    }
    GuardedStep([&] { LoadMervaneOptions(module); });
    GuardedStep([&] { ApplyConnectionOptions(module); });
    GuardedStep([&] {
        for (TNimbQueryDataSet* dataset : module.SessionDatasetList) {
            dataset->Close();
            module.WidenStringFields(*dataset);
            module.LimitStringFields(*dataset);
        }
    });
    GuardedStep([&] { RestoreSession(module); });
}

std::string PlanningDataFolder(const std::string& databasePath) {
    TNimbConnection connection;
    connection.SetDatabasePath(databasePath);
    connection.SetConnected(true);
    return connection.DataFolder();
}

bool PlanningClose(TDataModuleMervaneDatabase& module, TDataModuleDBFBackupTables* backups) {
    // The tables the engine keeps read serve the calculations; closing needs
    // none of them, and the saves and backup copies below need the memory.
    ClearTableFileCache();
    const bool saved = SaveSessionOnClose(module);
    if (backups != nullptr) CloseBackupsOnClose(module, *backups, saved);
    return saved;
}
