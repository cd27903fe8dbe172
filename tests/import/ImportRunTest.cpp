// The import run: which tables are replaced and how, the log lines, the
// rows a faulty source file leaves, and that every table the run does not
// import keeps its file byte for byte.

#include <gtest/gtest.h>

#include <regex>

#include "ImportFixture.h"
#include "import/ImportRun.h"

namespace {

// Every Products table file starts with this header, with semicolons and a CRLF ending; the
// expected file contents below are this header followed by the rows the run writes.
const char* const kProductsHeader =
    "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n";

// Replaces every clock time in each log line with "hh:mm:ss", so that "Data import started at:
// 09:05:31." compares equal to the fixed text RunLog builds. The vector is taken by value, so the
// caller's log is not touched.
std::vector<std::string> MaskTimes(std::vector<std::string> lines) {
    static const std::regex time(R"(\b\d\d:\d\d:\d\d\b)");
    for (std::string& line : lines) line = std::regex_replace(line, time, "hh:mm:ss");
    return lines;
}

// Adds to the import fixture a plant to import over, and builders for the DataImport log lines a
// run is expected to write.
class ImportRunTest : public ImportTest {
  protected:
    // Products A and B, a bill of materials for each, a stock row; then a
    // variant "V" whose Products table is fed by sources/items.csv.
    void SetUpPlant() {
        // The plant's rows go into a started module, so they are in the table files before any
        // test takes its TableFiles snapshot.
        StartUp();
        {
            // The guard lives only for this block: the rows are appended while it is held, and it
            // ends before the variant is built.
            TCalculationInProgressGuard quiet;
            AppendRow(module->Products, {{"Product", "A"}, {"ProductBaseQuantity", "1"}});
            AppendRow(module->Products, {{"Product", "B"}, {"ProductBaseQuantity", "2"}});
            // Products is placed on A, the first row, before A's bill row, and on B, the last row,
            // before B's, so each Boms row is appended while its own product is current.
            module->Products.First();
            AppendRow(module->Boms,
                      {{"Product", "A"}, {"Component", "X"}, {"ComponentBaseQuantity", "3"}});
            module->Products.Last();
            AppendRow(module->Boms,
                      {{"Product", "B"}, {"Component", "Y"}, {"ComponentBaseQuantity", "4"}});
            // The stock row gives Stocks a file that the tests then expect to stay byte for byte
            // as it is.
            AppendRow(module->Stocks, {{"Material", "X"}, {"Stock", "10"}});
        }
        // Only the header is written here; each test writes its own rows, and these column names
        // are the ones Assign maps below.
        WriteSource("items.csv", "Code,Name,Qty,Unit\n");
        NewVariant("V");
        AddSource(folder + "/sources/items.csv");
        // Comment is left unmapped, so every imported row carries "" in that column.
        Assign("Products", "items.csv",
               {{"Product", "Code"},
                {"ProductDescription", "Name"},
                {"ProductBaseQuantity", "Qty"},
                {"ProductUnits", "Unit"}});
        // Dialogs and log lines left by building the variant are cleared, so each test sees only
        // its own run.
        dialogs.Clear();
        log.DataImport.clear();
    }

    std::string ItemsPath() const { return folder + "/sources/items.csv"; }

