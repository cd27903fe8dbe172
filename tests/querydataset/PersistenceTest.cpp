// Loading, saving, field set-up and the result flags of query datasets.

#include <cmath>
#include <fstream>

#include "QueryDataSetFixture.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "platform/RecordingLogSink.h"
#include "platform/TextCompare.h"

namespace {

// The header that every Products file in these tests starts with: the five field names that
// FieldMatchOutcomes lists for DefineProducts, separated by ";" and ending in CR LF. Expected file
// contents are built by appending rows to it.
const char* const kHeader = "ProductsId;Product;Quantity;Level;Active\r\n";

}  // namespace

// "Data" and "Plans" are placed under ProgramFolder(). Every other path, including
// "relative/data", is kept as given. A "/" is appended unless the path already ends in one, so
// "/srv/plans/" is unchanged. A backslash is not treated as a folder end: "C:\\Plans" becomes
// "C:\\Plans/".
TEST(NimbConnection, DataFolderDerivation) {
    const std::string program = ProgramFolder();
    struct Case {
        std::string path;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"Data", program + "/Data/"},        {"Plans", program + "/Plans/"},
        {"/srv/plans", "/srv/plans/"},       {"/srv/plans/", "/srv/plans/"},
        {"relative/data", "relative/data/"}, {"C:\\Plans", "C:\\Plans/"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        TNimbConnection connection;
        connection.SetDatabasePath(test.path);
        // Before SetConnected(true) the path is only stored: the connection reports itself
        // unconnected and DataFolder stays empty.
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(connection.DataFolder(), "");
        connection.SetConnected(true);
        EXPECT_TRUE(connection.Connected());
        // The folder is derived at connect time from the path stored then.
        EXPECT_EQ(connection.DataFolder(), test.folder);
        connection.SetDatabasePath("Other");  // stored only, until the next connect
        EXPECT_EQ(connection.DataFolder(), test.folder);
        connection.SetConnected(false);
        EXPECT_FALSE(connection.Connected());
    }
}

// Posts three records and checks the saved file byte for byte. The AutoInc ids 1, 2 and 3 are
// given at post. Texts are written in double quotes and floats with "." as the separator. Booleans
// are written True or False, and a null number is an empty column.
TEST_F(QueryDataSetTest, SaveWritesThePlainFormatExactly) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.OpenEmpty());
    products.Append();
    products.FieldByName("Product").SetAsString("A");
    products.FieldByName("Quantity").SetAsFloat(1.5);
    products.FieldByName("Level").SetAsInteger(-3);
    products.FieldByName("Active").SetAsBoolean(true);
    products.Post();
    products.Append();
    // An empty text and a null text are both written as "", so the second and third rows come out
    // alike.
    products.FieldByName("Product").SetAsString("");
    products.Post();
    products.Append();
    products.Post();  // every value null
    products.SaveTable();
    // In the third row the null Product is written as "", the null Quantity and Level as empty
    // columns, and the null Active as False.
    EXPECT_EQ(ReadFile("Products"), std::string(kHeader) +
                                        "1;\"A\";1.5;-3;True\r\n"
                                        "2;\"\";;;False\r\n"
                                        "3;\"\";;;False\r\n");
}

// The round trip is run once with "." and once with "," as the decimal separator. The
// TNumberFormatScope sets the separator for its loop pass only.
TEST_F(QueryDataSetTest, EveryFieldTypeAndNullRoundTrips) {
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        TNumberFormatScope format(separator);
        TNimbQueryDataSet all;
        DefineAllTypes(all);
        ASSERT_TRUE(all.OpenEmpty());
        all.Append();
        // The text holds a double quote, a semicolon and non-ASCII bytes, so it must survive the
        // writer's quoting and the reader's splitting on ";".
        all.FieldByName("Text").SetAsString("Größe 10 \"x\";y");
        all.FieldByName("Code").SetAsString("AB");
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int. This is
        // the smallest 32-bit value, and it must read back exactly.
        all.FieldByName("Count").SetAsInteger(-2147483647 - 1);
        all.FieldByName("Amount").SetAsFloat(1234.5678);
        all.FieldByName("Flag").SetAsBoolean(true);
        all.FieldByName("Stamp").SetAsFloat(45351.5);
        all.Post();
        all.Append();
        // A value this small must be written in a form that parses back to the same double,
        // whichever separator is set.
        all.FieldByName("Amount").SetAsFloat(1e-7);
        all.Post();  // the rest null
        all.SaveTable();

        // A second dataset on the same fixture connection and table, given the same field
        // definitions copied from all. The load therefore matches the file's header and keeps
        // these fields.
        TNimbQueryDataSet loaded;
        loaded.SetName("Loaded");
        loaded.SetNimbConnection(&connection);
        loaded.SetTableName("AllTypes");
        for (const TFieldDef& def : all.FieldDefs().Items()) {
            loaded.FieldDefs().Add(def.Name, def.DataType, def.Size);
        }
        // LastErrorText is streamed only when the assertion fails, so that the reason shows in the
        // test output.
        ASSERT_TRUE(loaded.LoadTable()) << loaded.LastErrorText();
        ASSERT_EQ(loaded.RecordCount(), 2);
        loaded.First();
        EXPECT_EQ(loaded.FieldByName("Id").AsInteger(), 1);
        EXPECT_EQ(loaded.FieldByName("Text").AsString(), "Größe 10 \"x\";y");
        EXPECT_EQ(loaded.FieldByName("Code").AsString(), "AB");
        EXPECT_EQ(loaded.FieldByName("Count").AsInteger(), -2147483647 - 1);
        // EXPECT_EQ on doubles is an exact comparison, so the saved text must carry enough digits
        // for 1234.5678.
        EXPECT_EQ(loaded.FieldByName("Amount").AsFloat(), 1234.5678);
        EXPECT_TRUE(loaded.FieldByName("Flag").AsBoolean());
        EXPECT_EQ(loaded.FieldByName("Stamp").AsFloat(), 45351.5);
        loaded.Next();
        EXPECT_EQ(loaded.FieldByName("Id").AsInteger(), 2);
        EXPECT_EQ(loaded.FieldByName("Amount").AsFloat(), 1e-7);
        EXPECT_FALSE(loaded.FieldByName("Text").IsNull());  // an empty text stays a text
        EXPECT_EQ(loaded.FieldByName("Text").AsString(), "");
        EXPECT_TRUE(loaded.FieldByName("Count").IsNull());  // what the writer stores reads back
        EXPECT_FALSE(loaded.FieldByName("Flag").IsNull());  // a null boolean is written False
        EXPECT_FALSE(loaded.FieldByName("Flag").AsBoolean());
        EXPECT_TRUE(loaded.FieldByName("Stamp").IsNull());
        loaded.SaveTable();
        // The new header is "Id;Text;Code;Count;Amount;Flag;Stamp" plus CR LF, which is 38 bytes.
        // With "1;" the prefix is 40 bytes, so the check covers the header and the kept id of the
        // first record.
        EXPECT_EQ(ReadFile("AllTypes").substr(0, 40),
                  std::string("Id;Text;Code;Count;Amount;Flag;Stamp\r\n1;"));
    }
}

