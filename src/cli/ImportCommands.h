#pragma once
// mervane-cli commands of the data import, so that a whole import variant
// can be set up and run from a script: import-variant, import-variants,
// import-add-file, import-assign, import-assign-field, import. Each runs the
// import page's procedure (import/ImportVariants.h, import/ImportRun.h)
// inside the session start-up and close. VARIANT is a variant's
// ImportVariantsId or its Name; an unknown one fails with "There is no
// import variant with the id or name <VARIANT>.".

#include "cli/CliContext.h"

// import-variant NAME: posts a new variant (it receives its five destination
// tables and their fields) and prints its ImportVariantsId.
int RunImportVariantCommand(TCliContext& context);

// import-variants: every variant with its source files and their columns,
// and its destination tables with their sources and field assignments.
int RunImportVariantsCommand(TCliContext& context);

// import-add-file VARIANT FILE [--delimiter C]: "Add file to list" for the
// variant. Without --delimiter the guessed delimiter is taken or declined as
// --answer says (declined: ";"); with it, the guess is declined and C is
// used (one character, or "tab"). Prints the new source file's row; exit 1
// when the file does not exist.
int RunImportAddFileCommand(TCliContext& context);

// import-assign VARIANT DEST_TABLE SOURCE_TABLE: assigns the source file
// (its SourceTable, the file name as import-variants lists it) to the
// destination table (letter case ignored) and marks it to be imported.
int RunImportAssignCommand(TCliContext& context);

// import-assign-field VARIANT DEST_TABLE DEST_FIELD SOURCE_FIELD: assigns a
// column of the destination table's source file to a destination field;
// exit 1, with the page's message, when the table has no source file.
int RunImportAssignFieldCommand(TCliContext& context);

// import [VARIANT]: "Import data" on the variant (default: the current one,
// the first after start-up), with its question; the import log goes to the
// output. Exit 1 when a table could not be imported.
int RunImportCommand(TCliContext& context);
