/*
 * Maintains the variant tables the import run reads: it seeds ImportToTables and ImportToFields
 * for a new variant, registers a source CSV file in ImportFromTables with one ImportFromFields row
 * per column, and copies or clears source assignments on the destination rows. Source files are
 * read through the shared SdfDataSetTemporary(), which each reading function closes again when it
 * leaves. The after-scroll handlers move the current source rows to match the current destination
 * rows, and InstallImportProcedureHooks wires the new-variant and scroll handlers into
 * ImportRuleHooks().
 */
#include "import/ImportVariants.h"

#include <fstream>

#include "import/SdfDataSet.h"
#include "import/internal/SourceTable.h"
#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/ScopeExit.h"
#include "platform/TextCompare.h"

namespace {

TDataModuleMervaneDatabase& Module() { return DataModuleMervaneDatabase(); }

const std::vector<std::string>& SelectableDelimiters() {
    // Order matters: DetectDelimiter returns the first of these found in the first line, so a line
    // with both commas and semicolons gives ','.
    static const std::vector<std::string> delimiters = {",", ";", "\t", "@", "#"};
    return delimiters;
}

std::string Text(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsString();
}

// Appends one row with a single text field set and posts it.
void AppendTextRow(TDataSet& dataset, const char* field, const std::string& value) {
    dataset.Append();
    dataset.FieldByName(field).SetAsString(value);
    dataset.Post();
}

// One ImportFromFields row per column, below the current source table.
void AppendSourceFields(const std::vector<std::string>& columns) {
    for (const std::string& column : columns) {
        AppendTextRow(Module().ImportFromFields, "SourceField", column);
    }
}

// Calls edit on every visible row of the dataset, identified first by the
// identifier field, so that a post that moves a row in the current order
// neither skips nor repeats one.
template <typename TEdit>
void EditEveryVisibleRow(TDataSet& dataset, const char* idField, TEdit edit) {
    std::vector<int32_t> ids;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        ids.push_back(dataset.FieldByName(idField).AsInteger());
    }
    for (int32_t id : ids) {
        // A row whose ID no longer locates is skipped, not edited.
        if (!dataset.Locate(idField, TVariant(id))) continue;
        dataset.Edit();
        edit(dataset);
        dataset.Post();
    }
}

// Splits a file name after its last "/" or "\": the folder keeps the
// separator, the table is the rest.
void SplitFileName(const std::string& fileName, std::string& folder, std::string& table) {
    const size_t separator = fileName.find_last_of("/\\");
    // For "C:\data\orders.csv" the folder is "C:\data\" and the table "orders.csv"; a name without
    // a separator gives an empty folder.
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    folder = fileName.substr(0, start);
    table = fileName.substr(start);
}

}  // namespace

const std::vector<std::string>& ImportDestinationTables() {
    // The same five names are the destinations the import run accepts and the tables a new variant
    // is seeded with.
    static const std::vector<std::string> tables = {"Products", "Boms", "Stocks", "Orders",
                                                    "QuantityConstraints"};
    return tables;
}

void InsertImportVariantDestinations() {
    Dialogs().ShowMessage(
        "New import variant is inserted, so I am going to insert new records to dependent "
        "ImportToTables dataset.");
    TDataModuleMervaneDatabase& module = Module();
    // Each destination table gets one ImportToTables row, followed by ImportToFields rows for its
    // fields.
    for (const std::string& table : ImportDestinationTables()) {
        AppendTextRow(module.ImportToTables, "DestinationTable", table);
        for (const TFieldDef& def : module.DatasetByName(table).FieldDefs().Items()) {
            // std::string::find is case-sensitive, so any field whose name contains "Id" anywhere
            // gets no mapping row, while "ID" or "id" do.
            if (def.Name.find("Id") != std::string::npos) continue;
            AppendTextRow(module.ImportToFields, "DestinationField", def.Name);
        }
    }
}