TEST_F(QueryDataSetTest, AwkwardTextsSurviveSaveAndLoad) {
    // std::string("nul\0z", 5) is built with an explicit length so that the NUL byte and the "z"
    // after it stay in the text.
    const std::vector<std::string> texts = {"semi;colon", "dq\"in\"side",
                                            "\"",         "'single' `back`",
                                            "a\\b",       "a\\\\\\b",
                                            "end\\",      "cr\rlf\nboth\r\n",
                                            "tab\there",  std::string("nul\0z", 5),
                                            "  lead",     "trail  ",
                                            "\"\";\"\""};
    TNimbQueryDataSet products;
    DefineProducts(products);
    // Both the saving and the loading dataset widen Product to 40, so the loader's definition
    // matches the saver's.
    products.FieldDefs()[1].Size = 40;
    ASSERT_TRUE(products.OpenEmpty());
    for (const std::string& text : texts) AppendProduct(products, text);
    products.SaveTable();
    const std::string file = ReadFile("Products");
    // 13 texts plus the header give 14 '\n' bytes. "cr\rlf\nboth\r\n" holds two line feeds of its
    // own, so the writer must put them in the file without a raw '\n'.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(texts.size() + 1));

    TNimbQueryDataSet loaded;
    DefineProducts(loaded);
    loaded.FieldDefs()[1].Size = 40;
    ASSERT_TRUE(loaded.LoadTable()) << loaded.LastErrorText();
    // Walk yields the Product value of each record in order. Equality covers the NUL, the
    // backslashes and the leading and trailing spaces.
    EXPECT_EQ(Walk(loaded, {"Product"}), texts);
}

TEST_F(QueryDataSetTest, DecimalSeparatorsOnLoad) {
    // Quantity appears three ways: "1.5", "1.234,5" and "1,234.5". The load below runs with "," as
    // the separator.
    WriteFile("Products",
              std::string(kHeader) + "1;\"A\";1.5;;\r\n2;\"B\";1.234,5;;\r\n3;\"C\";1,234.5;;\r\n");
    TNumberFormatScope comma(',');
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.LoadTable()) << products.LastErrorText();
    // All three are read. Both grouped forms become 1234.5, and Walk shows each value with ",":
    // "1,5", "1234,5", "1234,5".
    EXPECT_EQ(Walk(products, {"Quantity"}), (std::vector<std::string>{"1,5", "1234,5", "1234,5"}));
    products.SaveTable();
    // The save rewrites every Quantity with "," and no grouping. The empty Active columns are
    // written False.
    EXPECT_EQ(ReadFile("Products"),
              std::string(kHeader) +
                  "1;\"A\";1,5;;False\r\n2;\"B\";1234,5;;False\r\n3;\"C\";1234,5;;False\r\n");
}

TEST_F(QueryDataSetTest, AutoIncNumbersOfTheFileAreKept) {
    // Other tables refer to these numbers: a file saved in index order or
    // with gaps keeps them, and new records go on after the highest.
    WriteFile("Products", std::string(kHeader) + "7;\"A\";;;\r\n9;\"B\";;;\r\n3;\"C\";;;\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.LoadTable());
    EXPECT_EQ(Walk(products, {"ProductsId", "Product"}),
              (std::vector<std::string>{"7|A", "9|B", "3|C"}));
    AppendProduct(products, "D");
    // The file holds 7, 9 and 3, so the next number is the highest plus one: 9 + 1 = 10. File
    // order does not matter.
    EXPECT_EQ(products.FieldByName("ProductsId").AsInteger(), 10);
    products.SaveTable();
    // Loaded again with the fields kept (numbering off): the same numbers.
    ASSERT_TRUE(products.LoadTable());
    EXPECT_EQ(Walk(products, {"ProductsId"}), (std::vector<std::string>{"7", "9", "3", "10"}));
    products.Close();
    // Close and Open keep the records. SetAutoIncCounter(99) makes the next number 100, so the
    // counter holds the last number given out.
    products.Open();
    products.SetAutoIncCounter(99);
    AppendProduct(products, "E");
    EXPECT_EQ(products.FieldByName("ProductsId").AsInteger(), 100);
}

// A load appends its records without the events' scaffolding when no
// handler is assigned, and through Append and Post when one is: both give
// the same records, numbers, counters and end state, and the handlers run
// once per record. The file's rows are out of number order, and a row
// without a number makes the dataset number them 1, 2, 3 itself.
TEST_F(QueryDataSetTest, LoadsGiveTheSameDatasetWithAndWithoutEventHandlers) {
    struct Case {
        const char* name;
        std::string rows;
        std::vector<std::string> expected;
        // In "kept numbers" the highest file number is 9, giving 10. In "renumbered" the blank id
        // of the second row makes every row renumbered 1 to 3, giving 4.
        int nextId;  // of a record appended after the load
    };
    const std::vector<Case> cases = {
        {"kept numbers",
         "7;\"A\";1.5;2;True\r\n3;\"B\";;;\r\n9;\"C\";-0.25;;False\r\n",
         {"7|A|1.5|2|True", "3|B|||", "9|C|-0.25||False"},
         10},
        {"renumbered",
         "7;\"A\";1.5;2;True\r\n;\"B\";;;\r\n9;\"C\";-0.25;;False\r\n",
         {"1|A|1.5|2|True", "2|B|||", "3|C|-0.25||False"},
         4},
    };
    for (const Case& test : cases) {
        for (const bool handlers : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (handlers ? ", handlers" : ", none"));
            WriteFile("Products", std::string(kHeader) + test.rows);
            TNimbQueryDataSet products;
            DefineProducts(products);
            int posts = 0;
            int inserts = 0;
            if (handlers) {
                // The handlers only count calls. With them assigned the load goes through Append
                // and Post, so each counter should reach 3, once per row.
                products.BeforePost = [&](TDataSet&) { ++posts; };
                products.AfterInsert = [&](TDataSet&) { ++inserts; };
            }
            ASSERT_TRUE(products.LoadTable());
            // After either kind of load the dataset is in Browse state, unmodified, and positioned
            // at the first record.
            EXPECT_EQ(products.State(), TDataSetState::Browse);
            EXPECT_FALSE(products.Modified());
            EXPECT_EQ(products.RecordCount(), 3);
            EXPECT_EQ(products.FieldByName("Product").AsString(), "A");  // at the first record
            EXPECT_EQ(posts, handlers ? 3 : 0);
            EXPECT_EQ(inserts, handlers ? 3 : 0);
            EXPECT_EQ(Walk(products, {"ProductsId", "Product", "Quantity", "Level", "Active"}),
                      test.expected);
            AppendProduct(products, "D");
            EXPECT_EQ(products.FieldByName("ProductsId").AsInteger(), test.nextId);
        }
    }
}

