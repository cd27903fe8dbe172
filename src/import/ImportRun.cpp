/*
 * Runs the import of the current import variant: ImportData walks the ImportToTables rows, refuses
 * a marked row that RowFaults finds incomplete, opens the row's source file into the shared
 * SdfDataSetTemporary() and hands over to ImportDataset. ImportDataset points MemDatasetImport at
 * the destination, suspends its settings and saves it once, while DoImportATable empties it and
 * appends one row per source record through the mappings built by MappedFields. A fault inside one
 * table is logged and ends only that table, but a source file that does not open ends the whole
 * run. Scope guards restore the flags, the controls, the reader and MemDatasetImport when each
 * function is left, also by an exception.
 */
#include "import/ImportRun.h"

#include <algorithm>

#include "import/ImportVariants.h"
#include "import/SdfDataSet.h"
#include "import/internal/DestinationSuspension.h"
#include "import/internal/SourceTable.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Logs.h"
#include "platform/ScopeExit.h"
#include "platform/TextCompare.h"
#include "platform/TimeFormat.h"
#include "recordbuffer/DataSetGuards.h"

namespace {

TDataModuleMervaneDatabase& Module() { return DataModuleMervaneDatabase(); }

std::string Text(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsString();
}

// The faults that keep a marked ImportToTables row from being imported, as
// the endings of its log lines; none when it can run.
std::vector<std::string> RowFaults(const TDataSet& tables) {
    std::vector<std::string> faults;
    const std::string destination = Text(tables, "DestinationTable");
    // Every missing part adds its own fault, so one row can log up to three lines; the
    // unknown-table check only runs when a destination is named.
    if (destination.empty()) faults.push_back(", because Destination table name is missing!");
    if (Text(tables, "SourceTable").empty()) {
        faults.push_back(", because Source table name is missing!");
    }
    if (Text(tables, "SourceTablePath").empty()) {
        faults.push_back(", because Source table path is missing!");
    }
    if (!destination.empty() && IndexOfText(destination, ImportDestinationTables()) < 0) {
        faults.push_back(", because Destination table " + destination +
                         " is not one of the tables Products, Boms, Stocks, Orders, "
                         "QuantityConstraints!");
    }
    return faults;
}

void LogRowFaults(const std::vector<std::string>& faults) {
    TDataModuleMervaneDatabase& module = Module();
    // ImportToTables here is the same dataset ImportData is walking, so the ID is that of the row
    // RowFaults just checked.
    const std::string prefix =
        "Error: I could not perform import for the import variant id: " +
        Text(module.ImportVariants, "ImportVariantsId") +
        ", import variant name: " + Text(module.ImportVariants, "Name") +
        ", item in the ImportToTables, ID: " + Text(module.ImportToTables, "ImportToTablesId");
    for (const std::string& fault : faults) AppendToImportLog(prefix + fault);
}

// Opens the current row's source file; false, after the two log lines that
// end the run, when it does not open.
bool OpenCurrentSource(const TDataSet& tables) {
    const std::string table = Text(tables, "SourceTable");
    const std::string folder = Text(tables, "SourceTablePath");
    try {
        // DelimiterOfText turns the row's stored delimiter text into the character the reader
        // splits on.
        import_internal::OpenSourceTable(
            SdfDataSetTemporary(),
            import_internal::DelimiterOfText(Text(tables, "SourceTableDelimiter")), folder, table);
        return true;
    } catch (const std::exception& error) {
        AppendToImportLog("Error: Source table " + table + " could not be found." +
                          "Import procedure stopped. Please, check the source table path: " +
                          folder + " " + error.what());
        AppendToImportLog("Exiting because of the error...");
        return false;
    }
}

// Texts are stored whole and the table's next load widens a field only up to
// its maximum string size, so a longer source text is refused on import
// rather than leaving a table that cannot be loaded. 0 for a field without
// such a limit.
int MaxTextBytes(const TNimbQueryDataSet& destination, const TField& field) {
    // Fields that are not text have no byte limit.
    if (!IsTextFieldType(field.DataType())) return 0;
    const int defIndex = destination.FieldDefs().IndexOf(field.FieldName());
    if (defIndex < 0) return 0;
    const TFieldDef& def = destination.FieldDefs()[defIndex];
    // The bound is the larger of MaxSize and Size: MaxSize 100 with Size 40 allows 100 bytes,
    // MaxSize 20 with Size 40 allows 40.
    return def.MaxSize <= 0 ? 0 : std::max(def.MaxSize, def.Size);
}

// A mapped field: the destination field and the source column that feeds it.
struct TFieldMapping {
    TField* Field;
    int Column;
    std::string SourceField;
    int MaxTextBytes;  // the text field's maximum string size; 0: no limit
};

// The mappings of the current destination table, in ImportToFields order;
// rows without a source field are left out. Raises for a destination field
// or a source column that does not exist.
std::vector<TFieldMapping> MappedFields(TNimbQueryDataSet& destination, const TSdfDataSet& reader) {
    std::vector<TFieldMapping> mappings;
    TNimbQueryDataSet& fields = Module().ImportToFields;
    // Walking ImportToFields first to last keeps the mappings in its order; a row with an empty
    // SourceField maps nothing.
    for (fields.First(); !fields.Eof(); fields.Next()) {
        const std::string source = Text(fields, "SourceField");
        if (source.empty()) continue;
        TField& field = destination.FieldByName(Text(fields, "DestinationField"));
        const int column = reader.FieldIndex(source);
        if (column < 0) {
            throw EMervaneError(SourceLineMessage(
                reader.FileName(), 1, "no column \"" + source + "\" in the first line"));
        }
        // The text limit is worked out once per mapping, not once per record.
        mappings.push_back({&field, column, source, MaxTextBytes(destination, field)});
    }
    return mappings;
}

void CheckTextFits(const TFieldMapping& mapping, const std::string& text) {
    // size() counts bytes, so a multi-byte UTF-8 character uses several of the allowed bytes.
    if (mapping.MaxTextBytes <= 0 || text.size() <= static_cast<size_t>(mapping.MaxTextBytes)) {
        return;
    }
    throw EMervaneError("the text has " + std::to_string(text.size()) +
                        " bytes, more than the maximum string size of " +
                        std::to_string(mapping.MaxTextBytes));
}

// Appends and posts the destination row of the reader's current record.
void ImportRecord(TNimbQueryDataSet& destination, const TSdfDataSet& reader,
                  const std::vector<TFieldMapping>& mappings) {
    // Append leaves the destination in insert state; a throw from here on leaves the pending row
    // for DoImportATable to cancel.
    destination.Append();
    for (const TFieldMapping& mapping : mappings) {
        try {
            // The length check comes before SetAsString, so an overlong text never reaches the
            // field.
            CheckTextFits(mapping, reader.Value(mapping.Column));
            mapping.Field->SetAsString(reader.Value(mapping.Column));
        } catch (const EMervaneError& error) {
            throw EMervaneError(SourceValueMessage(reader.FileName(), reader.LineNumber(),
                                                   mapping.SourceField, error.what()));
        }
    }
    // A post error comes from the record as a whole, so its message names only the file and line,
    // no column.
    try {
        destination.Post();
    } catch (const EMervaneError& error) {
        throw EMervaneError(
            SourceLineMessage(reader.FileName(), reader.LineNumber(), error.what()));
    }
}

}  // namespace

