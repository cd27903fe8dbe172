#pragma once
// Import variants: the saved mappings from outside delimited text files to
// the five planning tables, and the commands of the import page that build
// them. All procedures work on the current rows of the import datasets of
// DataModuleMervaneDatabase() (ImportVariants, with its details
// ImportToTables -> ImportToFields and ImportFromTables -> ImportFromFields,
// linked by master/detail filtration and referential keys), show their
// messages through Dialogs() and change nothing else. Errors of the dataset
// layer propagate to the caller.

#include <string>
#include <vector>

// The planning tables an import can fill, in their design order.
const std::vector<std::string>& ImportDestinationTables();

// The body of the after-post rule of a new ImportVariants row: shows "New
// import variant is inserted, so I am going to insert new records to
// dependent ImportToTables dataset." and appends one ImportToTables row per
// destination table (DestinationTable := its name) and, below it, one
// ImportToFields row per field definition of that dataset whose name does
// not contain "Id" (case-sensitive), in definition order.
void InsertImportVariantDestinations();

// What the import page's selectors hold: the file name box
// (FileNameEditImportSourceFile) and the delimiter box (ComboBoxDelimiter).
struct TImportSourceSelection {
    std::string FileName;
    std::string DelimiterText;
};

// The guessed delimiter of a file: the first of ",", ";", tab, "@", "#" that
// occurs in its first line; code 0 when none does or the file cannot be read.
char DetectDelimiter(const std::string& fileName);

// The delimiter that the delimiter box's text names: one of ",", ";", tab,
// "@", "#" matched by IndexOfText. Any other single character is taken as it
// stands (a typed delimiter); a longer or empty text gives ";", the box's
// first item.
char DelimiterOfSelection(const std::string& text);

// "Add file to list": adds the chosen file to ImportFromTables (SourceTable =
// the name after the last "/" or "\", SourceTablePath = everything up to and
// including it, SourceTableDelimiter) with one ImportFromFields row per
// column of its first line. Asks whether to take the guessed delimiter
// (Yes: the guess, also put into selection.DelimiterText; No: the one the
// box names). Returns false, after "File specified in dialog does not
// exist! Canceling...", when there is no such file. A delimiter the reader
// refuses shows "I can not get delimiter" (the reader's own is used); a file
// that does not read, or whose first line is malformed, shows "I can not
// load csv file" and the row is added with the columns read before the fault.
bool AddFileToImportFromTables(TImportSourceSelection& selection);

// "Reload source fields": replaces the ImportFromFields rows of the current
// ImportFromTables row by the columns of its file (SourceTablePath +
// SourceTable, else the data folder + both). A file that is not found
// shows "Source table <table> could not be found.Check the source table
// path: <path>"; a malformed first line shows "I can not load csv file";
// either way the fields stay as they were and the result is false.
bool ReloadSourceFields();

// "=" beside the tables: copies SourceTable, SourceTablePath and
// SourceTableDelimiter of the current ImportFromTables row into the current
// ImportToTables row and sets ToBeImported.
void AssignImportFromTables();

// "=" beside the fields: SourceField of the current ImportToFields row :=
// that of the current ImportFromFields row, when the current destination
// table has a SourceTable and it is the current source table's. Otherwise shows
// "Source table is not assigned to the destination table. You must assign a
// source table to the destination table in order to be able to assign
// fields." (no source table) or "Another source table is already assigned
// to the destination table. It is not allowed to assign fields from
// multiple source tables." and returns false.
bool AssignImportFromFields();

// "<>" and "<<>>": break assignments. The table's "<>" sets SourceTable,
// SourceTablePath and SourceTableDelimiter of the current destination table
// to null; its "<<>>" sets SourceTable and SourceTablePath of every
// destination table of the variant to empty text (the delimiter stays). The
// fields' "<>" and "<<>>" set SourceField of the current destination field,
// or of every field of the current destination table, to empty text. None
// changes ToBeImported.
void BreakAssignmentImportFromTables();
void BreakAllAssignmentsImportFromTables();
void BreakAssignmentImportFromFields();
void BreakAllAssignmentsImportFromFields();

// The synchronised browsing: after a scroll of ImportToTables (in browse
// state) the ImportFromTables row with the same SourceTable becomes current;
// after a scroll of ImportToFields the ImportFromFields row with the same
// SourceField. Nothing happens when there is none.
void ImportToTablesAfterScroll();
void ImportToFieldsAfterScroll();

// Installs the three bodies above into ImportRuleHooks().
void InstallImportProcedureHooks();