TEST_F(QueryDataSetTest, AutoIncColumnWithoutDistinctNumbersIsRenumbered) {
    // Repeated, empty or non-positive numbers (the engine writes 0 for every
    // row of a result it numbers later): rows are numbered 1, 2, 3 in file order.
    // Only numbers above 0 that repeat are named in the log: references to
    // them can no longer be told apart.
    TRecordingLogSink log;
    TLogSinkScope logScope(log);
    // The log text is built from the table part, the repeated number and this tail. The "1 to 3"
    // in it matches the three rows each case writes.
    const std::string tail =
        " occurs more than once in ProductsId, so its records are numbered "
        "1 to 3 in file order; records of other tables that refer to these "
        "identifiers may now point at other records.";
    const std::string table = "Table Products (" + FilePath("Products") + "): the identifier";
    // Worked cases. "0;0;0", ";1;2", "-1;2;3" and "x;1;2" renumber without a log line: 0,
    // negative, empty and non-numeric numbers are not named. "0;2;2" names only 2, because 0 is
    // not above 0. "2147483646;0;2147483645" has distinct positive numbers, but its 0 still forces
    // renumbering with no log line.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"0;0;0", {}},
        {"4;4;5", {table + " 4" + tail}},
        {";1;2", {}},
        {"-1;2;3", {}},
        {"x;1;2", {}},
        {"7;3;7", {table + " 7" + tail}},
        {"0;2;2", {table + " 2" + tail}},
        // Numbers far above the row count (told apart another way).
        {"100000;5;100000", {table + " 100000" + tail}},
        {"2147483646;0;2147483646", {table + " 2147483646" + tail}},
        {"2147483646;0;2147483645", {}},
    };
    for (const auto& [column, lines] : cases) {
        SCOPED_TRACE(column);
        // The sink is cleared for each case, so each expectation sees only the lines of its own
        // load.
        log.BackupRestore.clear();
        // The case string is split into exactly three numbers, one for each row written below.
        const std::vector<std::string> numbers = SplitText(column, ';');
        WriteFile("Products", std::string(kHeader) + numbers[0] + ";\"A\";;;\r\n" + numbers[1] +
                                  ";\"B\";;;\r\n" + numbers[2] + ";\"C\";;;\r\n");
        TNimbQueryDataSet products;
        DefineProducts(products);
        ASSERT_TRUE(products.LoadTable());
        EXPECT_EQ(Walk(products, {"ProductsId", "Product"}),
                  (std::vector<std::string>{"1|A", "2|B", "3|C"}));
        EXPECT_EQ(log.BackupRestore, lines);
    }
    // Several repeated numbers, in the order of their first repetition.
    log.BackupRestore.clear();
    // The numbers 3, 7, 7, 3, 1, 3: 7 repeats first, at the third row, and 3 repeats next, at the
    // fourth. The log therefore says "7, 3", in plural form, with records numbered 1 to 6.
    WriteFile("Products", std::string(kHeader) + "3;\"A\";;;\r\n7;\"B\";;;\r\n7;\"C\";;;\r\n" +
                              "3;\"D\";;;\r\n1;\"E\";;;\r\n3;\"F\";;;\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.LoadTable());
    ASSERT_EQ(log.BackupRestore.size(), 1u);
    EXPECT_EQ(log.BackupRestore[0],
              table +
                  "s 7, 3 occur more than once in ProductsId, so its records are numbered 1 to 6 "
                  "in file order; records of other tables that refer to these identifiers "
                  "may now point at other records.");
}

TEST_F(QueryDataSetTest, FieldMatchOutcomes) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    const std::vector<std::string> same = {"ProductsId", "Product", "Quantity", "Level", "Active"};
    // An empty name list is its own result, ifNewIsEmpty. The opening of a dataset without
    // definitions later reports it as an error.
    EXPECT_EQ(products.InspectFields({}), TInspectFieldsResult::ifNewIsEmpty);
    EXPECT_EQ(products.InspectFields(same),
              TInspectFieldsResult::ifCreate);  // no field objects yet
    // Name comparison is case-sensitive: "product" against "Product" asks for a rebuild, as does a
    // shorter list.
    EXPECT_EQ(products.InspectFields({"ProductsId", "product", "Quantity", "Level", "Active"}),
              TInspectFieldsResult::ifRebuild);
    EXPECT_EQ(products.InspectFields({"ProductsId", "Product"}), TInspectFieldsResult::ifRebuild);
    ASSERT_TRUE(products.OpenEmpty());
    // After OpenEmpty the field objects exist, so the same five names give ifKeep.
    EXPECT_EQ(products.InspectFields(same), TInspectFieldsResult::ifKeep);
    EXPECT_TRUE(products.DynamicFieldsCreated());

    // A header that differs in one letter's case turns every field into a
    // String field named after the header, sized by the longest line.
    WriteFile("Products", "ProductsId;product;Quantity;Level;Active\r\n1;\"A\";2.5;3;True\r\n");
    ASSERT_TRUE(products.LoadTable()) << products.LastErrorText();
    ASSERT_EQ(products.FieldCount(), 5);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(products.Fields(index).DataType(), TFieldType::String);
        // The header line without CR LF is 10+1+7+1+8+1+5+1+6 = 40 bytes, longer than the 16-byte
        // data line, so every field gets size 40.
        EXPECT_EQ(products.Fields(index).Size(), 40);
    }
    EXPECT_EQ(products.Fields(1).FieldName(), "product");
    EXPECT_EQ(Walk(products, {"ProductsId", "product", "Quantity"}),
              std::vector<std::string>{"1|A|2.5"});
}

TEST_F(QueryDataSetTest, MissingFileBecomesOneLineColumn) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    // With persistent save on, a load of a missing file also writes the file it sets up.
    products.SetPersistentSave(true);
    ASSERT_TRUE(products.LoadTable()) << products.LastErrorText();
    ASSERT_EQ(products.FieldCount(), 1);
    EXPECT_EQ(products.Fields(0).FieldName(), "Line");
    // Without a file the dataset falls back to a single String field "Line" of size 250 and no
    // records. The file written holds only that header.
    EXPECT_EQ(products.Fields(0).Size(), 250);
    EXPECT_EQ(products.RecordCount(), 0);
    EXPECT_EQ(ReadFile("Products"), "Line\r\n");
}

