/*
 * Shared helpers for command-line arguments. Count checks and option reading raise TCliUsageError,
 * while a failed locate raises EMervaneError with the caller's message.
 */
#include "cli/CliArguments.h"

#include "platform/Error.h"
#include "recordbuffer/DataSet.h"

void RequireArgumentCount(const TCliContext& context, size_t least, size_t most,
                          const char* command) {
    const size_t count = context.Arguments.size();
    // The message depends on the bounds. For example, least 1, most 2 and "export" give "export
    // takes 1 or 2 arguments", and least 1, most 1 give "takes 1 argument". Only most decides the
    // plural.
    if (count < least || count > most) {
        throw TCliUsageError{std::string(command) + " takes " +
                             (least == most
                                  ? std::to_string(least)
                                  : std::to_string(least) + " or " + std::to_string(most)) +
                             " argument" + (most == 1 ? "" : "s")};
    }
}

std::optional<std::string> OptionArgument(const std::vector<std::string>& arguments, size_t& index,
                                          const std::string& name) {
    const std::string& argument = arguments[index];
    // The "--name=" form is tested first. So "--delimiter=;" yields ";" and leaves index where it
    // is, and "--name=" yields an empty string.
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
    if (argument != name) return std::nullopt;
    if (index + 1 >= arguments.size()) throw TCliUsageError{name + " needs a value"};
    // Advances index onto the value, so the caller's loop does not read the value again as an
    // argument.
    return arguments[++index];
}

void LocateOrFail(TDataSet& dataset, const char* field, const TVariant& key,
                  const std::string& message) {
    if (!dataset.Active() || !dataset.Locate(field, key)) throw EMervaneError(message);
}