    // Wraps the table lines in the start, finish and duration lines, already masked the way
    // MaskTimes leaves them.
    std::vector<std::string> RunLog(const std::vector<std::string>& tableLines) const {
        std::vector<std::string> lines = {"Data import started at: hh:mm:ss."};
        lines.insert(lines.end(), tableLines.begin(), tableLines.end());
        lines.push_back("Data import finished at: hh:mm:ss.");
        lines.push_back("Time used for data import: hh:mm:ss.");
        return lines;
    }
    // With an error, two lines go between the start and finish lines: TableLog("Products", p, "e")
    // gives four lines, and without an error it gives two.
    std::vector<std::string> TableLog(const std::string& table, const std::string& file,
                                      const std::string& error = "") const {
        std::vector<std::string> lines = {"Starting import of dataset: " + table +
                                          " from external CSV table: " + file};
        if (!error.empty()) {
            lines.push_back("Error in procedure DoImportATable: " + error);
            lines.push_back("Exiting because of the error....");
        }
        lines.push_back("Finished import of dataset: " + table +
                        " from external CSV table: " + file);
        return lines;
    }
};

TEST_F(ImportRunTest, MarkedTableIsReplacedAndNothingCascades) {
    SetUpPlant();
    // The quantity column is unmapped: the record rule makes null 0.
    LocateOrFail(module->ImportToFields, "DestinationField", "ProductBaseQuantity");
    BreakAssignmentImportFromFields();
    // This source has CRLF endings and a quoted field holding the delimiter ("Crank, left"). Its
    // second row has an empty Name and Unit, which come out as "" in the file.
    WriteSource("items.csv", "Code,Name,Qty,Unit\r\n\"C\",\"Crank, left\",5,pcs\r\nA,,7,\r\n");
    const auto before = TableFiles();
    // The Products file must be written exactly once by the run, as checked below.
    const uint64_t writes = OwnWriteCount(FilePath("Products"));

    // OK answers the confirmation question; the test with Cancel shows the other branch.
    dialogs.Answers.push_back(TModalResult::OK);
    EXPECT_EQ(RunImportDataCommand(), TImportOutcome::Imported);
    EXPECT_EQ(dialogs.Questions(),
              std::vector<std::string>{
                  "This action will irreversibly delete current data and you will loose all "
                  "data, unless you make backup.\r\n Are you sure you want to start new data "
                  "import?"});
    // The first recorded dialog event is that question, and it is shown as a warning.
    EXPECT_EQ(dialogs.Events[0].Type, TMsgDlgType::Warning);
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{
                  "I am going to import data according to import matrix. Please, be patient...",
                  "Data importing finished!"}));
    EXPECT_EQ(MaskTimes(log.DataImport), RunLog(TableLog("Products", ItemsPath())));

    // Identifiers numbered afresh in file order; B is gone, its bill stays.
    EXPECT_EQ(ReadFile("Products"), std::string(kProductsHeader) +
                                        "1;\"C\";\"Crank, left\";0;\"pcs\";\"\"\r\n"
                                        "2;\"A\";\"\";0;\"\";\"\"\r\n");
    EXPECT_EQ(OwnWriteCount(FilePath("Products")), writes + 1);
    ExpectUnchangedBut(before, {"Products.csv"});
    // B's bill row is still there after B itself is gone, so the run deletes Products rows without
    // cascading into Boms.
    EXPECT_EQ(module->Boms.RecordCount(), 2);

    // Everything switched off for the run is back.
    EXPECT_FALSE(ImportInProgress);
    EXPECT_FALSE(CalculationInProgress);
    EXPECT_TRUE(module->Products.PersistentSave());
    EXPECT_TRUE(module->NimbReferentialKey_Products_Boms.Enabled());
    EXPECT_TRUE(module->Boms.MasterDetailFiltration());
    EXPECT_FALSE(module->Products.ControlsDisabled());
    EXPECT_FALSE(module->ImportToTables.ControlsDisabled());
    EXPECT_EQ(module->MemDatasetImport, nullptr);
    // After the run the current Products row is C, the first row of the file.
    EXPECT_EQ(module->Products.FieldByName("Product").AsString(), "C");
    EXPECT_EQ(Walk(module->Boms, {"Component"}), std::vector<std::string>{});  // C has none
    EXPECT_FALSE(SdfDataSetTemporary().Active());
    // The keys work again: deleting product A now deletes its bill.
    module->Products.Last();
    module->Products.Delete();
    EXPECT_EQ(module->Boms.RecordCount(), 1);
}

// When the question is cancelled, the run writes no log, shows no messages and leaves every table
// file as it was.
TEST_F(ImportRunTest, CancelChangesNothing) {
    SetUpPlant();
    WriteSource("items.csv", "Code,Name,Qty,Unit\nC,,1,\n");
    const auto before = TableFiles();
    dialogs.Answers.push_back(TModalResult::Cancel);
    EXPECT_EQ(RunImportDataCommand(), TImportOutcome::Cancelled);
    EXPECT_TRUE(log.DataImport.empty());
    EXPECT_TRUE(dialogs.Messages().empty());
    ExpectUnchangedBut(before, {});
}