// A failed load names the file, the line and the column where reading
// stopped and what was expected there.
TEST_F(QueryDataSetTest, BadFilesFailCleanlyOrLoadSafely) {
    struct Case {
        const char* name;
        std::string contents;
        bool loads;
        std::string message;  // of a failed load, after "Table file <path>, "
    };
    const std::vector<Case> cases = {
        {"integer that does not parse",
         std::string(kHeader) + "1;\"A\";1;2;True\r\n2;\"B\";1;x1;True\r\n", false,
         "line 3, column 4 (Level): Invalid value for field 'Level'; expected a whole number."},
        {"float that does not parse", std::string(kHeader) + "1;\"A\";abc;1;True\r\n", false,
         "line 2, column 3 (Quantity): \"abc\" is not a valid float; expected a number such as "
         "12.5."},
        {"boolean that does not parse", std::string(kHeader) + "1;\"A\";1;1;perhaps\r\n", false,
         "line 2, column 5 (Active): Invalid value for field 'Active'; expected True or False."},
        {"quote that is not closed",
         std::string(kHeader) + "1;\"A;1;2;True\r\n2;\"B\";1;2;True\r\n", false,
         "line 2, column 2 (Product): the value opens with a double quote that is not closed "
         "before the end of the line; expected a closing double quote followed by \";\" or the "
         "end of the line."},
        {"value after the last column", std::string(kHeader) + "1;\"A\";1;2;True;\r\n", false,
         "line 2, column 6: found a value after the last column; expected the end of the line "
         "after 5 values."},
        {"numbers as booleans", std::string(kHeader) + "1;\"A\";1;1;0\r\n2;\"B\";1;1;-2\r\n", true,
         ""},
        {"short lines", std::string(kHeader) + "1;\"A\"\r\n2;\"B\";1;2\r\n\r\n", true, ""},
        {"CR line ends", "ProductsId;Product;Quantity;Level;Active\r1;\"A\";1;1;True\r", true, ""},
        {"empty file", "", true, ""},
        {"header only", std::string(kHeader), true, ""},
        {"binary garbage",
         std::string("\x00\xff\x01;\"\x80\x81\\", 8) + "\r\xfe\xfd\"\";;\x7f\n\x00;\"", false,
         "line 2, column 3: found a value after the last column; expected the end of the line "
         "after 2 values."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteFile("Products", test.contents);
        TNimbQueryDataSet products;
        DefineProducts(products);
        // The five checks tie the outcomes together: a successful load activates the dataset and
        // sets TableLoaded, while a failed one leaves it inactive and marks the file kept. The
        // kept reason is the same text as LastErrorText.
        EXPECT_EQ(products.LoadTable(), test.loads) << products.LastErrorText();
        EXPECT_EQ(products.Active(), test.loads);
        EXPECT_EQ(products.TableLoaded(), test.loads);
        EXPECT_EQ(products.TableFileKept(), !test.loads);
        if (!test.loads) {
            EXPECT_EQ(products.LastErrorText(),
                      "Table file " + FilePath("Products") + ", " + test.message);
            EXPECT_EQ(products.TableFileKeptReason(), products.LastErrorText());
        }
    }
    // A field set-up that fails is no reading problem of a line.
    WriteFile("Products", "A;A\r\n1;2\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    EXPECT_FALSE(products.LoadTable());
    EXPECT_EQ(products.LastErrorText(), "Duplicate field name \"A\"");
}

// A table file that exists but does not load is kept byte for byte: no save
// of the dataset, no other writer, no edit, until a load succeeds.
TEST_F(QueryDataSetTest, AFileThatDoesNotLoadIsKeptUntilItLoads) {
    const std::string broken = std::string(kHeader) + "1;\"A\";1;1;True\r\n2;\"B\";abc;1;True\r\n";
    WriteFile("Products", broken);
    TNimbQueryDataSet products;
    DefineProducts(products);
    // Persistent save is on, yet the failed load must not write over the file.
    products.SetPersistentSave(true);
    EXPECT_FALSE(products.LoadTable());
    ASSERT_TRUE(products.TableFileKept());
    const std::string reason = "Table file " + FilePath("Products") +
                               ", line 3, column 3 (Quantity): \"abc\" is not a valid float; "
                               "expected a number such as 12.5.";
    EXPECT_EQ(products.TableFileKeptReason(), reason);

    // OpenEmpty still opens the dataset, but the table stays read-only. Append throws before
    // entering insert state, so the state after it is still Browse.
    ASSERT_TRUE(products.OpenEmpty());
    try {
        products.Append();
        FAIL() << "an insert into a kept table";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Table Products is read-only: its file could not be read when it was loaded "
                  "and is kept exactly as it is. " +
                      reason);
    }
    EXPECT_EQ(products.State(), TDataSetState::Browse);
    try {
        products.SaveTable();
        FAIL() << "a save of a kept table";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Table Products was not saved: its file could not be read when it was loaded "
                  "and is kept exactly as it is. " +
                      reason);
    }
    // Another dataset on the same file, and any other writer, are refused too.
    TNimbQueryDataSet other;
    // A second dataset, ReplaceFileAtomically and DeleteFileIfExists are refused for the kept file
    // as well. The byte comparison confirms nothing was written.
    DefineProducts(other);
    ASSERT_TRUE(other.OpenEmpty());
    EXPECT_THROW(other.SaveTable(), EMervaneError);
    EXPECT_THROW(ReplaceFileAtomically(FilePath("Products"), "x"), EMervaneError);
    EXPECT_FALSE(DeleteFileIfExists(FilePath("Products")));
    EXPECT_EQ(ReadFile("Products"), broken);

    // Repaired by hand (an editor, not this program) and loaded again: the
    // dataset and its file are its own again.
    std::string repaired = broken;
    // "abc" is replaced by "4", so the second row's Quantity parses and the next load succeeds.
    repaired.replace(repaired.find("abc"), 3, "4");
    {
        // The repair is written with std::ofstream directly, because the program's own writers
        // refuse a kept file.
        std::ofstream file(FilePath("Products"), std::ios::binary | std::ios::trunc);
        file << repaired;
    }
    ASSERT_TRUE(products.LoadTable()) << products.LastErrorText();
    // A successful load releases the file and clears TableFileKept, so persistent saves reach the
    // file again.
    EXPECT_FALSE(products.TableFileKept());
    EXPECT_EQ(products.RecordCount(), 2);
    AppendProduct(products, "C");  // persistent: saved at once
    EXPECT_NE(ReadFile("Products").find("\"C\""), std::string::npos);

    // A kept file is released when its dataset goes.
    WriteFile("Boms", "BomsId;Product;Component;Quantity\r\n1;\"P\";\"C\";x\r\n");
    {
        TNimbQueryDataSet boms;
        DefineBoms(boms);
        EXPECT_FALSE(boms.LoadTable());
        // Inside the block the failed load keeps the Boms file. Destroying boms at the closing
        // brace releases it, as the check after the block shows.
        EXPECT_TRUE(IsFileKeptUnchanged(FilePath("Boms")));
    }
    EXPECT_FALSE(IsFileKeptUnchanged(FilePath("Boms")));
}

