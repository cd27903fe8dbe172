#pragma once
// mervane-cli sql SCRIPT: runs an SQL script on the data folder with one
// engine and prints the result code, the engine's message and the result
// table (see RunSqlScriptCommand).

#include <iosfwd>
#include <string>

#include "cli/CliContext.h"

// Takes the decimal separator option of the folder's MervaneOptions table
// (first record), when there is one; otherwise the format stays as it is.
void ApplyNumberFormatOptionOfFolder(const std::string& dataFolder);

int RunSqlCommand(TCliContext& context);

// The `sql` command: creates one engine, runs "connect to '<dataFolder>'"
// (quotes in the folder doubled) and then the script, and prints
//   result: N
//   message: TEXT
// and, when N > 0, the result table in the engine's file format (header line,
// then one line per record) with LF line ends, to out; returns 0. When the
// engine raises an error, prints "error: MESSAGE" and "message: TEXT" to err
// and returns 1. A failing connect prints its result 0 and message and
// returns 0 without running the script.
int RunSqlScriptCommand(const std::string& dataFolder, const std::string& scriptText,
                        std::ostream& out, std::ostream& err);
