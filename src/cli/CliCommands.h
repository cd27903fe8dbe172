#pragma once
// The table of commands of mervane-cli.

#include <string_view>
#include <vector>

#include "cli/CliContext.h"

struct TCliCommand {
    const char* Name;
    const char* Arguments;  // usage of the command's arguments, for --help
    const char* Summary;
    bool UsesSession;  // starts up and saves the session around the command
    int (*Run)(TCliContext& context);
};

const std::vector<TCliCommand>& CliCommands();
const TCliCommand* FindCliCommand(std::string_view name);