// A save that fails right after loading (a full disk) keeps the file: the
// dataset must not be saved empty over it later.
TEST_F(QueryDataSetTest, AFailedSaveRightAfterLoadingKeepsTheFile) {
    const std::string contents = std::string(kHeader) + "1;\"A\";1;1;True\r\n";
    WriteFile("Products", contents);
    TNimbQueryDataSet products;
    DefineProducts(products);
    products.SetPersistentSave(true);
    // The hook returns true for every path, so every write fails. With persistent save on,
    // LoadTable reports that failure, and the kept reason names the injected fault.
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_FALSE(products.LoadTable());
    // The hook is reset at once, so the writes that follow in this test are not failed by it.
    SetWriteFaultHook(nullptr);
    EXPECT_TRUE(products.TableFileKept());
    EXPECT_NE(products.TableFileKeptReason().find("injected fault"), std::string::npos);
    ASSERT_TRUE(products.OpenEmpty());
    // The dataset opened empty must not replace the kept file, and the file still holds its one
    // row.
    EXPECT_THROW(products.SaveTable(), EMervaneError);
    EXPECT_EQ(ReadFile("Products"), contents);
}

TEST_F(QueryDataSetTest, EncodingsNormaliseToUtf8) {
    // Windows-1252 bytes of "Größe" and an invalid UTF-8 sequence.
    WriteFile("Products", std::string(kHeader) +
                              "1;\"Gr\xF6\xDF"
                              "e\";;;\r\n2;\"ok \xC3\x28\";;;\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.LoadTable()) << products.LastErrorText();
    // Bytes that are not valid UTF-8 are converted as well rather than failing the load, so each
    // Product reads as UTF-8 text.
    EXPECT_EQ(Walk(products, {"Product"}), (std::vector<std::string>{"Größe", "ok \xC3\x83("}));
}

TEST_F(QueryDataSetTest, LoadFailuresLeaveTheDatasetClosed) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    TNimbConnection nowhere;
    // A connection whose folder does not exist. The load fails, the dataset stays closed and an
    // error text is set.
    nowhere.SetDatabasePath(folder_ + "/missing/folder");
    products.SetNimbConnection(&nowhere);
    EXPECT_FALSE(products.LoadTable());
    EXPECT_FALSE(products.Active());
    EXPECT_NE(products.LastErrorText(), "");

    products.SetNimbConnection(&connection);
    // With an empty table name the load fails. The file name would be the table name plus ".csv",
    // and no file of that name is created.
    products.SetTableName("");
    EXPECT_FALSE(products.LoadTable());
    EXPECT_FALSE(FileExists(folder_ + "/.csv"));
}

TEST_F(QueryDataSetTest, SaveFailuresKeepTheOldFile) {
    WriteFile("Products", "old contents\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    try {
        // A save of a dataset that is not open throws before touching the file.
        products.SaveTable();
        FAIL() << "saved a closed dataset";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(error.Message(), "Dataset not in browse mode");
    }
    EXPECT_EQ(ReadFile("Products"), "old contents\r\n");

    ASSERT_TRUE(products.OpenEmpty());
    AppendProduct(products, "A");
    // The failed write leaves the earlier file in place and the dataset open with its one record,
    // so the save can be tried again.
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_THROW(products.SaveTable(), EMervaneError);
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadFile("Products"), "old contents\r\n");
    EXPECT_TRUE(products.Active());
    EXPECT_EQ(products.RecordCount(), 1);
}

TEST_F(QueryDataSetTest, PersistentSaveAfterPostAndDelete) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    products.SetPersistentSave(true);
    ASSERT_TRUE(products.OpenEmpty());
    AppendProduct(products, "A");
    AppendProduct(products, "B");
    // Each Post of AppendProduct writes the whole file. Every record gets Quantity 1, a null Level
    // and Active written False.
    EXPECT_EQ(ReadFile("Products"),
              std::string(kHeader) + "1;\"A\";1;;False\r\n2;\"B\";1;;False\r\n");
    products.First();
    // Delete triggers a persistent save too, so the file holds only record 2.
    products.Delete();
    EXPECT_EQ(ReadFile("Products"), std::string(kHeader) + "2;\"B\";1;;False\r\n");

    products.SetTableName("");
    products.Edit();
    products.FieldByName("Quantity").SetAsFloat(5);
    try {
        products.Post();
        FAIL() << "no error";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(error.Message(),
                  "Dataset can not be saved because TableName property is not set");
    }
    // The record is posted before the save is attempted. The exception comes from the save, and
    // the new value stays in the dataset.
    EXPECT_EQ(products.FieldByName("Quantity").AsFloat(), 5.0);  // the post itself happened
}

TEST_F(QueryDataSetTest, SavingAFilteredSortedDatasetWritesAllRecordsInIndexOrder) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.OpenEmpty());
    // Appended as C, A, B, so their ids are 1, 2, 3.
    for (const char* name : {"C", "A", "B"}) AppendProduct(products, name);
    products.SetIndexFieldNames("Product");
    products.SetFilter("Product = 'B'");
    products.SetFiltered(true);
    products.Last();
    // The save ignores the filter and writes all three records. They come in Product index order,
    // each with its own id: 2 A, 3 B, 1 C.
    products.SaveTable();
    EXPECT_EQ(
        ReadFile("Products"),
        std::string(kHeader) + "2;\"A\";1;;False\r\n3;\"B\";1;;False\r\n1;\"C\";1;;False\r\n");
    EXPECT_EQ(products.Filter(), "Product = 'B'");
    EXPECT_TRUE(products.Filtered());
    // After the save the filter text, the Filtered flag and the current record B are as before.
    EXPECT_EQ(products.FieldByName("Product").AsString(), "B");
}

