/*
 * Prepares and runs the sql command. The script comes from the single argument, or from standard
 * input when the argument is "-". Line breaks are flattened to blanks, the folder's decimal
 * separator option is applied, and the script is passed to RunSqlScriptCommand, whose status
 * becomes the exit status.
 */
#include "cli/SqlCommand.h"

#include <iostream>
#include <iterator>

#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "platform/TextCompare.h"
#include "sql/qelRecordSet.h"
#include "sql/qelSQL.h"

void ApplyNumberFormatOptionOfFolder(const std::string& dataFolder) {
    TqelRecordSet options;
    // When the options file cannot be loaded, lacks the column, has no records or has a short
    // first record, the number format is left unchanged.
    if (!options.LoadFromFile(JoinPath(dataFolder, "MervaneOptions.csv"))) return;
    const int column = options.IndexOfField("DecimalSeparator");
    if (column < 0 || options.RecordCount() == 0) return;
    const TqelRecord& first = options.Records.front();
    // The first record can hold fewer fields than the header names, so the column index is checked
    // against it.
    if (column >= first.FieldCount()) return;
    ApplyDecimalSeparatorOption(Trim(first.Field(column).value));
}

int RunSqlCommand(TCliContext& context) {
    if (context.Arguments.size() != 1) {
        throw TCliUsageError{"sql takes one script (\"-\" reads it from standard input)"};
    }
    std::string script = context.Arguments.front();
    if (script == "-") {
        // "-" reads standard input to its end, line breaks included; the loop below then replaces
        // them.
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    // The engine takes a script as one line, as the query datasets hand it
    // over; a script typed over several lines is joined with blanks.
    for (char& character : script) {
        // For example, "select *\r\nfrom T" becomes "select *  from T", with one blank for each of
        // the two characters.
        if (character == '\r' || character == '\n') character = ' ';
    }
    // The folder's decimal separator is in force before the script runs.
    ApplyNumberFormatOptionOfFolder(context.DataFolder);
    return RunSqlScriptCommand(context.DataFolder, script, *context.Out, *context.Err);
}
