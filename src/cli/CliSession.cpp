#include "cli/CliSession.h"

#include <filesystem>
#include <ostream>

#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/PlanningLifecycle.h"
#include "planning/Session.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/MainWindowSwitches.h"
#include "platform/PropertyStorage.h"

std::string CliDatabasePath(const std::string& dataFolder) {
    std::string path = std::filesystem::absolute(dataFolder).lexically_normal().string();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

TCliSession::TCliSession(const TCliContext& context)
    : module_(std::make_unique<TDataModuleMervaneDatabase>()),
      scope_(std::make_unique<TDataModuleScope>(*module_)),
      backups_(std::make_unique<TDataModuleDBFBackupTables>()),
      backupScope_(std::make_unique<TBackupModuleScope>(*backups_)) {
    // A mistyped folder would otherwise start an empty session and fail to
    // save every table into it.
    if (!DirectoryExists(context.DataFolder)) {
        throw EMervaneError("The data folder does not exist: " + context.DataFolder);
    }
    TPropertyStorage layout;
    std::string error;
    if (layout.LoadFromFile(MainFormLayoutFile(), &error)) {
        MainWindowSwitches().ReadFrom(layout);
    } else if (context.Err != nullptr) {
        *context.Err << "Warning: " << MainFormLayoutFile() << " could not be read (" << error
                     << "); the switches keep their first-run values.\n";
    }
    InstallProcedureHooks();
    PlanningStartUp(*module_, CliDatabasePath(context.DataFolder), backups_.get());
    // The restore has listed the table files that do not read; the command
    // must not run on a plant that lacks them, and nothing is saved.
    if (!KeptTables(*module_).empty()) {
        throw EMervaneError(
            "The command was not run, as table files of the data folder could not be read (see "
            "above); they are kept as they are. Repair them and run the command again.");
    }
}

TCliSession::~TCliSession() {
    backupScope_.reset();
    backups_.reset();
    scope_.reset();
    module_.reset();
}

bool TCliSession::Close() { return PlanningClose(*module_, backups_.get()); }

int RunSessionCommand(TCliContext& context) {
    if (!context.Arguments.empty()) throw TCliUsageError{"session takes no arguments"};
    // The start-up and close around the command are all it does.
    return kExitSuccess;
}