TEST_F(QueryDataSetTest, ResultFlagsAreExclusive) {
    WriteFile("Products", std::string(kHeader));
    TNimbQueryDataSet products;
    DefineProducts(products);
    products.SetTableLoaded(true);
    EXPECT_TRUE(products.TableLoaded());
    // Setting MemoryDataSetOpened clears TableLoaded, so only one of the result flags is on at a
    // time.
    products.SetMemoryDataSetOpened(true);
    EXPECT_TRUE(products.MemoryDataSetOpened());
    EXPECT_FALSE(products.TableLoaded());
    products.SetTableSaved(true);
    // Here SetTableSaved(true) does not take effect; the flag stays false.
    EXPECT_FALSE(products.TableSaved());
    AppendProduct(products, "A");
    EXPECT_EQ(products.AutoIncCounter(), 1);
    products.Close();
    EXPECT_FALSE(products.MemoryDataSetOpened());
    // Close clears MemoryDataSetOpened and resets the AutoInc counter from 1 to 0.
    EXPECT_EQ(products.AutoIncCounter(), 0);
    EXPECT_FALSE(products.PeristentFieldsCreated());

    products.SetDynamicFieldsCreated(false);
    EXPECT_FALSE(products.DynamicFieldsCreated());
    products.SetDynamicFieldsCreated(true);  // fields kept: nothing created
    EXPECT_FALSE(products.DynamicFieldsCreated());
    products.ClearFields();
    // Once ClearFields has removed the fields, SetDynamicFieldsCreated(true) creates all five from
    // the definitions without opening the dataset.
    products.SetDynamicFieldsCreated(true);
    EXPECT_TRUE(products.DynamicFieldsCreated());
    EXPECT_EQ(products.FieldCount(), 5);
    EXPECT_FALSE(products.Active());
}

TEST_F(QueryDataSetTest, MasterDetailFlagsAreCoupled) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    EXPECT_FALSE(products.MasterDetailFiltration());
    EXPECT_FALSE(products.DisableMasterDetailFiltration());
    products.SetDisableMasterDetailFiltration(true);
    // Disabling turns MasterDetailFiltration off without turning Filtered on.
    EXPECT_FALSE(products.MasterDetailFiltration());
    EXPECT_FALSE(products.Filtered());
    // Turning the filtration on clears the disable flag and turns Filtered on.
    products.SetMasterDetailFiltration(true);
    EXPECT_FALSE(products.DisableMasterDetailFiltration());
    EXPECT_TRUE(products.Filtered());

    // A load leaves a dataset whose flag was off filtered, whatever it had.
    TNimbQueryDataSet fresh;
    DefineProducts(fresh);
    WriteFile("Products", std::string(kHeader) + "1;\"A\";;;\r\n");
    // The load turns MasterDetailFiltration and Filtered on for this fresh dataset.
    ASSERT_TRUE(fresh.LoadTable());
    EXPECT_TRUE(fresh.MasterDetailFiltration());
    EXPECT_TRUE(fresh.Filtered());
    EXPECT_EQ(fresh.RecordCount(), 1);
    EXPECT_FALSE(fresh.IsEmpty());  // no master, no filter text: every record shows
}

TEST_F(QueryDataSetTest, OpenEmptyCreatesOrReopens) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.OpenEmpty());
    AppendProduct(products, "A");
    EXPECT_EQ(products.FieldByName("ProductsId").AsInteger(), 1);
    // OpenEmpty on an open dataset closes and reopens it. The record is gone, and the counter
    // restarts, so the next id is 1 again.
    ASSERT_TRUE(products.OpenEmpty());  // keep: closed and reopened, so empty
    EXPECT_EQ(products.RecordCount(), 0);
    AppendProduct(products, "B");
    EXPECT_EQ(products.FieldByName("ProductsId").AsInteger(), 1);  // the dataset's own counter

    TNimbQueryDataSet bare;
    bare.SetName("Bare");
    // A dataset without field definitions gives ifNewIsEmpty. OpenEmpty then fails with this text,
    // and the dataset stays closed.
    EXPECT_FALSE(bare.OpenEmpty());
    EXPECT_FALSE(bare.Active());
    EXPECT_EQ(bare.LastErrorText(),
              "InspectFields for dataset: Bare, Error: InspectFields function returned "
              "ifNewIsEmpty! Canceling...");
}