// The faulty rows are logged with their ImportToTables IDs 3, 4 and 5 and then skipped. Products
// still imports, yet ImportData returns false.
TEST_F(ImportRunTest, RowsThatCannotRunAreLoggedAndSkipped) {
    SetUpPlant();
    WriteSource("items.csv", "Code,Name,Qty,Unit\nC,,1,\n");
    // Stocks: marked, no source at all; Orders: marked, path missing;
    // QuantityConstraints renamed to a table that cannot be imported.
    LocateOrFail(module->ImportToTables, "DestinationTable", "Stocks");
    module->ImportToTables.Edit();
    module->ImportToTables.FieldByName("ToBeImported").SetAsBoolean(true);
    // Stocks is marked but loses its destination name, and it never had a source. That row gets
    // three messages: destination, source name and source path.
    module->ImportToTables.FieldByName("DestinationTable").SetAsString("");
    module->ImportToTables.Post();
    LocateOrFail(module->ImportToTables, "DestinationTable", "Orders");
    LocateOrFail(module->ImportFromTables, "SourceTable", "items.csv");
    AssignImportFromTables();
    module->ImportToTables.Edit();
    // Orders is given a source and then loses its path, so only the path message is logged for ID
    // 4.
    module->ImportToTables.FieldByName("SourceTablePath").SetAsString("");
    module->ImportToTables.Post();
    LocateOrFail(module->ImportToTables, "DestinationTable", "QuantityConstraints");
    // QuantityConstraints gets a source first, so its renamed row fails only on the table check.
    AssignImportFromTables();
    module->ImportToTables.Edit();
    module->ImportToTables.FieldByName("DestinationTable").SetAsString("Suppliers");
    module->ImportToTables.Post();
    const auto before = TableFiles();

    EXPECT_FALSE(ImportData());
    const std::string prefix =
        "Error: I could not perform import for the import variant id: 1, import variant name: V, "
        "item in the ImportToTables, ID: ";
    std::vector<std::string> lines = TableLog("Products", ItemsPath());
    lines.push_back(prefix + "3, because Destination table name is missing!");
    lines.push_back(prefix + "3, because Source table name is missing!");
    lines.push_back(prefix + "3, because Source table path is missing!");
    lines.push_back(prefix + "4, because Source table path is missing!");
    lines.push_back(prefix +
                    "5, because Destination table Suppliers is not one of the tables Products, "
                    "Boms, Stocks, Orders, QuantityConstraints!");
    EXPECT_EQ(MaskTimes(log.DataImport), RunLog(lines));
    EXPECT_EQ(ReadFile("Products"), std::string(kProductsHeader) + "1;\"C\";\"\";1;\"\";\"\"\r\n");
    ExpectUnchangedBut(before, {"Products.csv"});
}

// A relative source path is taken from the data folder: the log names folder +
// "/sources/items.csv".
TEST_F(ImportRunTest, SourceFolderRelativeToTheDataFolder) {
    SetUpPlant();
    WriteSource("items.csv", "Code,Name,Qty,Unit\nC,,1,\n");
    LocateOrFail(module->ImportToTables, "DestinationTable", "Products");
    module->ImportToTables.Edit();
    module->ImportToTables.FieldByName("SourceTablePath").SetAsString("sources/");
    module->ImportToTables.Post();
    EXPECT_TRUE(ImportData());
    EXPECT_EQ(MaskTimes(log.DataImport),
              RunLog(TableLog("Products", folder + "/sources/items.csv")));
    EXPECT_EQ(ReadFile("Products"), std::string(kProductsHeader) + "1;\"C\";\"\";1;\"\";\"\"\r\n");
}

// Products is imported first. Its missing file ends the whole run with no finish or duration
// lines, so Boms is never imported and no table file changes.
TEST_F(ImportRunTest, SourceThatIsGoneEndsTheRunAndChangesNothing) {
    SetUpPlant();
    // Products (the first row) has lost its file after it was assigned;
    // Boms, a later row, has a good one but is not reached.
    WriteSource("bills.csv", "Parent,Child,Qty\nA,Z,1\n");
    AddSource(folder + "/sources/bills.csv");
    Assign("Boms", "bills.csv",
           {{"Product", "Parent"}, {"Component", "Child"}, {"ComponentBaseQuantity", "Qty"}});
    // The file is removed after both sources were added and assigned, so the variant still names
    // it.
    std::filesystem::remove(ItemsPath());
    const auto before = TableFiles();
    // Lines logged while bills.csv was being added are dropped, so only the run's lines are
    // compared.
    log.DataImport.clear();

    EXPECT_FALSE(ImportData());
    EXPECT_EQ(MaskTimes(log.DataImport),
              (std::vector<std::string>{
                  "Data import started at: hh:mm:ss.",
                  "Error: Source table items.csv could not be found.Import procedure stopped. "
                  "Please, check the source table path: " +
                      folder + "/sources/ Could not read file \"" + folder + "/" + folder +
                      "/sources/items.csv\": No such file or directory",
                  "Exiting because of the error..."}));
    ExpectUnchangedBut(before, {});
    EXPECT_FALSE(ImportInProgress);
    EXPECT_FALSE(CalculationInProgress);
}

