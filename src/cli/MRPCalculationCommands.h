#pragma once
// mervane-cli commands of the multiple-product calculation: mrp, usage,
// consolidate-orders, apply-constraints, consolidate-purchases. Each runs the
// window's command procedure (mrp/MultipleMRPCommands.h) inside the session
// start-up and close; results reach the data folder through the closing
// session save, the MRP log goes to standard output.

#include "cli/CliContext.h"

// mrp [--partial] [--validate=on|off] [--explode=on|off]
//     [--constraints=on|off] [--consolidate-before=on|off]
//     [--consolidate-after=on|off]
// The switch flags override the saved switches for this run only.
// Exit 1 when the validation before the calculation failed.
int RunMrpCommand(TCliContext& context);
int RunUsageCommand(TCliContext& context);
int RunConsolidateOrdersCliCommand(TCliContext& context);
int RunApplyConstraintsCliCommand(TCliContext& context);
int RunConsolidatePurchasesCliCommand(TCliContext& context);
