// ExecuteQuery: script text, parameters, results, flags and the round trip
// of awkward texts through the engine.

#include "QueryDataSetFixture.h"
#include "platform/Error.h"

// Each test starts with Boms.csv holding three records (A/A1/2, A/A2/3 and B/B1/1.5, with BomsId 1
// to 3) and a query on the same connection with no field definitions.
class QueryTest : public QueryDataSetTest {
  protected:
    void SetUp() override {
        QueryDataSetTest::SetUp();
        DefineBoms(boms);
        ASSERT_TRUE(boms.OpenEmpty());
        AppendBom(boms, "A", "A1", 2);
        AppendBom(boms, "A", "A2", 3);
        AppendBom(boms, "B", "B1", 1.5);
        // Saving writes the table file, and the engine reads tables from their files, so queries
        // see these rows only after this call.
        boms.SaveTable();
        query.SetName("Query");
        query.SetNimbConnection(&connection);
    }

    TNimbQueryDataSet boms;
    TNimbQueryDataSet query;
};

TEST_F(QueryTest, ParameterisedSelectKeepsTypedFieldsWhenNamesMatch) {
    DefineBoms(query);
    query.SetName("Query");
    query.SetTableName("");
    query.SetSQL({"SELECT BomsId AS BomsId, Product AS Product, Component AS Component,",
                  "Quantity AS Quantity FROM Boms WHERE Product=':pProduct';"});
    query.Parameters().Add("pProduct");
    query.ParamByName("PPRODUCT").SetAsString("A");
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    // Each SQL line is added with a leading space, which is why the text starts with one; the
    // quoted :pProduct placeholder became A.
    EXPECT_EQ(query.SubstitutedText(),
              " SELECT BomsId AS BomsId, Product AS Product, Component AS Component, Quantity AS "
              "Quantity "
              "FROM Boms WHERE Product='A';");
    EXPECT_TRUE(query.QueryExecuted());
    EXPECT_FALSE(query.TableLoaded());
    // The result columns carry the same names as the field definitions, so the typed fields are
    // kept rather than rebuilt.
    EXPECT_EQ(query.FieldByName("Quantity").DataType(), TFieldType::Float);
    EXPECT_EQ(Walk(query, {"BomsId", "Component", "Quantity"}),
              (std::vector<std::string>{"1|A1|2", "2|A2|3"}));
    // The AutoInc column is numbered afresh in row order, not copied.
    query.ParamByName("pProduct").SetAsString("B");
    ASSERT_TRUE(query.ExecuteQuery());
    EXPECT_EQ(Walk(query, {"BomsId", "Component"}), std::vector<std::string>{"1|B1"});
}