// One faulty or unusual source file each; Products is fed by it.
struct TSourceCase {
    // Names a file under bad-input/ that is copied over items.csv for this case.
    const char* File;
    std::string Rows;     // the Products rows the run leaves, in file form
    std::string Problem;  // after "<file>, "; empty when the import succeeds
};

TEST_F(ImportRunTest, FaultySourceFilesStopTheirTableWithFileAndLine) {
    SetUpPlant();
    const std::vector<TSourceCase> cases = {
        {"unterminated-quote.csv", "1;\"P1\";\"Frame\";1;\"pcs\";\"\"\r\n",
         "line 3: the quote that opens field 1 is not closed on this line"},
        {"junk-after-quote.csv", "1;\"P1\";\"Frame\";1;\"pcs\";\"\"\r\n",
         "line 3: text after the closing quote of field 2"},
        {"too-few-fields.csv", "1;\"P1\";\"Frame\";1;\"pcs\";\"\"\r\n",
         "line 4: 3 fields where the first line names 4 columns"},
        {"too-many-fields.csv", "", "line 2: 5 fields where the first line names 4 columns"},
        {"empty.csv", "", "line 1: the file is empty; its first line must name the columns"},
        {"missing-column.csv", "", "line 1: no column \"Qty\" in the first line"},
        {"decimal-comma.csv", "1;\"P1\";\"Frame\";2.5;\"pcs\";\"\"\r\n",
         "line 3, column \"Qty\": \"1,5\" is not a valid float"},
        // Read whole, as text in UTF-8: 8-bit bytes read as Windows-1252.
        {"invalid-utf8.csv",
         "1;\"P1\";\"Fr\xC3\x83(me\";1;\"pcs\";\"\"\r\n"
         "2;\"P2\";\"\xE2\x82\xAC wheel\";2;\"pcs\";\"\"\r\n",
         ""},
        {"eight-bit.csv", "1;\"P1\";\"M\xC3\xBCller frame\";1;\"pcs\";\"\"\r\n", ""},
        {"byte-order-mark.csv", "1;\"P1\";\"Frame\";1;\"pcs\";\"\"\r\n", ""},
    };
    for (const TSourceCase& test : cases) {
        SCOPED_TRACE(test.File);
        // Overwriting lets every case reuse the items.csv path that the variant is assigned to.
        std::filesystem::copy_file(std::string(MERVANE_IMPORT_DATA) + "/bad-input/" + test.File,
                                   ItemsPath(), std::filesystem::copy_options::overwrite_existing);
        const auto before = TableFiles();
        const uint64_t writes = OwnWriteCount(FilePath("Products"));
        log.DataImport.clear();

        // The run succeeds exactly when the case names no problem.
        EXPECT_EQ(ImportData(), test.Problem.empty());
        EXPECT_EQ(MaskTimes(log.DataImport),
                  RunLog(TableLog("Products", ItemsPath(),
                                  test.Problem.empty() ? "" : ItemsPath() + ", " + test.Problem)));
        EXPECT_EQ(ReadFile("Products"), kProductsHeader + test.Rows);
        // Even a table that stops early is written once, with the rows read so far.
        EXPECT_EQ(OwnWriteCount(FilePath("Products")), writes + 1);
        ExpectUnchangedBut(before, {"Products.csv"});
        // Products is back in Browse state after both stopped and completed imports.
        EXPECT_EQ(module->Products.State(), TDataSetState::Browse);
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}

// Texts are imported whole up to the maximum string size (the width a load
// widens a field to); a longer one stops the table, nothing cut.
TEST_F(ImportRunTest, LongTextsAreImportedWholeUpToTheMaximumStringSize) {
    // Codes of 25 characters are imported whole while the field has no maximum set.
    SetUpPlant();
    WriteSource("items.csv",
                "Code,Name,Qty,Unit\nHYDRAULIC-PUMP-ASSEMBLY-A,Pump A,1,pcs\n"
                "HYDRAULIC-PUMP-ASSEMBLY-B,Pump B,2,pcs\n");
    EXPECT_TRUE(ImportData());
    EXPECT_EQ(ReadFile("Products"),
              std::string(kProductsHeader) +
                  "1;\"HYDRAULIC-PUMP-ASSEMBLY-A\";\"Pump A\";1;\"pcs\";\"\"\r\n"
                  "2;\"HYDRAULIC-PUMP-ASSEMBLY-B\";\"Pump B\";2;\"pcs\";\"\"\r\n");

    // As the start-up sets it from the option MaxStringSize.
    TFieldDefs& defs = module->Products.FieldDefs();
    // Lowers ProductDescription's limit to 255 bytes.
    defs[defs.IndexOf("ProductDescription")].MaxSize = 255;
    // 1 << 20 is 1048576 bytes, the number the expected log line names.
    const std::string big(1 << 20, 'x');
    WriteSource("items.csv", "Code,Name,Qty,Unit\nP1,\"" + big + "\",1,pcs\n");
    const auto before = TableFiles();
    log.DataImport.clear();
    EXPECT_FALSE(ImportData());
    EXPECT_EQ(
        MaskTimes(log.DataImport),
        RunLog(TableLog("Products", ItemsPath(),
                        ItemsPath() + ", line 2, column \"Name\": the text has 1048576 bytes, more "
                                      "than the maximum string size of 255")));
    // The marked table was emptied for the import; the refused row is not in it.
    EXPECT_EQ(ReadFile("Products"), kProductsHeader);
    ExpectUnchangedBut(before, {"Products.csv"});
}

TEST_F(ImportRunTest, FailedWriteKeepsTheOldTableFileAndRestoresEverything) {
    SetUpPlant();
    WriteSource("items.csv", "Code,Name,Qty,Unit\nC,,1,\n");
    const auto before = TableFiles();
    const std::string products = FilePath("Products");
    // Only writes to the Products file fail; ImportData must throw an EMervaneError rather than
    // return.
    SetWriteFaultHook([&products](const std::string& path) { return path == products; });
    try {
        ImportData();
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const EMervaneError& error) {
        EXPECT_NE(std::string(error.what()).find("Could not write file"), std::string::npos)
            << error.what();
    }
    // The hook is cleared before the checks, so later writes are not refused.
    SetWriteFaultHook(nullptr);
    // The old Products file is kept as it was, and the flags, key, controls and temporary dataset
    // are all restored.
    ExpectUnchangedBut(before, {});
    EXPECT_FALSE(ImportInProgress);
    EXPECT_FALSE(CalculationInProgress);
    EXPECT_TRUE(module->Products.PersistentSave());
    EXPECT_TRUE(module->NimbReferentialKey_Products_Boms.Enabled());
    EXPECT_FALSE(module->Products.ControlsDisabled());
    EXPECT_FALSE(module->ImportToTables.ControlsDisabled());
    EXPECT_EQ(module->MemDatasetImport, nullptr);
    EXPECT_FALSE(SdfDataSetTemporary().Active());
}

TEST_F(ImportRunTest, DestinationFieldThatDoesNotExist) {
    SetUpPlant();
    WriteSource("items.csv", "Code,Name,Qty,Unit\nP1,,1,\n");
    // The Comment row is renamed to Remark, a field Products does not have. The lookup error stops
    // the table after it was emptied, leaving only the header.
    LocateOrFail(module->ImportToFields, "DestinationField", "Comment");
    module->ImportToFields.Edit();
    module->ImportToFields.FieldByName("DestinationField").SetAsString("Remark");
    module->ImportToFields.FieldByName("SourceField").SetAsString("Name");
    module->ImportToFields.Post();
    EXPECT_FALSE(ImportData());
    EXPECT_EQ(MaskTimes(log.DataImport),
              RunLog(TableLog("Products", ItemsPath(), "Field not found : \"Remark\"")));
    EXPECT_EQ(ReadFile("Products"), kProductsHeader);
}

}  // namespace
