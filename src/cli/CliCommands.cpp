#include "cli/CliCommands.h"

namespace {

const std::vector<TCliCommand> kCommands = {};

}  // namespace

const std::vector<TCliCommand>& CliCommands() { return kCommands; }

const TCliCommand* FindCliCommand(std::string_view name) {
    for (const TCliCommand& command : kCommands) {
        if (name == command.Name) return &command;
    }
    return nullptr;
}
