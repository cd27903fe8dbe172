// Import variants: the destination rows of a new variant, adding and
// reloading source files, the assignments and their messages, and the
// synchronised browsing of the import grids.

#include <gtest/gtest.h>

#include "ImportFixture.h"

namespace {

// Expected message when a field is assigned while the current destination table has no source
// table yet; it is the first of the two messages checked in AssignAndBreakAssignments.
const char* const kNotAssigned =
    "Source table is not assigned to the destination table. You must assign a source table to "
    "the destination table in order to be able to assign fields.";
// Expected message when the current source table differs from the one already assigned to the
// destination table; it is the second message checked there.
const char* const kAnotherAssigned =
    "Another source table is already assigned to the destination table. It is not allowed to "
    "assign fields from multiple source tables.";

// Builds the expected separator question with the guessed character between quotes. For example,
// Question(',') ends in "to be: \",\". Do you want me to set this as separator?". The first piece
// is made a std::string so that the char can be appended with operator+.
std::string Question(char guess) {
    return std::string(
               "I have automatically determined separator character in specified CSV "
               "file to be: \"") +
           guess + "\". Do you want me to set this as separator?";
}

// Each new variant gets one ImportToTables row per destination table, with ToBeImported empty. The
// second variant's rows get ids 6 to 10 because the first variant's five rows took ids 1 to 5.
TEST_F(ImportTest, NewVariantGetsTheFiveTablesAndTheirFieldsWithoutIdentifiers) {
    StartUp();
    NewVariant("Old");
    NewVariant("Test");
    // Each NewVariant posts one message, so two variants give two identical messages.
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>(2,
                                       "New import variant is inserted, so I am going to insert "
                                       "new records to dependent ImportToTables dataset."));
    // The variant posted last stays current, which is why the detail below shows variant 2.
    EXPECT_EQ(module->ImportVariants.FieldByName("ImportVariantsId").AsInteger(), 2);
    // The detail shows the rows of the current (new) variant only.
    EXPECT_EQ(Walk(module->ImportToTables,
                   {"ImportVariantsId", "ImportToTablesId", "DestinationTable", "ToBeImported"}),
              (std::vector<std::string>{"2|6|Products|", "2|7|Boms|", "2|8|Stocks|", "2|9|Orders|",
                                        "2|10|QuantityConstraints|"}));
    // Expected destination fields in their stored order, one list per table; list i belongs to
    // ImportToTablesId 6 + i.
    const std::vector<std::vector<std::string>> fields = {
        {"Product", "ProductDescription", "ProductBaseQuantity", "ProductUnits", "Comment"},
        {"Product", "Component", "ComponentDescription", "ComponentBaseQuantity", "ComponentUnits",
         "Comment"},
        {"Material", "MaterialDescription", "Stock", "StockUnits"},
        {"Order", "Product", "ProductDescription", "ProductTargetQuantity", "ProductUnits",
         "Comment"},
        {"Material", "MaterialDescription", "MaterialUnits", "Discrete", "MinQuantity",
         "MaxQuantity", "MultipleQuantity", "Comment"}};
    int total = 0;
    for (size_t table = 0; table < fields.size(); ++table) {
        // Moving the master row filters the ImportToFields detail down to that table's fields. The
        // ASSERT stops the loop if a row is missing.
        ASSERT_TRUE(module->ImportToTables.Locate("ImportToTablesId",
                                                  TVariant(static_cast<int32_t>(6 + table))));
        EXPECT_EQ(Walk(module->ImportToFields, {"DestinationField"}), fields[table]);
        for (const std::string& id : Walk(module->ImportToFields, {"ImportToTablesId"})) {
            EXPECT_EQ(id, std::to_string(6 + table));
        }
        // The field counts add up as 5 + 6 + 4 + 6 + 8 = 29.
        total += static_cast<int>(fields[table].size());
    }
    EXPECT_EQ(total, 29);
    // 29 rows per variant, all kept in the table file.
    EXPECT_EQ(module->ImportToFields.RecordCount(), 58);
    // The last field name is found in the written file, so the rows reached disk and not only
    // memory.
    EXPECT_NE(ReadFile("ImportToFields").find("\"MultipleQuantity\""), std::string::npos);
}

// While a TCalculationInProgressGuard exists, posting a variant shows no message, inserts no
// dependent rows and leaves NewImportVariantInserted false.
TEST_F(ImportTest, VariantPostedDuringACalculationGetsNoRows) {
    StartUp();
    {
        // The braces end the guard's lifetime before the checks run.
        TCalculationInProgressGuard quiet;
        NewVariant("Quiet");
    }
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(module->ImportToTables.RecordCount(), 0);
    EXPECT_FALSE(module->NewImportVariantInserted);
}

