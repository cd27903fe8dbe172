#pragma once
// The argument helpers that the commands of mervane-cli share.

#include <optional>
#include <string>
#include <vector>

#include "cli/CliContext.h"

class TDataSet;
class TVariant;

// Raises TCliUsageError "<command> takes N argument(s)" (or "takes N or M
// arguments") when the command has fewer than least or more than most.
void RequireArgumentCount(const TCliContext& context, size_t least, size_t most,
                          const char* command);

// The value of "--name VALUE" or "--name=VALUE" at index (index then stands
// on the value); nothing when the argument is not that option. Raises
// TCliUsageError "<name> needs a value" when the value is missing.
std::optional<std::string> OptionArgument(const std::vector<std::string>& arguments, size_t& index,
                                          const std::string& name);

// Makes the first visible row whose field equals the key current; raises
// EMervaneError with the message when there is none (or the dataset is
// closed).
void LocateOrFail(TDataSet& dataset, const char* field, const TVariant& key,
                  const std::string& message);
