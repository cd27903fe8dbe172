/*
 * Runs the import commands by moving the cursors of the import page's datasets on the installed
 * data module, then calling the page's procedures, which act on the current rows. A command
 * locates the variant first, then its destination table or source file, then a field. The nested
 * walks here treat ImportFromTables and ImportToTables as the rows of the current variant, and the
 * field datasets as those of the current table. A failed lookup ends the command with a message
 * naming what is missing.
 */
#include "cli/ImportCommands.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/CliArguments.h"
#include "cli/ConsoleDialogs.h"
#include "import/ImportRun.h"
#include "import/ImportVariants.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

TDataModuleMervaneDatabase& Module() { return DataModuleMervaneDatabase(); }

std::string Text(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsString();
}

// Makes the variant named by its id or its name the current one.
void LocateVariant(const std::string& variant) {
    TNimbQueryDataSet& variants = Module().ImportVariants;
    // A numeric text is tried first as an id, then as a name. With "12", a variant whose id is 12
    // wins over one named "12". A text that is not a number is looked up only by Name.
    const std::optional<int32_t> id = StrToIntStrict(variant);
    if (variants.Active() && id && variants.Locate("ImportVariantsId", TVariant(*id))) return;
    LocateOrFail(variants, "Name", TVariant(variant),
                 "There is no import variant with the id or name " + variant + ".");
}

// Makes the variant's destination table of that name (letter case ignored)
// the current one.
void LocateDestinationTable(const std::string& variant, const std::string& table) {
    TNimbQueryDataSet& tables = Module().ImportToTables;
    // Matching ignores letter case, so "orders" finds "ORDERS".
    if (!tables.Locate("DestinationTable", TVariant(table), loCaseInsensitive)) {
        throw EMervaneError("The import variant " + variant + " has no destination table " + table +
                            ".");
    }
}

std::string DelimiterName(const std::string& delimiter) {
    // An empty delimiter, or one starting with code 0, counts as none. Tab is shown by name and
    // any other delimiter in double quotes.
    if (delimiter.empty() || delimiter[0] == '\0') return "none";
    if (delimiter == "\t") return "tab";
    return "\"" + delimiter + "\"";
}

std::string SourceDescription(const TDataSet& row) {
    return Text(row, "SourceTable") + " in " + Text(row, "SourceTablePath") + ", delimiter " +
           DelimiterName(Text(row, "SourceTableDelimiter"));
}

// The current source file and its columns.
void PrintSourceFile(std::ostream& out) {
    TDataModuleMervaneDatabase& module = Module();
    // The row printed is the current one of ImportFromTables; walking its columns leaves the
    // ImportFromFields cursor at their end.
    out << "  Source file " << Text(module.ImportFromTables, "ImportFromTablesId") << ": "
        << SourceDescription(module.ImportFromTables) << "\n    Columns:";
    const char* separator = " ";
    TNimbQueryDataSet& fields = module.ImportFromFields;
    for (fields.First(); !fields.Eof(); fields.Next()) {
        out << separator << Text(fields, "SourceField");
        separator = ", ";
    }
    out << "\n";
}

// The current destination table and its fields.
void PrintDestinationTable(std::ostream& out) {
    TDataModuleMervaneDatabase& module = Module();
    const TDataSet& table = module.ImportToTables;
    out << "  Destination table " << Text(table, "ImportToTablesId") << ": "
        << Text(table, "DestinationTable") << ", "
        << (table.FieldByName("ToBeImported").AsBoolean() ? "to be imported"
                                                          : "not to be imported");
    // An empty SourceTable means no source file is assigned, so no "from" part is printed.
    if (!Text(table, "SourceTable").empty()) out << ", from " << SourceDescription(table);
    out << "\n";
    TNimbQueryDataSet& fields = module.ImportToFields;
    for (fields.First(); !fields.Eof(); fields.Next()) {
        out << "    " << Text(fields, "DestinationField");
        const std::string source = Text(fields, "SourceField");
        if (!source.empty()) out << " <- " << source;
        out << "\n";
    }
}

// Accepts "tab" or exactly one character, so "," works but "" or ";;" is a usage error.
char DelimiterArgument(const std::string& text) {
    if (text == "tab") return '\t';
    if (text.size() != 1) throw TCliUsageError{"--delimiter takes one character or tab"};
    return text[0];
}

}  // namespace

int RunImportVariantCommand(TCliContext& context) {
    RequireArgumentCount(context, 1, 1, "import-variant");
    TNimbQueryDataSet& variants = Module().ImportVariants;
    variants.Append();
    variants.FieldByName("Name").SetAsString(context.Arguments[0]);
    variants.Post();
    *context.Out << Text(variants, "ImportVariantsId") << "\n";
    return kExitSuccess;
}