// DetectDelimiter reads only the first line and returns '\0' when it finds no candidate, when the
// file is empty or when the file is missing. The pairs shown give this precedence: ',' over ';',
// ';' over '#', tab over '@', and '@' over '#'.
TEST_F(ImportTest, DelimiterGuessAndSelection) {
    const std::vector<std::pair<std::string, char>> guesses = {
        {"a;b,c\nx@y\n", ','},  // both ";" and ",": "," comes first
        {"a;b#c\n", ';'},
        {"a\tb@c\n", '\t'},
        {"a@b#c\n", '@'},
        {"a#b\n", '#'},
        {"ab\nc;d\n", '\0'},  // only the first line counts
        {"", '\0'},
    };
    for (const auto& [contents, guess] : guesses) {
        EXPECT_EQ(DetectDelimiter(WriteSource("guess.csv", contents)), guess) << contents;
    }
    EXPECT_EQ(DetectDelimiter(folder + "/sources/missing.csv"), '\0');

    // A single typed character becomes the delimiter unchanged. An empty text and the word "Tab"
    // both fall back to ';'.
    const std::vector<std::pair<std::string, char>> selections = {
        {";", ';'}, {",", ','},   {"\t", '\t'},
        {"@", '@'}, {"#", '#'},   {"|", '|'},  // a typed character is taken as it stands
        {"", ';'},  {"Tab", ';'},
    };
    for (const auto& [text, delimiter] : selections) {
        EXPECT_EQ(DelimiterOfSelection(text), delimiter) << text;
    }
}

// The first add accepts the guessed ',' in place of the selected "#". The second add declines the
// guess, so the selected ";" is kept.
TEST_F(ImportTest, AddFileTakesTheGuessOrTheSelectedDelimiter) {
    StartUp();
    NewVariant("V");
    const std::string path = WriteSource("items.csv", "Code,\"Name; long\",Qty\n1,2,3\n");

    // AddFileToImportFromTables may overwrite DelimiterText, which is why the selection is passed
    // as a non-const object and checked afterwards.
    TImportSourceSelection selection{path, "#"};
    // This queued answer is consumed by the separator question.
    dialogs.Answers.push_back(TModalResult::Yes);
    ASSERT_TRUE(AddFileToImportFromTables(selection));
    EXPECT_EQ(dialogs.Questions(), std::vector<std::string>{Question(',')});
    EXPECT_EQ(selection.DelimiterText, ",");
    // The source file is stored as its bare name plus its folder with a trailing slash, next to
    // the chosen delimiter.
    EXPECT_EQ(
        Walk(module->ImportFromTables, {"ImportVariantsId", "ImportFromTablesId", "SourceTable",
                                        "SourceTablePath", "SourceTableDelimiter"}),
        std::vector<std::string>{"1|1|items.csv|" + folder + "/sources/|,"});
    EXPECT_EQ(Walk(module->ImportFromFields, {"ImportFromTablesId", "SourceField"}),
              (std::vector<std::string>{"1|Code", "1|Name; long", "1|Qty"}));
    // The temporary reader used to read the header is closed again once the row is added.
    EXPECT_FALSE(SdfDataSetTemporary().Active());

    // No: the selector's delimiter; ";" splits the header differently.
    selection.DelimiterText = ";";
    dialogs.Answers.push_back(TModalResult::No);
    // The new source row gets ImportFromTablesId 2 and becomes current, so the detail shows only
    // its fields. With ';' the quotes in the middle of an unquoted field are plain text, which
    // produces the two odd names.
    ASSERT_TRUE(AddFileToImportFromTables(selection));
    EXPECT_EQ(selection.DelimiterText, ";");
    EXPECT_EQ(Walk(module->ImportFromFields, {"ImportFromTablesId", "SourceField"}),
              (std::vector<std::string>{"2|Code,\"Name", "2| long\",Qty"}));
    // The dialogs were not cleared since NewVariant, so this single message is that variant's.
    EXPECT_TRUE(dialogs.Messages().size() == 1);  // only the new-variant message
}

