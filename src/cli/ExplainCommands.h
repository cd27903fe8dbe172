#pragma once
// mervane-cli commands that explain results rather than change them:
// explain (why a component is short and bought in its quantity) and
// buildable (how much of a product the stock allows over all levels). Both
// run inside the session start-up and close and change no table.

#include "cli/CliContext.h"

// explain COMPONENT [--csv]
// The derivation chain of the component after the last calculation, as an
// indented tree (two spaces per level), or with --csv as a table in the
// table-file form: Level;Kind;Material;OrderId;Order;Product;Origin;
// Required;Allocated;Short;Quantity;Units;Text. Exit 1 when the component
// is not in the results.
int RunExplainCommand(TCliContext& context);

// buildable PRODUCT
// The largest quantity of the product buildable now over all levels, what
// limits it, and the use of every material at that quantity as a table:
// Level;Material;Assembly;Needed;FromStock;Built;Stock;Units.
int RunBuildableCommand(TCliContext& context);
