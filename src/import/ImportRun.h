#pragma once
// The import run: the current import variant (ImportVariants with its
// ImportToTables and ImportToFields rows) replaces the rows of every planning
// table it marks with the rows of that table's source file, field by field
// as the variant maps them. Log lines go through AppendToImportLog, the
// source files are read through SdfDataSetTemporary().
//
// Log lines, exactly (times "hh:mm:ss"):
//   "Data import started at: <time>."
//   "Starting import of dataset: <table> from external CSV table: <file>"
//   "Finished import of dataset: <table> from external CSV table: <file>"
//   "Data import finished at: <time>."
//   "Time used for data import: <elapsed>."
// and the failures:
//   "Error: Source table <table> could not be found.Import procedure
//    stopped. Please, check the source table path: <path> <reason>" and
//   "Exiting because of the error..." (no file opens: the run ends, without
//    its two finishing lines);
//   "Error in procedure DoImportATable: <message>" and "Exiting because of
//    the error...." (the table's import stops; the next table follows);
//   "Error: I could not perform import for the import variant id: <id>,
//    import variant name: <name>, item in the ImportToTables, ID: <id>"
//    followed by ", because Destination table name is missing!",
//    ", because Source table name is missing!",
//    ", because Source table path is missing!" or
//    ", because Destination table <name> is not one of the tables Products,
//    Boms, Stocks, Orders, QuantityConstraints!" (one line per fault; the
//    row is skipped).
// Messages about a place in a source file begin "<file>, line <N>: ", and
// those about one value "<file>, line <N>, column \"<name>\": ".

// "Import data": the warning "This action will irreversibly delete current
// data and you will loose all data, unless you make backup.\r\n Are you sure
// you want to start new data import?" (OK/Cancel), then "I am going to import
// data according to import matrix. Please, be patient...", ImportData and
// "Data importing finished!". Returns false when cancelled, otherwise what
// ImportData returned.
enum class TImportOutcome { Cancelled, Imported, Failed };
TImportOutcome RunImportDataCommand();

// Runs every ImportToTables row of the current variant, first to last, with
// ImportInProgress and CalculationInProgress set and the controls of the
// three variant datasets disabled (all restored at the end, also after an
// error). A row marked ToBeImported with its destination, source table and
// path runs ImportDataset on its opened source file; a marked row that lacks
// one of them, or whose destination is not one of the five tables, is
// logged and skipped; unmarked rows are skipped silently. True when every
// marked row was imported without an error line.
bool ImportData();

// Imports the current ImportToTables row from the open SdfDataSetTemporary()
// into its destination: points MemDatasetImport at it, switches off its
// persistent save, its referential keys, the master/detail filtration of its
// details and its own filtering, logs the start, runs DoImportATable, logs
// the end, writes the table file once and restores every setting (also
// after an error, which then propagates). True when DoImportATable was.
bool ImportDataset();

// Empties MemDatasetImport (in memory; ImportDataset writes the file) and
// appends one row per source record, each mapped field set through the
// destination field's own text conversion (an empty text gives null to a
// number field; numbers are read with the program's decimal separator),
// then posts it (the record rules run in their reduced form). The first
// fault (a malformed record, a mapped column or field that does not exist, a
// value that does not convert) drops the pending row, logs the two error
// lines and ends the table's import: the rows before it stay. Returns false
// after a fault.
bool DoImportATable();