TEST_F(ImportTest, AddFileFaults) {
    StartUp();
    NewVariant("V");
    dialogs.Clear();
    TImportSourceSelection missing{folder + "/sources/none.csv", ";"};
    // A missing file returns false, shows a message, asks no separator question and adds no row.
    EXPECT_FALSE(AddFileToImportFromTables(missing));
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{"File specified in dialog does not exist! Canceling..."});
    EXPECT_TRUE(dialogs.Questions().empty());
    EXPECT_EQ(module->ImportFromTables.RecordCount(), 0);

    // A malformed first line: the row is added with the columns before the
    // fault.
    dialogs.Clear();
    // The header has an unterminated quote in field 3, yet the source row is still added with the
    // two fields read before it.
    AddSource(WriteSource("broken.csv", "Code;Name;\"Qty\n1;2;3\n"));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"I can not load csv file"});
    EXPECT_EQ(Walk(module->ImportFromFields, {"SourceField"}),
              (std::vector<std::string>{"Code", "Name"}));

    // A quote cannot be the delimiter: the reader keeps its own (";").
    dialogs.Clear();
    // No declines the guessed separator, so the quote typed by the user is handed to the reader.
    // The reader refuses a quote as delimiter, so ";" is kept and stored.
    TImportSourceSelection quoted{WriteSource("plain.csv", "Code;Name\n"), "\""};
    dialogs.Answers.push_back(TModalResult::No);
    ASSERT_TRUE(AddFileToImportFromTables(quoted));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"I can not get delimiter"});
    EXPECT_EQ(Walk(module->ImportFromTables, {"SourceTable", "SourceTableDelimiter"}).back(),
              "plain.csv|;");
    EXPECT_EQ(Walk(module->ImportFromFields, {"SourceField"}),
              (std::vector<std::string>{"Code", "Name"}));
}

// Rewriting SourceTablePath to the relative "sources/" makes ReloadSourceFields resolve the file
// against the data folder.
TEST_F(ImportTest, ReloadSourceFieldsRereadsTheHeader) {
    StartUp();
    NewVariant("V");
    // Given relative to the data folder, the file is found by the second
    // attempt (the working folder has no "sources").
    WriteSource("items.csv", "Code;Name\n");
    TImportSourceSelection selection{folder + "/sources/items.csv", ";"};
    dialogs.Answers.push_back(TModalResult::Yes);
    ASSERT_TRUE(AddFileToImportFromTables(selection));
    module->ImportFromTables.Edit();
    module->ImportFromTables.FieldByName("SourceTablePath").SetAsString("sources/");
    module->ImportFromTables.Post();
    AddSource(WriteSource("other.csv", "X;Y\n"));
    // items.csv is made current before reloading.
    LocateOrFail(module->ImportFromTables, "SourceTable", "items.csv");

    // The header changes to three columns in a new order; the reload replaces the old fields under
    // the same table id 1.
    WriteSource("items.csv", "Qty;Code;Unit\n1;2;3\n");
    dialogs.Clear();
    ASSERT_TRUE(ReloadSourceFields());
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Walk(module->ImportFromFields, {"ImportFromTablesId", "SourceField"}),
              (std::vector<std::string>{"1|Qty", "1|Code", "1|Unit"}));
    // other.csv still has its own fields X and Y, untouched by the reload of items.csv.
    LocateOrFail(module->ImportFromTables, "SourceTable", "other.csv");
    EXPECT_EQ(Walk(module->ImportFromFields, {"SourceField"}),
              (std::vector<std::string>{"X", "Y"}));

    // Missing or malformed: a message, the fields stay.
    std::filesystem::remove(folder + "/sources/other.csv");
    // other.csv was added with a full path, so the message names that folder.
    EXPECT_FALSE(ReloadSourceFields());
    WriteSource("other.csv", "\"X;Y\n");
    // An unterminated quote in the header also makes the reload return false.
    EXPECT_FALSE(ReloadSourceFields());
    // Each failed reload adds exactly one message, in the order the failures happened.
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{"Source table other.csv could not be found.Check the "
                                        "source table path: " +
                                            folder + "/sources/",
                                        "I can not load csv file"}));
    // Both failures leave the fields read earlier in place.
    EXPECT_EQ(Walk(module->ImportFromFields, {"SourceField"}),
              (std::vector<std::string>{"X", "Y"}));
    EXPECT_FALSE(SdfDataSetTemporary().Active());
}

