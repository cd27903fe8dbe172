// The engine's table file format: splitting, escaping, reading and writing.

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "sql/qelRecordSet.h"
#include "sql/qelTableText.h"

namespace {

// Each case lists the pieces SplitOutsideQuotes gives for one line split at ';'. The separator
// splits only outside double, single or back quotes. Quotes and spaces stay in the pieces. An
// empty line gives no pieces, while ";" gives two empty ones. A backslash before ';' keeps it from
// splitting, and a backslash before a double quote inside double quotes keeps that quote from
// closing the text.
TEST(SplitOutsideQuotes, Cases) {
    struct TCase {
        std::string line;
        std::vector<std::string> pieces;
    };
    const TCase cases[] = {
        {"a;b", {"a", "b"}},
        {"a;", {"a", ""}},
        {";", {"", ""}},
        {"", {}},
        {"a", {"a"}},
        {"\"a;b\";c", {"\"a;b\"", "c"}},
        {"'x;y';`p;q`", {"'x;y'", "`p;q`"}},
        {"\"it's\";x", {"\"it's\"", "x"}},
        {"a\\;b;c", {"a\\;b", "c"}},
        {"\"a\\\"b;c\";d", {"\"a\\\"b;c\"", "d"}},
        {" a ; b", {" a ", " b"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(SplitOutsideQuotes(test.line, ';'), test.pieces);
    }
}

TEST(SplitStatementText, DoubledQuotesAndBackslashes) {
    // A doubled single quote stays inside the literal, so the ';' in 'x'';y' does not split and
    // the first piece runs to the quote after y.
    EXPECT_EQ(SplitStatementText("a='x'';y';b", ';'), (std::vector<std::string>{"a='x'';y'", "b"}));
    // A backslash does not escape in statement text: 'C:\' ends the literal.
    EXPECT_EQ(SplitStatementText("a='C:\\';b", ';'), (std::vector<std::string>{"a='C:\\'", "b"}));
}

// Each case is checked in both directions: EscapeValue must give the file form and UnescapeValue
// must give the value back. A value holding ';', any kind of quote, or a leading or trailing space
// is wrapped in double quotes, with inner double quotes written as \". Backslashes are doubled,
// and CR, LF, tab and NUL become \n, \l, \t and \0. Plain text, including an inner space, stays
// bare.
TEST(EscapeValue, FileForms) {
    struct TCase {
        std::string value;
        std::string file;
    };
    const TCase cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"it's", "\"it's\""},
        {"back`q", "\"back`q\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\\\\b", "a\\\\\\\\\\\\b"},
        {"cr\rlf\ntab\t", "cr\\nlf\\ltab\\t"},
        {std::string("nul\0x", 5), "nul\\0x"},
        {" padded ", "\" padded \""},
        {"inner space", "inner space"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.file);
        EXPECT_EQ(EscapeValue(test.value), test.file);
        EXPECT_EQ(UnescapeValue(test.file), test.value);
    }
    // Unknown pairs and a lone trailing backslash stay as written.
    EXPECT_EQ(UnescapeValue("a\\qb\\"), "a\\qb\\");
    // Single quotes around a value are dropped too. A lone double quote, which has no closing
    // partner, comes back as it is.
    EXPECT_EQ(UnescapeValue("'x'"), "x");
    EXPECT_EQ(UnescapeValue("\""), "\"");
}

// Each value is stored alone in the second field and doubled in the third, so it must also parse
// back correctly when it sits next to a copy of itself, such as "trail\" followed by "trail\". The
// table is saved with CR LF line ends and loaded back, and each row must return three fields with
// the same texts.
TEST(TableFile, AwkwardValuesRoundTrip) {
    const std::vector<std::string> values = {
        "",
        "plain",
        "a;b",
        "it's",
        "'quoted'",
        "\"dq\"",
        "`bq`",
        "\\",
        "trail\\",
        "a\\\\\\b",
        "cr\r",
        "lf\n",
        "crlf\r\n",
        "tab\t",
        std::string("nul\0", 4),
        "mixed \"q\";'s'\\`",
        "\\\"",
        "\"",
    };
    TqelRecordSet table;
    table.FieldNames = {"k", "v", "w"};
    for (const std::string& value : values) {
        TqelRecord record;
        record.AddField("key");
        record.AddField(value);
        record.AddField(value + value);
        table.Records.push_back(record);
    }
    TqelRecordSet loaded;
    // The first saved line holds FieldNames and LoadFromText takes it back as field names, so the
    // loaded record count equals the number of values and not that count plus one.
    loaded.LoadFromText(table.SaveToText("\r\n"));
    ASSERT_EQ(loaded.RecordCount(), static_cast<int>(values.size()));
    for (size_t row = 0; row < values.size(); ++row) {
        SCOPED_TRACE(row);
        ASSERT_EQ(loaded.Records[row].FieldCount(), 3);
        EXPECT_EQ(loaded.Records[row].Field(1).value, values[row]);
        EXPECT_EQ(loaded.Records[row].Field(2).value, values[row] + values[row]);
    }
}

// A line holding only "" is a record with one empty cell, while an empty line is a record with no
// cells. The final CR LF ends the empty line rather than adding a fourth record, and saving writes
// the empty cell as "" again to keep the two apart.
TEST(TableFile, LoneEmptyCellKeepsItsCell) {
    TqelRecordSet table;
    table.LoadFromText("only\r\n\"\"\r\nx\r\n\r\n");
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.Records[0].FieldCount(), 1);
    EXPECT_EQ(table.Records[2].FieldCount(), 0);
    EXPECT_EQ(table.SaveToText("\n"), "only\n\"\"\nx\n\n");
    // AsText gives the record's file form, so the single empty cell shows as two double quotes.
    EXPECT_EQ(table.Records[0].AsText(), "\"\"");
}