TEST_F(QueryDataSetTest, FieldRepairFollowsChangedDefinitions) {
    WriteFile("Products", std::string(kHeader) + "1;\"A\";;7;\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    // Level is defined as String for the first load, so the file's "7" loads as a text.
    products.FieldDefs()[3].DataType = TFieldType::String;
    ASSERT_TRUE(products.LoadTable());
    products.Fields(3).Display().DisplayLabel = "Level label";
    EXPECT_EQ(products.FieldByName("Level").DataType(), TFieldType::String);
    products.Close();
    // With the definition back to Integer, the next load rebuilds Level as an Integer field. The
    // "7" parses to 7, and the display label set on the String field carries over.
    products.FieldDefs()[3].DataType = TFieldType::Integer;
    ASSERT_TRUE(products.LoadTable()) << products.LastErrorText();
    EXPECT_EQ(products.FieldByName("Level").DataType(), TFieldType::Integer);
    EXPECT_EQ(products.FieldByName("Level").AsInteger(), 7);
    EXPECT_EQ(products.FieldByName("Level").DisplayName(), "Level label");
}

TEST_F(QueryDataSetTest, EmptyDatasetDeletesLikeAUser) {
    TNimbQueryDataSet products;
    DefineProducts(products);
    products.SetPersistentSave(true);
    ASSERT_TRUE(products.OpenEmpty());
    for (const char* name : {"A", "B", "C"}) AppendProduct(products, name);
    products.SetFilter("Product = 'B'");
    products.SetFiltered(true);
    int deletes = 0;
    products.BeforeDelete = [&](TDataSet&) { ++deletes; };
    // EmptyDataset deletes all three records, not only the one the filter shows. BeforeDelete runs
    // for each, and the filter settings are left as they were.
    products.EmptyDataset();
    EXPECT_EQ(deletes, 3);
    EXPECT_EQ(products.RecordCount(), 0);
    EXPECT_EQ(products.Filter(), "Product = 'B'");
    EXPECT_TRUE(products.Filtered());
    // Persistent save leaves a file with only the header.
    EXPECT_EQ(ReadFile("Products"), std::string(kHeader));

    AppendProduct(products, "D");
    // The handler refuses the delete. EmptyDataset throws an error naming the dataset, and record
    // D stays.
    products.BeforeDelete = [](TDataSet&) { throw EMervaneError("refused"); };
    try {
        products.EmptyDataset();
        FAIL() << "no error";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(error.Message(), "Error in EmptyDataset method, dataset: Products");
    }
    EXPECT_EQ(products.RecordCount(), 1);
}

TEST_F(QueryDataSetTest, CopyFromDatasetTakesAllRecordsAndDefinitions) {
    TNimbBufDataset source;
    source.SetName("Source");
    source.FieldDefs().Add("Id", TFieldType::AutoInc);
    source.FieldDefs().Add("Name", TFieldType::String, 10);
    source.FieldDefs().Add("Amount", TFieldType::Float);
    source.CreateDataset();
    for (const char* name : {"x", "y", "z"}) {
        source.Append();
        source.FieldByName("Name").SetAsString(name);
        source.FieldByName("Amount").SetAsFloat(2.5);
        source.Post();
    }
    source.First();
    source.Next();
    // After the delete the source holds ids 1 and 3, and the filter shows only "z".
    source.Delete();  // ids 1 and 3 left
    source.SetFilter("Name = 'z'");
    source.SetFiltered(true);

    TNimbQueryDataSet copy;
    copy.SetName("Copy");
    copy.SetNimbConnection(&connection);
    copy.SetTableName("Copy");
    copy.SetPersistentSave(true);
    // The copy takes every record regardless of the source's filter, along with the field
    // definitions. It gives its own AutoInc numbers, so source ids 1 and 3 become 1 and 2.
    copy.CopyFromDataset(source);
    ASSERT_EQ(copy.FieldCount(), 3);
    EXPECT_EQ(copy.FieldByName("Amount").DataType(), TFieldType::Float);
    EXPECT_EQ(Walk(copy, {"Id", "Name", "Amount"}),
              (std::vector<std::string>{"1|x|2.5", "2|z|2.5"}));
    EXPECT_FALSE(FileExists(FilePath("Copy")));  // no persistent save during a copy
    // The source's filter, Filtered flag and current record "z" are restored after the copy.
    EXPECT_EQ(source.Filter(), "Name = 'z'");
    EXPECT_TRUE(source.Filtered());
    EXPECT_EQ(source.FieldByName("Name").AsString(), "z");
    // Copying a dataset into itself throws.
    EXPECT_THROW(copy.CopyFromDataset(copy), EMervaneError);
}

// Long texts are copied into the copy's own record store, also for a
// record whose post fails half-way: the copy's texts stay readable after the
// source is gone, and edits change only their own record.
TEST_F(QueryDataSetTest, CopiedLongTextsAreTheCopysOwn) {
    const std::string repeated = "a description of thirty bytes";
    const std::string other = "another description, longer still";
    TNimbQueryDataSet copy;
    copy.SetName("Copy");
    copy.SetNimbConnection(&connection);
    copy.SetTableName("Copy");
    // rfind with position 0 is a prefix test, so only names starting with "stop" are refused. The
    // copy throws at the fourth source record.
    copy.BeforePost = [](TDataSet& dataSet) {
        if (dataSet.FieldByName("Name").AsString().rfind("stop", 0) == 0)
            throw EMervaneError("refused");
    };
    {
        TNimbBufDataset source;
        source.SetName("Source");
        source.FieldDefs().Add("Name", TFieldType::String, 40);
        source.FieldDefs().Add("Amount", TFieldType::Float);
        source.CreateDataset();
        for (const std::string& name :
             {repeated, other, repeated, std::string("stop: a text beyond the inline size"),
              repeated}) {
            source.Append();
            source.FieldByName("Name").SetAsString(name);
            source.FieldByName("Amount").SetAsFloat(1.5);
            source.Post();
        }
        // The source is destroyed at the end of this block, before the copy is read.
        EXPECT_THROW(copy.CopyFromDataset(source), EMervaneError);
    }
    // The copy stays open with the three records posted before the refusal. The fifth source
    // record is not copied.
    ASSERT_TRUE(copy.Active());
    EXPECT_EQ(Walk(copy, {"Name", "Amount"}),
              (std::vector<std::string>{repeated + "|1.5", other + "|1.5", repeated + "|1.5"}));
    copy.BeforePost = nullptr;
    copy.First();
    copy.Edit();
    copy.FieldByName("Name").SetAsString(other);
    copy.Post();
    // Editing the first record changes only it. The third still holds its own copy of the repeated
    // text.
    EXPECT_EQ(Walk(copy, {"Name"}), (std::vector<std::string>{other, other, repeated}));
}

TEST_F(QueryDataSetTest, ExtremeFloatsRoundTrip) {
    // The largest, most negative and smallest positive doubles, a large whole number and 0.1. None
    // has a short exact decimal form except 1e15.
    const double values[] = {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), 1e15, 0.1};
    TNimbQueryDataSet table;
    table.SetName("Extremes");
    table.SetNimbConnection(&connection);
    table.SetTableName("Extremes");
    table.FieldDefs().Add("Id", TFieldType::AutoInc);
    table.FieldDefs().Add("Amount", TFieldType::Float);
    ASSERT_TRUE(table.OpenEmpty());
    for (const double value : values) {
        table.Append();
        table.FieldByName("Amount").SetAsFloat(value);
        table.Post();
    }
    table.SaveTable();
    table.Close();
    ASSERT_TRUE(table.LoadTable()) << table.LastErrorText();
    table.First();
    for (const double value : values) {
        // An exact comparison: each value's text in the file must parse back to the identical
        // double.
        EXPECT_EQ(table.FieldByName("Amount").AsFloat(), value);
        table.Next();
    }
}

