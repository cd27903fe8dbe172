#pragma once
// What every command of the command-line front end receives: the global
// options and the streams it prints to.

#include <iosfwd>
#include <string>
#include <vector>

struct TCliContext {
    std::string DataFolder;              // --data, or the folder "Data" beside the program
    bool AnswerYes = true;               // --answer yes|no
    std::vector<std::string> Arguments;  // the command's own arguments
    std::ostream* Out = nullptr;         // results and log lines
    std::ostream* Err = nullptr;         // messages, questions and errors
};

// Exit statuses of the front end.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Raised by a command whose arguments are wrong; the front end prints the
// message and the command's usage and exits with status 2.
struct TCliUsageError {
    std::string Message;
};