char DetectDelimiter(const std::string& fileName) {
    // A file that does not open leaves the first line empty, so the result is '\0'; in binary mode
    // a trailing "\r" stays in the line but is none of the candidates.
    std::ifstream file(fileName, std::ios::binary);
    std::string firstLine;
    std::getline(file, firstLine);
    for (const std::string& delimiter : SelectableDelimiters()) {
        if (firstLine.find(delimiter[0]) != std::string::npos) return delimiter[0];
    }
    return '\0';
}

char DelimiterOfSelection(const std::string& text) {
    const int index = IndexOfText(text, SelectableDelimiters());
    if (index >= 0) return SelectableDelimiters()[index][0];
    // A text not in the list is used when it is one character, otherwise ';': "|" gives '|', while
    // "" or "ab" give ';'.
    return text.size() == 1 ? text[0] : ';';
}

bool AddFileToImportFromTables(TImportSourceSelection& selection) {
    const std::string fileName = selection.FileName;
    if (!FileExists(fileName)) {
        Dialogs().ShowMessage("File specified in dialog does not exist! Canceling...");
        return false;
    }
    std::string folder;
    std::string table;
    SplitFileName(fileName, folder, table);
    const char guess = DetectDelimiter(fileName);
    const TModalResult answer = Dialogs().MessageDlg(
        "I have automatically determined separator character in specified CSV file to be: \"" +
            std::string(1, guess) + "\". Do you want me to set this as separator?",
        TMsgDlgType::Confirmation, mbYes | mbNo);
    // With Yes the guess is used and also replaces the selection's delimiter text; with No the
    // selection's own text decides through DelimiterOfSelection.
    char delimiter = guess;
    if (answer == TModalResult::Yes) {
        selection.DelimiterText = std::string(1, guess);
    } else {
        delimiter = DelimiterOfSelection(selection.DelimiterText);
    }

    TSdfDataSet& reader = SdfDataSetTemporary();
    TScopeExit closing([&reader] { reader.Close(); });
    reader.Close();
    try {
        reader.SetDelimiter(delimiter);
    } catch (const EMervaneError&) {
        Dialogs().ShowMessage("I can not get delimiter");
    }
    // A rejected delimiter is only reported; reading it back stores the delimiter the reader
    // really uses.
    delimiter = reader.Delimiter();
    try {
        // A file that fails to load is only reported; the source row is still appended below.
        reader.Open(fileName);
        if (!reader.HeaderError().empty()) Dialogs().ShowMessage("I can not load csv file");
    } catch (const EMervaneError&) {
        Dialogs().ShowMessage("I can not load csv file");
    }

    TDataModuleMervaneDatabase& module = Module();
    module.ImportFromTables.Append();
    module.ImportFromTables.FieldByName("SourceTable").SetAsString(table);
    module.ImportFromTables.FieldByName("SourceTablePath").SetAsString(folder);
    module.ImportFromTables.FieldByName("SourceTableDelimiter")
        .SetAsString(std::string(1, delimiter));
    module.ImportFromTables.Post();
    // The column rows are appended after the post, so they sit below the newly added source row.
    AppendSourceFields(reader.FieldNames());
    return true;
}

bool ReloadSourceFields() {
    TDataModuleMervaneDatabase& module = Module();
    TNimbQueryDataSet& sources = module.ImportFromTables;
    const std::string table = Text(sources, "SourceTable");
    const std::string folder = Text(sources, "SourceTablePath");
    TSdfDataSet& reader = SdfDataSetTemporary();
    TScopeExit closing([&reader] { reader.Close(); });
    try {
        // OpenSourceTable gets the stored folder and table name with the row's delimiter.
        import_internal::OpenSourceTable(
            reader, import_internal::DelimiterOfText(Text(sources, "SourceTableDelimiter")), folder,
            table);
    } catch (const EMervaneError&) {
        Dialogs().ShowMessage("Source table " + table + " could not be found." +
                              "Check the source table path: " + folder);
        return false;
    }
    if (!reader.HeaderError().empty()) {
        Dialogs().ShowMessage("I can not load csv file");
        return false;
    }
    TNimbQueryDataSet& fields = module.ImportFromFields;
    // Deleting from the first row until the dataset is empty removes the current source's old
    // column rows before the new ones are appended.
    fields.First();
    while (!fields.IsEmpty()) fields.Delete();
    AppendSourceFields(reader.FieldNames());
    return true;
}

