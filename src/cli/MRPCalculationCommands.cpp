/*
 * Runs the multiple-product calculation commands of the command line by handing each one to a
 * window command procedure and turning its outcome into an exit status. Each entry point first
 * checks its arguments and raises TCliUsageError for any it does not take. Only mrp takes
 * arguments. Its switch flags write, through member pointers, into the shared MainWindowSwitches
 * record before the calculation starts, which is how the calculation receives them.
 */
#include "cli/MRPCalculationCommands.h"

#include <string>

#include "mrp/MultipleMRPCommands.h"
#include "platform/MainWindowSwitches.h"

namespace {

// Pairs a flag prefix, including its trailing "=", with the bool member of TMainWindowSwitches
// that the flag sets.
struct TSwitchFlag {
    const char* Name;
    bool TMainWindowSwitches::*Switch;
};

const TSwitchFlag kSwitchFlags[] = {
    {"--validate=", &TMainWindowSwitches::CheckBoxValidateData},
    {"--explode=", &TMainWindowSwitches::CheckBoxExplodeDependent},
    {"--constraints=", &TMainWindowSwitches::CheckBoxApplyQuantityConstraints},
    {"--consolidate-before=", &TMainWindowSwitches::CheckBoxConsolidateOrdersBefore},
    {"--consolidate-after=", &TMainWindowSwitches::CheckBoxConsolidateOrdersAfter},
};

// Sets the switch of one "--name=on|off" argument; false when the argument
// is no switch flag.
bool ApplySwitchFlag(const std::string& argument) {
    for (const TSwitchFlag& flag : kSwitchFlags) {
        const std::string name = flag.Name;
        // rfind at position 0 is a prefix test: "--explode=off" matches "--explode=" and leaves
        // "off" as the value.
        if (argument.rfind(name, 0) != 0) continue;
        const std::string value = argument.substr(name.size());
        if (value != "on" && value != "off") {
            // The message drops the trailing "=", so "--validate=yes" reports "--validate takes on
            // or off".
            throw TCliUsageError{name.substr(0, name.size() - 1) + " takes on or off"};
        }
        // The member pointer selects which switch of the shared record is written; "on" gives true
        // and "off" gives false.
        MainWindowSwitches().*flag.Switch = value == "on";
        return true;
    }
    return false;
}

int ExitStatus(TCommandOutcome outcome) {
    // Only Failed becomes kExitFailure; every other outcome counts as success.
    return outcome == TCommandOutcome::Failed ? kExitFailure : kExitSuccess;
}

void RequireNoArguments(const TCliContext& context, const char* command) {
    if (!context.Arguments.empty()) {
        throw TCliUsageError{std::string(command) + " takes no arguments"};
    }
}

}  // namespace

int RunMrpCommand(TCliContext& context) {
    bool partial = false;
    // Flags apply in argument order, so a repeated flag keeps its last value. An unknown argument
    // throws only after the flags before it have already changed the switches.
    for (const std::string& argument : context.Arguments) {
        if (argument == "--partial") {
            partial = true;
        } else if (!ApplySwitchFlag(argument)) {
            throw TCliUsageError{"unknown argument " + argument};
        }
    }
    if (partial) return ExitStatus(RunPartialMRPCommand(true));
    return ExitStatus(RunFullMRPCommand());
}

int RunUsageCommand(TCliContext& context) {
    RequireNoArguments(context, "usage");
    RunUniqueComponentsCommand();
    return kExitSuccess;
}

int RunConsolidateOrdersCliCommand(TCliContext& context) {
    RequireNoArguments(context, "consolidate-orders");
    return ExitStatus(RunConsolidateOrdersCommand());
}

int RunApplyConstraintsCliCommand(TCliContext& context) {
    RequireNoArguments(context, "apply-constraints");
    return ExitStatus(RunApplyQuantityConstraintsCommand());
}

int RunConsolidatePurchasesCliCommand(TCliContext& context) {
    RequireNoArguments(context, "consolidate-purchases");
    return ExitStatus(RunConsolidatePurchaseListCommand());
}
