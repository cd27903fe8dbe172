#include "planning/PlanningLifecycle.h"

#include <functional>

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/MervaneOptions.h"
#include "planning/Session.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "querydataset/NimbConnection.h"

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

}  // namespace

void PlanningStartUp(TDataModuleMervaneDatabase& module, const std::string& databasePath) {
    GuardedStep([&] {
        module.NimbConnection1.SetConnected(true);
        module.NimbConnection1.SetDatabasePath(databasePath);
        // The folder is derived when connecting: derive it for the new path.
        module.NimbConnection1.Reconnect();
        if (!module.NimbConnection1.Connected()) {
            throw EMervaneError("Connection to database: " + databasePath + " failed!");
        }
    });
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

bool PlanningClose(TDataModuleMervaneDatabase& module) {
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