void AssignImportFromTables() {
    TDataModuleMervaneDatabase& module = Module();
    TNimbQueryDataSet& destination = module.ImportToTables;
    const TNimbQueryDataSet& source = module.ImportFromTables;
    // Copies the current source row's file fields onto the current destination row and marks that
    // row for import.
    destination.Edit();
    for (const char* field : {"SourceTable", "SourceTablePath", "SourceTableDelimiter"}) {
        destination.FieldByName(field).SetValue(source.FieldByName(field).Value());
    }
    destination.FieldByName("ToBeImported").SetAsBoolean(true);
    destination.Post();
}

bool AssignImportFromFields() {
    TDataModuleMervaneDatabase& module = Module();
    const std::string assigned = Text(module.ImportToTables, "SourceTable");
    // With no source table assigned there is nothing to assign from, also
    // when the current source row happens to have no name either.
    if (assigned.empty() || assigned != Text(module.ImportFromTables, "SourceTable")) {
        Dialogs().ShowMessage(
            assigned.empty()
                ? "Source table is not assigned to the destination table. You must assign a "
                  "source table to the destination table in order to be able to assign fields."
                : "Another source table is already assigned to the destination table. It is not "
                  "allowed to assign fields from multiple source tables.");
        return false;
    }
    // Only the current ImportToFields row receives the current ImportFromFields column name.
    TNimbQueryDataSet& field = module.ImportToFields;
    field.Edit();
    field.FieldByName("SourceField").SetAsString(Text(module.ImportFromFields, "SourceField"));
    field.Post();
    return true;
}

void BreakAssignmentImportFromTables() {
    TNimbQueryDataSet& destination = Module().ImportToTables;
    // ToBeImported is left as it was, so a marked row without a source is then refused by the
    // import run's RowFaults.
    destination.Edit();
    for (const char* field : {"SourceTable", "SourceTablePath", "SourceTableDelimiter"}) {
        destination.FieldByName(field).Clear();
    }
    destination.Post();
}

void BreakAllAssignmentsImportFromTables() {
    // Only the source table and path of each visible row are emptied; the delimiter and
    // ToBeImported are kept.
    EditEveryVisibleRow(Module().ImportToTables, "ImportToTablesId", [](TDataSet& destination) {
        destination.FieldByName("SourceTable").SetAsString("");
        destination.FieldByName("SourceTablePath").SetAsString("");
    });
}

void BreakAssignmentImportFromFields() {
    TNimbQueryDataSet& field = Module().ImportToFields;
    field.Edit();
    field.FieldByName("SourceField").SetAsString("");
    field.Post();
}

void BreakAllAssignmentsImportFromFields() {
    EditEveryVisibleRow(Module().ImportToFields, "ImportToFieldsId",
                        [](TDataSet& field) { field.FieldByName("SourceField").SetAsString(""); });
}

void ImportToTablesAfterScroll() {
    TDataModuleMervaneDatabase& module = Module();
    // Nothing is done while the destination row is being inserted or edited.
    if (module.ImportToTables.State() != TDataSetState::Browse) return;
    module.ImportFromTables.Locate("SourceTable",
                                   module.ImportToTables.FieldByName("SourceTable").Value());
}

void ImportToFieldsAfterScroll() {
    TDataModuleMervaneDatabase& module = Module();
    if (module.ImportToFields.State() != TDataSetState::Browse) return;
    module.ImportFromFields.Locate("SourceField",
                                   module.ImportToFields.FieldByName("SourceField").Value());
}

void InstallImportProcedureHooks() {
    // The hooks hold plain function pointers, so a second call only assigns the same handlers
    // again.
    ImportRuleHooks().NewImportVariantPosted = InsertImportVariantDestinations;
    ImportRuleHooks().ImportToTablesAfterScroll = ImportToTablesAfterScroll;
    ImportRuleHooks().ImportToFieldsAfterScroll = ImportToFieldsAfterScroll;
}