// Shows both refusals of a field assignment, what an assignment writes, and how the four break
// operations differ.
TEST_F(ImportTest, AssignAndBreakAssignments) {
    StartUp();
    NewVariant("V");
    AddSource(WriteSource("items.csv", "Code,Name\n"));
    AddSource(WriteSource("bills.csv", "Parent;Child\n"));

    // A field before its table: refused.
    LocateOrFail(module->ImportToTables, "DestinationTable", "Products");
    LocateOrFail(module->ImportFromTables, "SourceTable", "items.csv");
    LocateOrFail(module->ImportFromFields, "SourceField", "Code");
    dialogs.Clear();
    // Products has no source table yet, which produces kNotAssigned.
    EXPECT_FALSE(AssignImportFromFields());
    Assign("Products", "items.csv", {{"Product", "Code"}, {"ProductDescription", "Name"}});
    Assign("Boms", "bills.csv", {{"Product", "Parent"}});
    // Fields of another source table than the assigned one: refused.
    LocateOrFail(module->ImportToTables, "DestinationTable", "Products");
    LocateOrFail(module->ImportFromTables, "SourceTable", "bills.csv");
    LocateOrFail(module->ImportToFields, "DestinationField", "ProductUnits");
    // Products is fed by items.csv, so a field from bills.csv produces kAnotherAssigned.
    EXPECT_FALSE(AssignImportFromFields());
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{kNotAssigned, kAnotherAssigned}));

    // Assigning a table copies its name, folder and delimiter into the destination row and sets
    // ToBeImported to True. Rows that were never assigned stay empty.
    EXPECT_EQ(Walk(module->ImportToTables, {"DestinationTable", "ToBeImported", "SourceTable",
                                            "SourceTablePath", "SourceTableDelimiter"}),
              (std::vector<std::string>{"Products|True|items.csv|" + folder + "/sources/|,",
                                        "Boms|True|bills.csv|" + folder + "/sources/|;",
                                        "Stocks||||", "Orders||||", "QuantityConstraints||||"}));
    LocateOrFail(module->ImportToTables, "DestinationTable", "Products");
    EXPECT_EQ(Walk(module->ImportToFields, {"DestinationField", "SourceField"}),
              (std::vector<std::string>{"Product|Code", "ProductDescription|Name",
                                        "ProductBaseQuantity|", "ProductUnits|", "Comment|"}));

    // Fields: one, then all of the current table.
    LocateOrFail(module->ImportToFields, "DestinationField", "Product");
    // Only the current field Product loses its source; ProductDescription keeps "Name".
    BreakAssignmentImportFromFields();
    EXPECT_EQ(Walk(module->ImportToFields, {"SourceField"})[1], "Name");
    // This clears only the current destination table's fields; Boms still keeps "Parent".
    BreakAllAssignmentsImportFromFields();
    for (const std::string& source : Walk(module->ImportToFields, {"SourceField"})) {
        EXPECT_EQ(source, "");
    }
    LocateOrFail(module->ImportToTables, "DestinationTable", "Boms");
    EXPECT_EQ(Walk(module->ImportToFields, {"SourceField"})[0], "Parent");

    // Tables: "<>" nulls the three values, "<<>>" empties table and path of
    // every row and keeps the delimiter; ToBeImported stays.
    BreakAssignmentImportFromTables();
    // Breaking the current Boms table leaves its three source values null.
    EXPECT_TRUE(module->ImportToTables.FieldByName("SourceTableDelimiter").IsNull());
    EXPECT_TRUE(module->ImportToTables.FieldByName("SourceTable").IsNull());
    // For every row, SourceTable and SourceTablePath are emptied, while the delimiter and
    // ToBeImported stay. That is why Products keeps "," and Boms, already broken, keeps nothing.
    BreakAllAssignmentsImportFromTables();
    EXPECT_EQ(Walk(module->ImportToTables, {"DestinationTable", "ToBeImported", "SourceTable",
                                            "SourceTablePath", "SourceTableDelimiter"}),
              (std::vector<std::string>{"Products|True|||,", "Boms|True|||", "Stocks||||",
                                        "Orders||||", "QuantityConstraints||||"}));
}

// Moving through the destination grids moves the source grids to the assigned table and field.
TEST_F(ImportTest, BrowsingTheDestinationsFollowsTheirSources) {
    StartUp();
    NewVariant("V");
    AddSource(WriteSource("items.csv", "Code,Name\n"));
    AddSource(WriteSource("bills.csv", "Parent,Child\n"));
    // Component is assigned first, but the destination fields are walked in their stored order, so
    // First lands on Product and finds "Parent".
    Assign("Boms", "bills.csv", {{"Component", "Child"}, {"Product", "Parent"}});
    Assign("Products", "items.csv", {{"Product", "Code"}});

    LocateOrFail(module->ImportToTables, "DestinationTable", "Boms");
    EXPECT_EQ(module->ImportFromTables.FieldByName("SourceTable").AsString(), "bills.csv");
    module->ImportToFields.First();
    EXPECT_EQ(module->ImportFromFields.FieldByName("SourceField").AsString(), "Parent");
    module->ImportToFields.Next();
    EXPECT_EQ(module->ImportFromFields.FieldByName("SourceField").AsString(), "Child");
    // A destination without a source moves nothing.
    module->ImportToTables.Last();
    EXPECT_EQ(module->ImportFromTables.FieldByName("SourceTable").AsString(), "bills.csv");
    // Nothing follows while an import runs.
    ImportInProgress = true;
    module->ImportToTables.First();
    EXPECT_EQ(module->ImportFromTables.FieldByName("SourceTable").AsString(), "bills.csv");
    ImportInProgress = false;
    // Products is already current, so the cursor is moved off and back to arrive on it again with
    // following switched on.
    module->ImportToTables.Next();
    module->ImportToTables.First();
    EXPECT_EQ(module->ImportFromTables.FieldByName("SourceTable").AsString(), "items.csv");
}

}  // namespace