int RunImportVariantsCommand(TCliContext& context) {
    RequireArgumentCount(context, 0, 0, "import-variants");
    TDataModuleMervaneDatabase& module = Module();
    // Walking the rows must not move the source grids along.
    const TCalculationInProgressGuard quiet;
    std::ostream& out = *context.Out;
    TNimbQueryDataSet& variants = module.ImportVariants;
    // For each variant, the inner walks list its source files and destination tables, and each
    // PrintSourceFile call in turn walks that file's columns.
    for (variants.First(); !variants.Eof(); variants.Next()) {
        out << "Import variant " << Text(variants, "ImportVariantsId") << ": "
            << Text(variants, "Name") << "\n";
        TNimbQueryDataSet& sources = module.ImportFromTables;
        for (sources.First(); !sources.Eof(); sources.Next()) PrintSourceFile(out);
        TNimbQueryDataSet& tables = module.ImportToTables;
        for (tables.First(); !tables.Eof(); tables.Next()) PrintDestinationTable(out);
    }
    return kExitSuccess;
}

int RunImportAddFileCommand(TCliContext& context) {
    std::vector<std::string> positional;
    std::optional<char> delimiter;
    const std::vector<std::string>& arguments = context.Arguments;
    // --delimiter may stand anywhere among the arguments. Every argument that OptionArgument does
    // not take is positional, and a repeated --delimiter keeps the last value.
    for (size_t index = 0; index < arguments.size(); ++index) {
        if (const auto value = OptionArgument(arguments, index, "--delimiter")) {
            delimiter = DelimiterArgument(*value);
        } else {
            positional.push_back(arguments[index]);
        }
    }
    if (positional.size() != 2) throw TCliUsageError{"import-add-file takes 2 arguments"};
    LocateVariant(positional[0]);
    // Without --delimiter the selection starts with ";", the delimiter also used when the guess is
    // declined.
    TImportSourceSelection selection{positional[1], delimiter ? std::string(1, *delimiter) : ";"};
    bool added = false;
    // The temporary dialogs answer no, print to the error stream and are installed only for this
    // call, so other questions still follow --answer.
    if (delimiter) {
        // A given delimiter declines the guess, as choosing it in the
        // delimiter box and answering No does.
        TConsoleDialogs declining(*context.Err, false);
        const TDialogsScope scope(declining);
        added = AddFileToImportFromTables(selection);
    } else {
        added = AddFileToImportFromTables(selection);
    }
    // A file that could not be added ends with status 1 and no printed row.
    if (!added) return kExitFailure;
    PrintSourceFile(*context.Out);
    return kExitSuccess;
}

int RunImportAssignCommand(TCliContext& context) {
    // The order matters: the destination table and the source file are looked up among the located
    // variant's rows, and AssignImportFromTables acts on the current rows.
    RequireArgumentCount(context, 3, 3, "import-assign");
    const std::string& variant = context.Arguments[0];
    LocateVariant(variant);
    LocateDestinationTable(variant, context.Arguments[1]);
    LocateOrFail(
        Module().ImportFromTables, "SourceTable", TVariant(context.Arguments[2]),
        "The import variant " + variant + " has no source file " + context.Arguments[2] + ".");
    AssignImportFromTables();
    return kExitSuccess;
}

int RunImportAssignFieldCommand(TCliContext& context) {
    RequireArgumentCount(context, 4, 4, "import-assign-field");
    const std::vector<std::string>& arguments = context.Arguments;
    const std::string& variant = arguments[0];
    LocateVariant(variant);
    LocateDestinationTable(variant, arguments[1]);
    TDataModuleMervaneDatabase& module = Module();
    if (!module.ImportToFields.Locate("DestinationField", TVariant(arguments[2]),
                                      loCaseInsensitive)) {
        throw EMervaneError("The destination table " + arguments[1] + " has no field " +
                            arguments[2] + ".");
    }
    // The source file is the one the destination table names. When it names none, no column is
    // looked up and AssignImportFromFields is left to give the page's message.
    const std::string source = Text(module.ImportToTables, "SourceTable");
    if (!source.empty()) {
        LocateOrFail(module.ImportFromTables, "SourceTable", TVariant(source),
                     "The import variant " + variant + " has no source file " + source + ".");
        LocateOrFail(module.ImportFromFields, "SourceField", TVariant(arguments[3]),
                     "The source file " + source + " has no column " + arguments[3] + ".");
    }
    return AssignImportFromFields() ? kExitSuccess : kExitFailure;
}

int RunImportCommand(TCliContext& context) {
    RequireArgumentCount(context, 0, 1, "import");
    // Without a variant argument the current row is used, which after start-up is the first; only
    // an empty variant table is an error here.
    if (context.Arguments.empty()) {
        if (Module().ImportVariants.IsEmpty()) throw EMervaneError("There is no import variant.");
    } else {
        LocateVariant(context.Arguments[0]);
    }
    // Only TImportOutcome::Failed gives status 1; every other outcome counts as success.
    return RunImportDataCommand() == TImportOutcome::Failed ? kExitFailure : kExitSuccess;
}
