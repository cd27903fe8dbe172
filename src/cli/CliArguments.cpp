#include "cli/CliArguments.h"

#include "cli/CliContext.h"

std::optional<std::string> OptionArgument(const std::vector<std::string>& arguments, size_t& index,
                                          const std::string& name) {
    const std::string& argument = arguments[index];
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
    if (argument != name) return std::nullopt;
    if (index + 1 >= arguments.size()) throw TCliUsageError{name + " needs a value"};
    return arguments[++index];
}