TImportOutcome RunImportDataCommand() {
    const TModalResult answer = Dialogs().MessageDlg(
        "This action will irreversibly delete current data and you will loose all data, unless "
        "you make backup.\r\n Are you sure you want to start new data import?",
        TMsgDlgType::Warning, mbOK | mbCancel);
    // Any answer IsAffirmative rejects returns Cancelled before any data is touched.
    if (!IsAffirmative(answer)) return TImportOutcome::Cancelled;
    Dialogs().ShowMessage(
        "I am going to import data according to import matrix. Please, be patient...");
    const bool imported = ImportData();
    // The finishing message is shown after a failed import too; only the returned outcome tells
    // them apart.
    Dialogs().ShowMessage("Data importing finished!");
    return imported ? TImportOutcome::Imported : TImportOutcome::Failed;
}

bool ImportData() {
    TDataModuleMervaneDatabase& module = Module();
    // The same start reading feeds the start line and the elapsed time at the end.
    const TClockReading start = ClockNow();
    AppendToImportLog("Data import started at: " + FormatLongTime(start) + ".");
    ImportInProgress = true;
    CalculationInProgress = true;
    // Both are flags, not counters: the run clears them at its end.
    TScopeExit clearFlags([] {
        ImportInProgress = false;
        CalculationInProgress = false;
    });
    // The controls of the three variant datasets stay disabled until this guard is destroyed when
    // ImportData returns.
    const TControlsGuard controls(
        {&module.ImportVariants, &module.ImportToTables, &module.ImportToFields});
    // The shared reader is closed at the end whatever happens, since every imported row reopens
    // it.
    TScopeExit closing([] { SdfDataSetTemporary().Close(); });
    bool allImported = true;
    TNimbQueryDataSet& tables = module.ImportToTables;
    // ImportDataset and its helpers read the current row of this same dataset, so the loop
    // position chooses what they import.
    for (tables.First(); !tables.Eof(); tables.Next()) {
        if (!tables.FieldByName("ToBeImported").AsBoolean()) continue;
        const std::vector<std::string> faults = RowFaults(tables);
        if (!faults.empty()) {
            LogRowFaults(faults);
            allImported = false;
            continue;
        }
        // An unopenable source returns false at once: the guards still run, but the two finishing
        // log lines are not written.
        if (!OpenCurrentSource(tables)) return false;
        // A failed table only marks the run incomplete; the following rows are still imported.
        if (!ImportDataset()) allImported = false;
    }
    AppendToImportLog("Data import finished at: " + NowLongTime() + ".");
    AppendToImportLog("Time used for data import: " + FormatElapsed(start, ClockNow()) + ".");
    return allImported;
}

