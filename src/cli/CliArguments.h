#pragma once
// Reading the options of a command's arguments.

#include <optional>
#include <string>
#include <vector>

// Takes the value of "--name VALUE" or "--name=VALUE" at index (advancing
// index past a separate VALUE); nothing when the argument is not that
// option. Raises TCliUsageError "--name needs a value" when VALUE is missing.
std::optional<std::string> OptionArgument(const std::vector<std::string>& arguments, size_t& index,
                                          const std::string& name);
