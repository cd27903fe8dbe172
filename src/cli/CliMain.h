#pragma once
// The command-line front end: parses the global options, runs one command.

#include <iosfwd>
#include <string>
#include <vector>

// Runs mervane-cli with the arguments after the program name. Returns the
// exit status (0 success, 1 failure, 2 usage error).
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
