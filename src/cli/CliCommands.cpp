#include "cli/CliCommands.h"

#include "cli/CliSession.h"
#include "cli/SqlCommand.h"

namespace {

const std::vector<TCliCommand> kCommands = {
    {"sql", "SCRIPT", "run an SQL script on the data folder (\"-\": read it from standard input)",
     false, RunSqlCommand},
    {"session", "", "start up (restore the session from the CSV files) and close (save it)", true,
     RunSessionCommand},
};

}  // namespace

const std::vector<TCliCommand>& CliCommands() { return kCommands; }

const TCliCommand* FindCliCommand(std::string_view name) {
    for (const TCliCommand& command : kCommands) {
        if (name == command.Name) return &command;
    }
    return nullptr;
}