bool ImportDataset() {
    TDataModuleMervaneDatabase& module = Module();
    const TSdfDataSet& reader = SdfDataSetTemporary();
    const std::string name = Text(module.ImportToTables, "DestinationTable");
    const int index = IndexOfText(name, ImportDestinationTables());
    if (index < 0) throw EMervaneError("There is no destination table " + name + " to import into");
    // The dataset is fetched by the listed name at the found index, not by the row's own text.
    TNimbQueryDataSet& destination = module.DatasetByName(ImportDestinationTables()[index]);
    // DoImportATable finds its destination only through MemDatasetImport, so it must be set before
    // that call; the guard sets it back to null.
    module.MemDatasetImport = &destination;
    TScopeExit reset([&module] { module.MemDatasetImport = nullptr; });
    // Declared before the save guard, the suspension outlives it: the table file is written while
    // the settings are still switched off, and they are restored afterwards.
    const import_internal::TDestinationSuspension suspension(destination);
    // The table file is written once, whatever happened.
    TScopeExit save([&destination] {
        // A destination without a table name has no file and stays in memory only.
        if (!destination.TableName().empty()) destination.SaveTable();
    });
    AppendToImportLog("Starting import of dataset: " + destination.Name() +
                      " from external CSV table: " + reader.FileName());
    const bool imported = DoImportATable();
    AppendToImportLog("Finished import of dataset: " + destination.Name() +
                      " from external CSV table: " + reader.FileName());
    // On the normal path the save runs here; after an exception the same guard runs it while
    // unwinding.
    save.Run();
    return imported;
}

bool DoImportATable() {
    TNimbQueryDataSet& destination = *Module().MemDatasetImport;
    TSdfDataSet& reader = SdfDataSetTemporary();
    try {
        // Closing and reopening empty drops the destination's rows in memory only; the file
        // changes only with ImportDataset's save.
        destination.Close();
        if (!destination.OpenEmpty()) throw EMervaneError(destination.LastErrorText());
        // A source header the reader could not parse fails the table before any row is appended.
        if (!reader.HeaderError().empty()) throw EMervaneError(reader.HeaderError());
        const std::vector<TFieldMapping> mappings = MappedFields(destination, reader);
        while (reader.Next()) ImportRecord(destination, reader, mappings);
        return true;
    } catch (const std::exception& error) {
        // A row appended but not yet posted is cancelled so it does not stay pending in the
        // destination; the rows posted before it remain.
        if (destination.State() == TDataSetState::Insert ||
            destination.State() == TDataSetState::Edit) {
            destination.Cancel();
        }
        AppendToImportLog("Error in procedure DoImportATable: " + std::string(error.what()));
        AppendToImportLog("Exiting because of the error....");
        return false;
    }
}