// A table file that another program changed after the dataset read it is not
// overwritten; the program's own other writers of the file do not count.
TEST_F(QueryDataSetTest, AFileChangedByAnotherProgramIsNotOverwritten) {
    WriteFile("Products", std::string(kHeader) + "1;\"A\";1;1;True\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    ASSERT_TRUE(products.LoadTable());
    // Right after a load, the dataset matches its file.
    EXPECT_FALSE(products.ChangedSinceTableFile());

    // This program's own other writer (as an SQL statement would): allowed,
    // and the dataset no longer matches its file.
    WriteFile("Products", std::string(kHeader) + "1;\"A\";1;1;True\r\n2;\"B\";2;2;False\r\n");
    EXPECT_TRUE(products.ChangedSinceTableFile());
    AppendProduct(products, "C");
    // The save overwrites the file written by this program's own writer. The "B" row written there
    // is gone, as the later walk shows only A, C and BY HAND.
    products.SaveTable();
    EXPECT_FALSE(products.ChangedSinceTableFile());
    EXPECT_NE(ReadFile("Products").find("\"C\""), std::string::npos);

    // Another program appends a row: a save refuses and keeps its version.
    const std::string outside = ReadFile("Products") + "9;\"BY HAND\";1;1;True\r\n";
    {
        // std::ofstream stands for another program: the file changes outside the program's
        // writers.
        std::ofstream file(FilePath("Products"), std::ios::binary | std::ios::trunc);
        file << outside;
    }
    EXPECT_FALSE(products.ChangedSinceTableFile());  // nothing of its own to write back
    AppendProduct(products, "D");
    try {
        products.SaveTable();
        FAIL() << "an outside change was overwritten";
    } catch (const EMervaneError& error) {
        // The save is refused with this text, and the outside version is left in the file.
        EXPECT_EQ(std::string(error.what()),
                  "Table Products was not saved: its file " + FilePath("Products") +
                      " was changed by another program after Mervane read it, and that version "
                      "is kept. Load the table again to work on it; the changes made here since "
                      "were not saved.");
    }
    EXPECT_EQ(ReadFile("Products"), outside);
    // After the refused save, the dataset no longer matches the file.
    EXPECT_TRUE(products.ChangedSinceTableFile());

    // Loaded again, it is the dataset's own once more.
    ASSERT_TRUE(products.LoadTable());
    // The reload takes the outside row, so the later save keeps "BY HAND" along with the new "E".
    EXPECT_EQ(Walk(products, {"Product"}), (std::vector<std::string>{"A", "C", "BY HAND"}));
    AppendProduct(products, "E");
    products.SaveTable();
    EXPECT_NE(ReadFile("Products").find("\"BY HAND\""), std::string::npos);
    EXPECT_NE(ReadFile("Products").find("\"E\""), std::string::npos);
}

TEST_F(QueryDataSetTest, WhatMakesADatasetDifferFromItsFile) {
    WriteFile("Products", std::string(kHeader) + "1;\"A\";1.5;1;True\r\n");
    TNimbQueryDataSet products;
    DefineProducts(products);
    // A dataset that never read its file counts as changed.
    EXPECT_TRUE(products.ChangedSinceTableFile());  // never read
    ASSERT_TRUE(products.LoadTable());
    EXPECT_FALSE(products.ChangedSinceTableFile());
    products.First();
    products.Edit();
    products.FieldByName("Level").SetAsInteger(2);
    products.Post();
    EXPECT_TRUE(products.ChangedSinceTableFile());
    products.SaveTable();
    EXPECT_FALSE(products.ChangedSinceTableFile());
    // A delete after the save makes the dataset differ again, just as an edit does.
    products.Delete();
    EXPECT_TRUE(products.ChangedSinceTableFile());
    ASSERT_TRUE(products.LoadTable());
    // OpenEmpty after a load counts as changed, and so does Close after a load.
    ASSERT_TRUE(products.OpenEmpty());
    EXPECT_TRUE(products.ChangedSinceTableFile());
    ASSERT_TRUE(products.LoadTable());
    products.Close();
    EXPECT_TRUE(products.ChangedSinceTableFile());
    // A new decimal separator must reach a file with numbers.
    ASSERT_TRUE(products.LoadTable());
    {
        TNumberFormatScope comma(',');
        // The file holds the number 1.5. Under a "," separator it would be written differently, so
        // the dataset counts as changed until the scope ends.
        EXPECT_TRUE(products.ChangedSinceTableFile());
    }
    EXPECT_FALSE(products.ChangedSinceTableFile());
}

// Stored texts are never cut: a field narrower than a loaded text widens up
// to its MaxSize, and a longer text fails the load naming file, line, column.
TEST_F(QueryDataSetTest, LoadedTextsWidenTheirFieldUpToTheMaximum) {
    TNimbQueryDataSet table;
    table.SetName("Codes");
    table.SetNimbConnection(&connection);
    table.SetTableName("Codes");
    table.FieldDefs().Add("Id", TFieldType::AutoInc);
    // Add returns the new definition, so MaxSize is set on it directly: Code starts at 5 bytes and
    // may grow to 8.
    table.FieldDefs().Add("Code", TFieldType::String, 5).MaxSize = 8;
    table.FieldDefs().Add("Note", TFieldType::String, 2);  // no maximum
    ASSERT_TRUE(table.OpenEmpty());
    table.Close();

    WriteFile("Codes", "Id;Code;Note\r\n1;\"ab\";\"x\"\r\n2;\"abcdefg\";\"a longer note\"\r\n");
    ASSERT_TRUE(table.LoadTable()) << table.LastErrorText();
    // Code grows to the longest loaded text, "abcdefg" at 7 bytes, not to its maximum of 8. Note
    // has no maximum and grows from 2 to 13 for "a longer note".
    EXPECT_EQ(table.FieldByName("Code").Size(), 7);
    EXPECT_EQ(table.FieldByName("Note").Size(), 13);
    EXPECT_EQ(Walk(table, {"Code", "Note"}),
              (std::vector<std::string>{"ab|x", "abcdefg|a longer note"}));

    const std::string beyond =
        "Id;Code;Note\r\n1;\"ab\";\"x\"\r\n2;\"ab\";\"y\"\r\n3;\"abcdefghi\";\"z\"\r\n";
    WriteFile("Codes", beyond);
    EXPECT_FALSE(table.LoadTable());
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.LastErrorText(),
              "Table file " + FilePath("Codes") +
                  ", line 4, column 2 (Code): the text has 9 bytes, more than the maximum string "
                  "size; expected a text of at most 8 bytes.");
}

// With texts beyond the maximum in two columns, the load names the leftmost
// such column (at its first such text), also when another column's text
// comes in an earlier line; the columns before it keep their widening.
TEST_F(QueryDataSetTest, TheLeftmostColumnBeyondTheMaximumIsNamed) {
    TNimbQueryDataSet table;
    table.SetName("Codes");
    table.SetNimbConnection(&connection);
    table.SetTableName("Codes");
    table.FieldDefs().Add("Note", TFieldType::String, 2);
    table.FieldDefs().Add("Code", TFieldType::String, 3).MaxSize = 5;
    table.FieldDefs().Add("Unit", TFieldType::String, 2).MaxSize = 4;
    ASSERT_TRUE(table.OpenEmpty());
    table.Close();

    // Unit's "pieces" (6 bytes, maximum 4) comes on the second file line, and Code's "abcdefg" (7,
    // maximum 5) on the fourth. Code is the leftmost column over its maximum, so it is the one
    // named.
    WriteFile("Codes",
              "Note;Code;Unit\r\n\"n\";\"ab\";\"pieces\"\r\n\"note\";\"abcd\";\"kg\"\r\n"
              "\"a longer note\";\"abcdefg\";\"box\"\r\n\"n\";\"abcdefgh\";\"pc\"\r\n");
    EXPECT_FALSE(table.LoadTable());
    EXPECT_EQ(table.LastErrorText(),
              "Table file " + FilePath("Codes") +
                  ", line 4, column 2 (Code): the text has 7 bytes, more than the maximum string "
                  "size; expected a text of at most 5 bytes.");
    // Note widened to 13 for "a longer note". Code widened to 4 for "abcd", the longest text
    // within its maximum before the failing one. Unit, to the right of Code, stays at 2.
    EXPECT_EQ(table.FieldDefs()[table.FieldDefs().IndexOf("Note")].Size, 13);
    EXPECT_EQ(table.FieldDefs()[table.FieldDefs().IndexOf("Code")].Size, 4);
    EXPECT_EQ(table.FieldDefs()[table.FieldDefs().IndexOf("Unit")].Size, 2);
}
