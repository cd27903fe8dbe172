#pragma once
// mervane-cli commands of the "Global Options" page and the CSV export of
// the grids, run inside the session start-up and close.

#include "cli/CliContext.h"

// export DATASET FILE [--delimiter ";"|","] [--decimal ","|"."]: writes
// every record of the dataset (master/detail filtration lifted, in its
// current order) to FILE with the export dialog's writer and defaults (";"
// and the decimal comma), and prints the dialog's message: on success
// "Dataset is successfully exported to the file: FILE" (standard error, as
// every message), exit 0; on failure " I could not export the dataset. " +
// reason, exit 1, with FILE as it was.
int RunExportCommand(TCliContext& context);

// options: prints the options record (MervaneOptions) as a table.
// options set FIELD VALUE: sets one option of the record (appending it on a
// first run; an empty VALUE makes the option null), which stores the
// options table, then applies the options as "Apply Options" does and
// prints the record. Exit 1 when the value does not fit the field.
int RunOptionsCommand(TCliContext& context);
