/*
 * Keeps the static table of command-line commands. Each entry holds a name, an argument synopsis,
 * a help text, a flag, and the function that runs the command. CliCommands hands out the whole
 * table in declaration order. FindCliCommand looks up one entry by its exact name. The flag is
 * false only for sql; every other command has it set.
 */
#include "cli/CliCommands.h"

#include "cli/BackupCliCommands.h"
#include "cli/CliSession.h"
#include "cli/ExplainCommands.h"
#include "cli/ImportCommands.h"
#include "cli/MRPCalculationCommands.h"
#include "cli/MRPPreparationCommands.h"
#include "cli/OptionsExportCommands.h"
#include "cli/ReportCommand.h"
#include "cli/SqlCommand.h"

namespace {

// Entries are searched in this order, and the first match wins. A second entry with an existing
// name would therefore never be found, so names must stay unique. The synopsis and help strings
// are only text here: each run function checks its own arguments.
const std::vector<TCliCommand> kCommands = {
    {"sql", "SCRIPT", "run an SQL script on the data folder (\"-\": read it from standard input)",
     false, RunSqlCommand},
    {"session", "", "start up (restore the session from the CSV files) and close (save it)", true,
     RunSessionCommand},
    {"save-session", "", "save every session dataset to its CSV file (\"Save session\")", true,
     RunSaveSessionCliCommand},
    {"restore-session", "", "load the session again from the CSV files", true,
     RunRestoreSessionCliCommand},
    {"backup", "[--comment TEXT]", "back up every dataset into the dBase backup tables", true,
     RunBackupCliCommand},
    {"backups", "", "list the backups: identifier, name, time stamp, comment", true,
     RunBackupsListCommand},
    {"restore-backup", "ID", "replace every dataset by the records of backup ID", true,
     RunRestoreBackupCliCommand},
    {"delete-backup", "ID", "delete backup ID and its records from every backup table", true,
     RunDeleteBackupCommand},
    {"clear-backups", "", "delete every backup", true, RunClearBackupsCliCommand},
    {"initial-dbf-export", "", "write every dataset to a new dBase table (only missing tables)",
     true, RunInitialDBFExportCliCommand},
    {"single", "PRODUCT [QUANTITY]",
     "single-product MRP of a product: its component rows, then its footer row", true,
     RunSingleCommand},
    {"append-orders", "", "append all orders to the list of active production orders", true,
     RunAppendOrdersCommand},
    {"append-order", "ORDER", "append one order (by its Order) to the active orders", true,
     RunAppendOrderCommand},
    {"append-product", "PRODUCT", "append a product with its base quantity to the active orders",
     true, RunAppendProductCommand},
    {"move-order", "ID POSITION",
     "move the active order with MultipleMRPProductsId ID to POSITION (renumbers the list)", true,
     RunMoveOrderCommand},
    {"validate-orders", "", "validate (and repair) the active orders; exit 1 when invalid", true,
     RunValidateOrdersCliCommand},
    {"validate-data", "", "validate products and bills of materials; exit 1 when invalid", true,
     RunValidateDataCliCommand},
    {"mrp",
     "[--partial] [--validate=on|off] [--explode=on|off] [--constraints=on|off] "
     "[--consolidate-before=on|off] [--consolidate-after=on|off]",
     "full MRP calculation of the active orders (--partial: partial recalculation)", true,
     RunMrpCommand},
    {"usage", "", "calculate the materials usage list (unique components)", true, RunUsageCommand},
    {"explain", "COMPONENT [--csv]",
     "why a component is short and bought in its quantity, after the last calculation", true,
     RunExplainCommand},
    {"buildable", "PRODUCT",
     "how much of a product the stock allows now over all levels of its bills of materials", true,
     RunBuildableCommand},
    {"consolidate-orders", "", "fuse the active orders of each product into one", true,
     RunConsolidateOrdersCliCommand},
    {"apply-constraints", "", "apply the quantity constraints to the active orders", true,
     RunApplyConstraintsCliCommand},
    {"consolidate-purchases", "", "fuse the purchase list items of each component into one", true,
     RunConsolidatePurchasesCliCommand},
    {"export", "DATASET FILE [--delimiter \";\"|\",\"] [--decimal \",\"|\".\"]",
     "write every record of a dataset to a CSV file for a spreadsheet", true, RunExportCommand},
    {"options", "[set FIELD VALUE]",
     "print the program options; set one (empty VALUE: null) and apply them", true,
     RunOptionsCommand},
    {"report", "NAME --pdf FILE [--current KEY]",
     "print a report or grid printout to a PDF file (KEY: the current product, order or "
     "component)",
     true, RunReportCommand},
    {"import-variant", "NAME",
     "create an import variant with its five destination tables; prints its id", true,
     RunImportVariantCommand},
    {"import-variants", "",
     "list the import variants: source files, destination tables, field assignments", true,
     RunImportVariantsCommand},
    {"import-add-file", "VARIANT FILE [--delimiter C]",
     "add a source file (delimiter guessed and taken as --answer says, or C, or tab)", true,
     RunImportAddFileCommand},
    {"import-assign", "VARIANT DEST_TABLE SOURCE_TABLE",
     "feed a destination table from a source file (its name as listed, e.g. items.csv)", true,
     RunImportAssignCommand},
    {"import-assign-field", "VARIANT DEST_TABLE DEST_FIELD SOURCE_FIELD",
     "feed a destination field from a column of its table's source file", true,
     RunImportAssignFieldCommand},
    {"import", "[VARIANT]",
     "run an import variant (by id or name; default the current one), print the import log", true,
     RunImportCommand},
};

}  // namespace

// Returns the static table by reference. The table lives as long as the program, so callers may
// hold on to pointers or references to its entries.
const std::vector<TCliCommand>& CliCommands() { return kCommands; }

// A linear search with exact, case-sensitive equality. For example, "Backup" or "backup " returns
// nullptr. Null means an unknown command, so the caller must check for it before calling Run.
const TCliCommand* FindCliCommand(std::string_view name) {
    for (const TCliCommand& command : kCommands) {
        if (name == command.Name) return &command;
    }
    return nullptr;
}
