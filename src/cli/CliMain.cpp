/*
 * Parses mervane-cli's global options, finds the one command named after them and runs it with
 * console dialogs and a console log sink installed. RunCli fills a TCliContext with the streams,
 * data folder and answer setting and hands it to RunCommand. RunCommand locks the data folder when
 * it exists and, for session commands, wraps the run in a TCliSession start-up and close.
 * Exceptions leaving the command become exit statuses: TCliUsageError gives 2 with the command's
 * usage line, and EAbort and other std::exception failures give 1.
 */
#include "cli/CliMain.h"

#include <iostream>
#include <optional>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/ConsoleDialogs.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/ScopeExit.h"

namespace {

// Summaries start after 37 characters: two spaces, then the name and arguments padded to 34, then
// one space. A head of 34 characters or more puts its summary on the next line, indented 37
// spaces.
void PrintHelp(std::ostream& out) {
    out << "Usage: mervane-cli [--data DIR] [--answer yes|no] COMMAND [ARGS]\n"
           "\n"
           "Runs Mervane's planning procedures on a data folder without a window.\n"
           "\n"
           "Options:\n"
           "  --data DIR         the data folder (default: the folder Data beside the program)\n"
           "  --answer yes|no    how questions are answered (default yes: OK, Yes; no: Cancel, "
           "No);\n"
           "                     input boxes are cancelled\n"
           "  --help             show this text\n"
           "\n"
           "Commands:\n";
    for (const TCliCommand& command : CliCommands()) {
        std::string head = std::string(command.Name) + " " + command.Arguments;
        if (head.size() < 34) {
            head.resize(34, ' ');
            out << "  " << head << " " << command.Summary << "\n";
        } else {
            out << "  " << head << "\n" << std::string(37, ' ') << command.Summary << "\n";
        }
    }
    if (CliCommands().empty()) out << "  (none yet)\n";
    out << "\nExit status: 0 success, 1 the command failed, 2 usage error.\n";
}

int UsageError(std::ostream& err, const std::string& message) {
    err << "mervane-cli: " << message << "\n"
        << "Try 'mervane-cli --help'.\n";
    return kExitUsage;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, size_t& index,
                                       const std::string& name) {
    // Callers pass only an argument that is the name itself or the name followed by "=", so the
    // substr below skips exactly the name and the "=". For "--data=x" it returns "x"; "--data="
    // returns an empty string, which both options reject.
    const std::string& argument = arguments[index];
    if (argument == name) {
        // A bare option as the last argument has no value, which RunCli reports as a usage error.
        if (index + 1 >= arguments.size()) return std::nullopt;
        return arguments[++index];
    }
    return argument.substr(name.size() + 1);
}

// Runs the command, inside the start-up and close of the session when the
// command uses it. The session is saved on the way out also when the command
// fails, as closing the desktop program would.
int RunCommand(const TCliCommand& command, TCliContext& context) {
    // Every command holds the folder for its whole run, the closing save
    // included; a missing folder is the command's own error to report.
    std::optional<TDataFolderLock> lock;
    // Without the folder no lock is taken, and a session command then fails in the TCliSession
    // constructor.
    if (DirectoryExists(context.DataFolder)) lock.emplace(context.DataFolder);
    if (!command.UsesSession) return command.Run(context);
    TCliSession session(context);
    bool saved = true;
    // If the command throws, the scope exit closes the session while unwinding, so the save comes
    // before the exception reaches RunCli. On the normal path close.Run performs it, so its result
    // can be checked.
    TScopeExit close([&] { saved = session.Close(); });
    const int status = command.Run(context);
    close.Run();
    // A command that succeeded has failed when its results were not saved.
    if (!saved) return kExitFailure;
    return status;
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    TCliContext context;
    context.Out = &out;
    context.Err = &err;
    context.DataFolder = JoinPath(ProgramFolder(), "Data");
    size_t index = 0;
    // Options count only before the command name. The first argument not starting with "-" ends
    // the loop, and everything after it, dashes included, belongs to the command.
    for (; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Help wins over any later argument, but an invalid option before it is reported first.
        if (argument == "--help" || argument == "-h") {
            PrintHelp(out);
            return kExitSuccess;
        }
        if (argument == "--data" || argument.starts_with("--data=")) {
            const std::optional<std::string> value = OptionValue(arguments, index, "--data");
            if (!value || value->empty()) return UsageError(err, "--data needs a folder");
            context.DataFolder = *value;
        } else if (argument == "--answer" || argument.starts_with("--answer=")) {
            const std::optional<std::string> value = OptionValue(arguments, index, "--answer");
            if (!value || (*value != "yes" && *value != "no")) {
                return UsageError(err, "--answer takes yes or no");
            }
            context.AnswerYes = *value == "yes";
        } else if (argument.starts_with("-")) {
            return UsageError(err, "unknown option " + argument);
        } else {
            break;
        }
    }
    if (index >= arguments.size()) return UsageError(err, "no command given");
    const TCliCommand* command = FindCliCommand(arguments[index]);
    if (command == nullptr) return UsageError(err, "unknown command " + arguments[index]);
    context.Arguments.assign(arguments.begin() + static_cast<long>(index) + 1, arguments.end());
    // The dialogs and log sink are installed before RunCommand because TCliSession needs them, and
    // their scopes last until RunCli returns.
    TConsoleDialogs dialogs(err, context.AnswerYes);
    TDialogsScope dialogsScope(dialogs);
    TConsoleLogSink logSink(out);
    TLogSinkScope logScope(logSink);
    try {
        return RunCommand(*command, context);
    } catch (const TCliUsageError& usage) {
        err << "mervane-cli: " << usage.Message << "\n"
            << "Usage: mervane-cli [--data DIR] [--answer yes|no] " << command->Name << " "
            << command->Arguments << "\n";
        return kExitUsage;
    } catch (const EAbort&) {
        return kExitFailure;
    } catch (const std::exception& failure) {
        err << "Error: " << failure.what() << "\n";
        return kExitFailure;
    }
}
