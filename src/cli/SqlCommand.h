#pragma once
// mervane-cli sql SCRIPT: runs an SQL script on the data folder with one
// engine and prints the result code, the engine's message and the result
// table (see RunSqlScriptCommand).

#include <string>

#include "cli/CliContext.h"

// Takes the decimal separator option of the folder's MervaneOptions table
// (first record), when there is one; otherwise the format stays as it is.
void ApplyNumberFormatOptionOfFolder(const std::string& dataFolder);

int RunSqlCommand(TCliContext& context);