TEST(TableFile, LinesAndShortRecords) {
    TqelRecordSet table;
    // CR LF, LF and a lone CR each end a line, and the last line needs no line end. This gives the
    // header a;b and five records: "1;2", "3;" with an empty second field, ";x" with an empty
    // first field, an empty line with no fields, and "5".
    table.LoadFromText("a;b\r\n1;2\n3;\r;x\r\n\r\n5");
    EXPECT_EQ(table.FieldNames, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(table.RecordCount(), 5);
    EXPECT_EQ(table.Records[1].Field(1).value, "");
    EXPECT_EQ(table.Records[2].Field(0).value, "");
    EXPECT_EQ(table.Records[3].FieldCount(), 0);
    EXPECT_EQ(table.Records[4].FieldCount(), 1);
    // Field with an index outside the record, past the end or below zero, throws EMervaneError
    // whose message is "fieldcount:" followed by the record's field count.
    try {
        (void)table.Records[3].Field(0);
        FAIL() << "expected fieldcount error";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "fieldcount:0");
    }
    try {
        (void)table.Records[4].Field(-1);
        FAIL() << "expected fieldcount error";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "fieldcount:1");
    }
}

TEST(TableFile, LoadAndSaveFiles) {
    TTestFolder folder("tablefile");
    TqelRecordSet table;
    table.FieldNames = {"old"};
    // A missing file makes LoadFromFile return false and leaves the earlier field names in place.
    EXPECT_FALSE(table.LoadFromFile(folder.File("missing.csv")));
    EXPECT_EQ(table.FieldNames, std::vector<std::string>{"old"});
    folder.Write("empty.csv", "");
    // An empty file also returns false, yet afterwards the table has no fields.
    EXPECT_FALSE(table.LoadFromFile(folder.File("empty.csv")));
    EXPECT_EQ(table.FieldCount(), 0);
    // A file the dataset library wrote: quoted texts with escape pairs.
    folder.Write("ds.csv", "Product;Qty;Note\r\n\"O'Neil\";1.5;\"say \\\"hi\\\"; \\\\ \\l\"\r\n");
    ASSERT_TRUE(table.LoadFromFile(folder.File("ds.csv")));
    EXPECT_EQ(table.Records[0].Field(0).value, "O'Neil");
    EXPECT_EQ(table.Records[0].Field(2).value, "say \"hi\"; \\ \n");
    // Saving the loaded table must give back the very bytes read, CR LF line ends included, so for
    // these values quoting and escaping undo each other exactly.
    table.SaveToFile(folder.File("out.csv"));
    EXPECT_EQ(ReadWholeFile(folder.File("out.csv")),
              "Product;Qty;Note\r\n\"O'Neil\";1.5;\"say \\\"hi\\\"; \\\\ \\l\"\r\n");
}

// AddRecord on a table without fields returns index 0 without setting Modified. Field names are
// matched without regard to case by AddField, IndexOfField and DeleteField. Record returns nullptr
// past the last record, and DeleteField with an index beyond the fields returns false.
TEST(RecordSet, FieldsAndRecords) {
    TqelRecordSet table;
    table.Name = "Boms";
    EXPECT_EQ(table.AddRecord(), 0);
    EXPECT_FALSE(table.Modified);  // no fields yet
    table.Records.clear();
    EXPECT_TRUE(table.AddField("Product"));
    EXPECT_FALSE(table.AddField("PRODUCT"));
    // Modified is cleared here so the next check sees only what AddRecord sets.
    table.Modified = false;
    table.AddRecord();
    EXPECT_TRUE(table.Modified);
    // AddField with a second argument gives the new field that text in the existing record, here
    // Qty "1".
    EXPECT_TRUE(table.AddField("Qty", "1"));
    EXPECT_EQ(table.Records[0].Field(1).value, "1");
    EXPECT_EQ(table.IndexOfField("qty"), 1);
    EXPECT_EQ(table.IndexOfField("none"), -1);
    EXPECT_EQ(table.FieldList(), "Product;Qty");
    // QualifiedFieldList puts the table's Name and a dot before each field name.
    EXPECT_EQ(table.QualifiedFieldList(), "Boms.Product;Boms.Qty");
    EXPECT_TRUE(table.DeleteField("PRODUCT"));
    EXPECT_FALSE(table.DeleteField(5));
    EXPECT_EQ(table.FieldList(), "Qty");
    EXPECT_EQ(table.Records[0].FieldCount(), 1);
    EXPECT_EQ(table.Record(1), nullptr);
    table.DeleteRecord(0);
    EXPECT_EQ(table.RecordCount(), 0);
}

}  // namespace