TEST_F(QueryTest, DifferentColumnsRebuildAsStringFields) {
    DefineBoms(query);
    query.SetName("Query");
    query.SetSQL({"SELECT Product, Quantity AS Qty FROM Boms WHERE Product = 'B';"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    // The alias Qty matches no field definition, so the fields are rebuilt as String fields, and
    // Qty is sized to 3 by its only value, "1.5".
    ASSERT_EQ(query.FieldCount(), 2);
    EXPECT_EQ(query.Fields(0).FieldName(), "Product");
    EXPECT_EQ(query.Fields(1).FieldName(), "Qty");
    EXPECT_EQ(query.Fields(1).DataType(), TFieldType::String);
    EXPECT_EQ(query.Fields(1).Size(), 3);
    EXPECT_EQ(Walk(query, {"Product", "Qty"}), std::vector<std::string>{"B|1.5"});
}

TEST_F(QueryTest, FieldsWithoutDefinitionsAreSizedByTheFirstResult) {
    query.SetSQL({"SELECT Component FROM Boms WHERE Product = ':p';"});
    query.Parameters().Add("p").SetAsString("B");
    ASSERT_TRUE(query.ExecuteQuery());
    // With no field definitions the fields come from the first result: the only Component is "B1",
    // which gives size 2.
    EXPECT_EQ(query.FieldByName("Component").Size(), 2);
    query.ParamByName("p").SetAsString("A");
    AppendBom(boms, "A", "A-long-name", 1);
    boms.SaveTable();
    ASSERT_TRUE(query.ExecuteQuery());
    // The fields are kept; the longer value is not cut.
    EXPECT_EQ(Walk(query, {"Component"}), (std::vector<std::string>{"A1", "A2", "A-long-name"}));

    query.SetSQL({"SELECT Component FROM Boms WHERE Product = 'none';"});
    // Clearing the executed flag drops the fields the earlier run built, as the zero count shows,
    // so the next run builds them again.
    query.SetQueryExecuted(false);
    EXPECT_EQ(query.FieldDefs().Count(), 0);
    ASSERT_TRUE(query.ExecuteQuery());
    // With no rows to size it from, the rebuilt field takes 255.
    EXPECT_EQ(query.FieldByName("Component").Size(), 255);
    EXPECT_EQ(query.RecordCount(), 0);
}

TEST_F(QueryTest, StatementsWithoutResultLeaveTheDatasetClosed) {
    // DELETE yields no result set, and COMMIT writes the change back to Boms.csv; the reload below
    // shows the B record gone.
    query.SetSQL({"DELETE FROM Boms WHERE Product = 'B';", "COMMIT;"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(query.QueryExecuted());
    ASSERT_TRUE(boms.LoadTable());
    EXPECT_EQ(Walk(boms, {"BomsId", "Product", "Component", "Quantity"}),
              (std::vector<std::string>{"1|A|A1|2", "2|A|A2|3"}));

    // Rejected by result code only: not an error here.
    query.SetSQL({"SELECT * FROM NoSuchTable;"});
    EXPECT_TRUE(query.ExecuteQuery());
    // A rejected SELECT is handled like a statement without a result: the run counts as executed
    // and no dataset is opened.
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(query.QueryExecuted());
}

TEST_F(QueryTest, FailedRunsAreSwallowed) {
    TNimbConnection nowhere;
    nowhere.SetDatabasePath(folder_ + "/missing");
    query.SetNimbConnection(&nowhere);
    query.SetSQL({"SELECT * FROM Boms;"});
    // A connection whose folder does not exist makes ExecuteQuery return false and leave
    // QueryExecuted false, rather than throw.
    EXPECT_FALSE(query.ExecuteQuery());
    EXPECT_FALSE(query.QueryExecuted());
    // rfind from position 0 can match only at the start, so this checks the message prefix, while
    // the engine's error text after it may vary.
    EXPECT_EQ(query.LastErrorText().rfind(
                  "Connection to database: " + folder_ + "/missing failed! Error: ", 0),
              0u);

    // A value the Integer field cannot take fails the run, which ends closed.
    query.SetNimbConnection(&connection);
    query.FieldDefs().Add("Product", TFieldType::Integer);
    query.SetSQL({"SELECT Product FROM Boms;"});
    EXPECT_FALSE(query.ExecuteQuery());
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.LastErrorText(), "Invalid value for field 'Product'");
}

TEST_F(QueryTest, PersistentResultIsSavedAtOnce) {
    query.SetTableName("Result");
    query.SetPersistentSave(true);
    query.SetSQL({"SELECT Product, Component FROM Boms WHERE Product = 'B';"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    // The result goes straight to Result.csv: a header of names separated by semicolons, text
    // values in double quotes, and CRLF line ends.
    EXPECT_EQ(ReadFile("Result"), "Product;Component\r\n\"B\";\"B1\"\r\n");

    query.SetTableName("");
    EXPECT_FALSE(query.ExecuteQuery());
    EXPECT_EQ(query.LastErrorText(),
              "Dataset Query can not be saved because TableName property is not set");
}

TEST_F(QueryTest, InjectedProductCodeIsMatchedAsALiteral) {
    const std::string before = ReadFile("Boms");
    query.SetSQL({"SELECT Component FROM Boms WHERE Product=':pProduct';"});
    query.Parameters().Add("pProduct");
    // One code tries to close the quote and run DELETE and COMMIT, one adds an always-true
    // condition, and one comments out the rest. Each must run, match nothing and leave Boms.csv
    // byte for byte as it was.
    for (const std::string code :
         {"x'; DELETE FROM Boms; COMMIT; SELECT '", "A' OR '1'='1", "A'--"}) {
        SCOPED_TRACE(code);
        query.ParamByName("pProduct").SetAsString(code);
        EXPECT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
        EXPECT_EQ(query.RecordCount(), 0);
        EXPECT_EQ(ReadFile("Boms"), before);
    }
    // A code holding a quote is found as the text it is.
    AppendBom(boms, "O'Neil", "N1", 1);
    boms.SaveTable();
    query.ParamByName("pProduct").SetAsString("O'Neil");
    ASSERT_TRUE(query.ExecuteQuery());
    EXPECT_EQ(Walk(query, {"Component"}), std::vector<std::string>{"N1"});
}

TEST_F(QueryTest, NameParametersAcceptOnlyPlainNames) {
    const std::string before = ReadFile("Boms");
    // The unquoted parameters stand for a table name and a field name; the quoted one stands for a
    // literal value.
    query.SetSQL({"select * from :pTable where :pField=':pValue';"});
    query.Parameters().Add("pTable").SetAsString("Boms");
    query.Parameters().Add("pField").SetAsString("Product");
    query.Parameters().Add("pValue").SetAsString("A");
    ASSERT_TRUE(query.ExecuteQuery());
    EXPECT_EQ(query.RecordCount(), 2);

    query.ParamByName("pTable").SetAsString("Boms; DELETE FROM Boms; COMMIT; SELECT * FROM Boms");
    // A table parameter that is more than a plain name fails the run, leaves the dataset closed
    // and writes nothing; the field parameter below is held to the same rule.
    EXPECT_FALSE(query.ExecuteQuery());
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(ReadFile("Boms"), before);
    query.ParamByName("pTable").SetAsString("Boms");
    query.ParamByName("pField").SetAsString("Product='A' OR Product");
    EXPECT_FALSE(query.ExecuteQuery());
    EXPECT_EQ(ReadFile("Boms"), before);
}

TEST_F(QueryTest, AwkwardTextsSurviveTheEngineAndCommit) {
    // Each text holds something a table file or the engine may treat specially: the semicolon
    // separator, double quotes, a backquote, three backslashes in a row, a trailing backslash, CR
    // and LF, a tab, and surrounding spaces.
    const std::vector<std::string> texts = {"semi;colon", "dq\"in\"side", "it's `x`", "a\\\\\\b",
                                            "end\\",      "cr\rlf\n",     "tab\t",    " padded "};
    TNimbQueryDataSet awkward;
    DefineBoms(awkward);
    awkward.FieldDefs()[2].Size = 40;
    ASSERT_TRUE(awkward.OpenEmpty());
    for (const std::string& text : texts) AppendBom(awkward, "P", text, 1);
    // Saving to table Boms replaces the fixture's three records, so the table holds exactly these
    // eight.
    awkward.SaveTable();

    // Read by the engine as it is...
    query.SetSQL({"SELECT Component FROM Boms;"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    EXPECT_EQ(Walk(query, {"Component"}), texts);
    // ...rewritten by the engine (COMMIT) and loaded again.
    query.SetSQL({"UPDATE Boms SET Quantity = 2 WHERE Product = 'P';", "COMMIT;"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    ASSERT_TRUE(awkward.LoadTable()) << awkward.LastErrorText();
    EXPECT_EQ(Walk(awkward, {"Component"}), texts);
    EXPECT_EQ(Walk(awkward, {"Quantity"}), std::vector<std::string>(texts.size(), "2"));
    // And a literal holding them goes in through a parameter.
    query.SetSQL({"UPDATE Boms SET Component = ':pText' WHERE BomsId = 1;", "COMMIT;"});
    // The value holds single and double quotes and a semicolon, and must reach the file unchanged
    // through the quoted :pText placeholder.
    query.Parameters().Add("pText").SetAsString("new 'quoted'; \"text\"");
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    ASSERT_TRUE(awkward.LoadTable());
    awkward.First();
    EXPECT_EQ(awkward.FieldByName("Component").AsString(), "new 'quoted'; \"text\"");
}

TEST_F(QueryTest, EveryRunStartsAFreshEngine) {
    // ASSIGN TO stores the first result in a table named v, which the second statement of the same
    // run reads.
    query.SetSQL({"ASSIGN TO v SELECT * FROM Boms WHERE Product = 'A';", "SELECT * FROM v;"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    EXPECT_EQ(query.RecordCount(), 2);
    // The variable table lived only for that run.
    query.SetSQL({"SELECT * FROM v;"});
    // v no longer exists; the engine rejects the statement without making the run fail, and the
    // dataset stays closed.
    EXPECT_TRUE(query.ExecuteQuery());
    EXPECT_FALSE(query.Active());
    // Tables are read again from their files by each run.
    AppendBom(boms, "A", "A3", 1);
    boms.SaveTable();
    query.SetSQL({"SELECT * FROM Boms WHERE Product = 'A';"});
    ASSERT_TRUE(query.ExecuteQuery());
    EXPECT_EQ(query.RecordCount(), 3);
}

// A result cell that is not UTF-8 (an 8-bit text in a table file) is
// converted as the copy stores it, beside valid cells that stay as they
// are, both into fields the dataset keeps and into fields made anew.
TEST_F(QueryTest, EightBitResultTextsAreConvertedIntoKeptAndNewFields) {
    // Record 1 holds a byte that is not valid UTF-8 after "Caf", and record 2 holds the two-byte
    // UTF-8 form; both are expected to read as the UTF-8 form.
    WriteFile("Boms",
              "BomsId;Product;Component;Quantity\r\n1;\"A\";\"Caf\xE9\";1\r\n"
              "2;\"A\";\"Caf\xC3\xA9\";2\r\n3;\"A\";\"Tea\";3\r\n");
    const std::vector<std::string> expected = {"1|Caf\xC3\xA9", "2|Caf\xC3\xA9", "3|Tea"};
    DefineBoms(query);
    query.SetName("Query");
    query.SetTableName("");
    query.SetSQL({"SELECT BomsId AS BomsId, Product AS Product, Component AS Component,",
                  "Quantity AS Quantity FROM Boms ORDER BY BomsId;"});
    ASSERT_TRUE(query.ExecuteQuery()) << query.LastErrorText();
    EXPECT_EQ(query.FieldByName("BomsId").DataType(), TFieldType::AutoInc);  // kept
    EXPECT_EQ(Walk(query, {"Quantity", "Component"}), expected);
    // A dataset with no field definitions builds its fields from this result, so the conversion is
    // also checked on newly made String fields.
    TNimbQueryDataSet fresh;
    fresh.SetName("Fresh");
    fresh.SetNimbConnection(&connection);
    fresh.SetSQL({"SELECT Quantity AS Qty, Component AS Part FROM Boms ORDER BY BomsId;"});
    ASSERT_TRUE(fresh.ExecuteQuery()) << fresh.LastErrorText();
    EXPECT_EQ(Walk(fresh, {"Qty", "Part"}), expected);
    EXPECT_EQ(fresh.FieldByName("Part").Size(), 5);  // "Café" in UTF-8
}
