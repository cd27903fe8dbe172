// The engine object: catalog, connect, commit, result names, messages,
// errors raised out of scripts, and deep nesting.

#include <gtest/gtest.h>

#include <ctime>

#include "TestFolder.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "sql/qelSQL.h"

namespace {

// Each test gets its own folder holding t (fields a and b, three rows) and u (field c, rows 2 and
// 3), and an engine connected to that folder.
class EngineTest : public testing::Test {
  protected:
    EngineTest() : folder_("engine") {
        folder_.Write("t.csv", "a;b\r\n1;x\r\n2;y\r\n3;z\r\n");
        folder_.Write("u.csv", "c\r\n2\r\n3\r\n");
        // A connect that succeeds returns -1, the same value the later tests expect from scripts
        // whose last statement yields no result set.
        EXPECT_EQ(engine_.ExecuteSQL("connect to '" + folder_.Path() + "'"), -1);
    }
    // Writes a result with "\n" line ends and its field names as the first line, so a one-column
    // result of y reads "b\ny\n".
    std::string Result(int index) { return engine_.RecordSet(index)->SaveToText("\n"); }

    TTestFolder folder_;
    TqelSQL engine_;
};

// Catalog indexes start at 1: FindTable loads t at 1 and u at 2, AddRecordSet appends at 3, and
// index 0 or one past the end gives nullptr. Once ReleaseResult(2) removes u, "extra" moves down
// to 2 and the count drops to 2.
TEST_F(EngineTest, CatalogIsOneBased) {
    EXPECT_EQ(engine_.FindTable("t"), 1);
    EXPECT_EQ(engine_.FindTable("u"), 2);
    EXPECT_EQ(engine_.AddRecordSet("extra"), 3);
    EXPECT_EQ(engine_.RecordSet(0), nullptr);
    EXPECT_EQ(engine_.RecordSet(4), nullptr);
    EXPECT_FALSE(engine_.ReleaseResult(0));
    EXPECT_TRUE(engine_.ReleaseResult(2));
    EXPECT_EQ(engine_.RecordSet(2)->Name, "extra");
    EXPECT_EQ(engine_.RecordSetCount(), 2);
}

// Once a table is loaded, FindTable matches its name in any case and keeps the loaded copy:
// rewriting t.csv afterwards leaves its fields as "a;b". An unknown name gives -1.
TEST_F(EngineTest, FindTableIgnoresCaseAndDoesNotReread) {
    ASSERT_EQ(engine_.FindTable("t"), 1);
    folder_.Write("t.csv", "other\r\n");
    EXPECT_EQ(engine_.FindTable("T"), 1);
    EXPECT_EQ(engine_.RecordSet(1)->FieldList(), "a;b");
    EXPECT_EQ(engine_.FindTable("missing"), -1);
}

// Each SELECT of a script adds a result named $$$ and a counter from 0. t takes index 1, so the
// two results land at 2 and 3, and the script returns the index of the last one.
TEST_F(EngineTest, ResultsAreNamedInOrder) {
    const int result = engine_.ExecuteSQL("SELECT a FROM t; SELECT b FROM t WHERE a = 2");
    EXPECT_EQ(ErrorText(), "OK");
    ASSERT_EQ(result, 3);
    EXPECT_EQ(engine_.RecordSet(2)->Name, "$$$0");
    EXPECT_EQ(engine_.RecordSet(3)->Name, "$$$1");
    EXPECT_EQ(Result(3), "b\ny\n");
    EXPECT_EQ(engine_.NextResultName(), "$$$2");
}

// A script holding only blanks, line ends and semicolons counts as empty, just like "".
TEST_F(EngineTest, EmptyScripts) {
    EXPECT_EQ(engine_.ExecuteSQL(""), 0);
    EXPECT_EQ(ErrorText(), "Empty SQL statement");
    EXPECT_EQ(engine_.ExecuteSQL(" \r\n ; ;"), 0);
    EXPECT_EQ(ErrorText(), "Empty SQL statement");
}

// A failed connect returns 0 and keeps the folder connected before. The memory name is accepted in
// any case and with spaces around it. Under it the first lookup of X returns -1 but the second
// finds X at 1, so the first lookup added an empty table; ASSIGN then refuses X because it is a
// table and not a variable.
TEST_F(EngineTest, ConnectAndMemoryCatalog) {
    EXPECT_EQ(engine_.ExecuteSQL("connect to '/no/such/folder'"), 0);
    EXPECT_EQ(ErrorText(), "Catalog /no/such/folder does not exist");
    EXPECT_EQ(engine_.CatalogFolder(), folder_.Path());

    TqelSQL memory;
    EXPECT_EQ(memory.ExecuteSQL("CONNECT TO ' :Memory: '"), -1);
    EXPECT_TRUE(memory.MemoryCatalog());
    EXPECT_EQ(memory.FindTable("X"), -1);
    EXPECT_EQ(memory.FindTable("X"), 1);
    EXPECT_EQ(memory.ExecuteSQL("ASSIGN TO X SELECT 1 AS one FROM X"), 0);
    EXPECT_EQ(ErrorText(), "ASSIGN: table X is not a variable");
    // Writing a file under ":memory:" reports the file error.
    EXPECT_THROW(memory.ExecuteSQL("CREATE TABLE m (a, b)"), EMervaneError);
}

// v is a variable made by ASSIGN and $$$0 a result, so neither gets a file, and t, which was only
// read, keeps its bytes.
TEST_F(EngineTest, CommitSavesOnlyChangedFileTables) {
    ASSERT_EQ(engine_.ExecuteSQL(
                  "ASSIGN TO v SELECT a FROM t; UPDATE v SET a = 9; SELECT a FROM t; COMMIT"),
              -1);
    EXPECT_FALSE(FileExists(folder_.File("v.csv")));
    EXPECT_FALSE(FileExists(folder_.File("$$$0.csv")));
    EXPECT_EQ(ReadWholeFile(folder_.File("t.csv")), "a;b\r\n1;x\r\n2;y\r\n3;z\r\n");
    // A table whose file disappeared stops the commit with result 0.
    ASSERT_EQ(engine_.ExecuteSQL("UPDATE u SET c = 1"), -1);
    DeleteFileIfExists(folder_.File("u.csv"));
    // u was changed, so the commit tries to save it and stops when its file is gone.
    EXPECT_EQ(engine_.ExecuteSQL("COMMIT"), 0);
}

// The hook makes every write whose path contains t.csv fail. The commit throws, and the file keeps
// its old rows although DELETE emptied the table in memory.
TEST_F(EngineTest, FailedWriteKeepsTheOldFile) {
    SetWriteFaultHook(
        [](const std::string& path) { return path.find("t.csv") != std::string::npos; });
    EXPECT_THROW(engine_.ExecuteSQL("DELETE FROM t; COMMIT"), EMervaneError);
    // The hook is cleared before the checks so that nothing written afterwards fails.
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(folder_.File("t.csv")), "a;b\r\n1;x\r\n2;y\r\n3;z\r\n");
}

// Dropping an unknown table returns 0 and names the file it looked for. Dropping a loaded table
// takes it out of the catalog and deletes its file.
TEST_F(EngineTest, DropTableMessages) {
    EXPECT_EQ(engine_.ExecuteSQL("DROP TABLE nope"), 0);
    EXPECT_EQ(ErrorText(), "DROP TABLE: can not find file " + folder_.Path() + "/nope.csv");
    ASSERT_GT(engine_.FindTable("u"), 0);
    EXPECT_EQ(engine_.ExecuteSQL("DROP TABLE u"), -1);
    EXPECT_EQ(engine_.IndexOfTable("u"), -1);
    EXPECT_FALSE(FileExists(folder_.File("u.csv")));
}

// A quoted name that climbs out of the folder is refused by both DELETE and DROP, so the file
// beside the folder survives. The test then removes that file itself.
TEST_F(EngineTest, TableNamesThatAreNoPlainFileNames) {
    folder_.Write("../escape.csv", "x\r\n1\r\n");
    EXPECT_EQ(engine_.ExecuteSQL("DELETE FROM '../escape'"), 0);
    EXPECT_EQ(engine_.ExecuteSQL("DROP TABLE '../escape'"), 0);
    EXPECT_TRUE(FileExists(folder_.File("../escape.csv")));
    DeleteFileIfExists(folder_.File("../escape.csv"));
}

// The exception carries the message of the evaluation that failed (b holds "x", which is no
// boolean), while ErrorText keeps the message of the statement around it.
TEST_F(EngineTest, RaisedErrorsKeepTheLastMessage) {
    try {
        engine_.ExecuteSQL("SELECT a FROM t WHERE b + ''");
        FAIL() << "expected an error";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "\"x\" is not a valid boolean value");
    }
    EXPECT_EQ(ErrorText(), "SELECT dev: can not set output fields");
    // The engine stays usable after an error.
    EXPECT_GT(engine_.ExecuteSQL("SELECT a FROM t"), 0);
}

// s.csv has an empty line and a line with one field. SELECT fills the missing fields with empty
// text, but UPDATE throws when it reaches the record with no fields.
TEST_F(EngineTest, ShortRecords) {
    folder_.Write("s.csv", "a;b\r\n1;2\r\n\r\n3\r\n");
    const int result = engine_.ExecuteSQL("SELECT a, b FROM s");
    ASSERT_GT(result, 0);
    EXPECT_EQ(Result(result), "a;b\n1;2\n;\n3;\n");
    try {
        engine_.ExecuteSQL("UPDATE s SET b = 'x'");
        FAIL() << "expected an error";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "fieldcount:0");
    }
}

// The sub-query yields 'y' for each of u's two rows, so hit is True only on the row whose b is y.
TEST_F(EngineTest, SubQueryInsideOutputColumn) {
    const int result =
        engine_.ExecuteSQL("SELECT t.a AS a, b IN (select 'y' FROM u) AS hit FROM t");
    ASSERT_GT(result, 0) << ErrorText();
    EXPECT_EQ(Result(result), "a;hit\n1;False\n2;True\n3;False\n");
}

// Five thousand brackets around a plain condition still evaluate, and only a = 1 matches.
TEST_F(EngineTest, DeepNestingEndsWithAMessage) {
    const std::string deep = std::string(5000, '(') + "a = 1" + std::string(5000, ')');
    const int result = engine_.ExecuteSQL("SELECT a FROM t WHERE " + deep);
    ASSERT_GT(result, 0);
    EXPECT_EQ(Result(result), "a\n1\n");
    // Sub-queries nested deeper than the limit fail the statement.
    std::string nested = "select c FROM u";
    for (int level = 0; level < kMaxSubQueryDepth + 5; ++level)
        nested = "select c FROM u WHERE c IN (" + nested + ")";
    EXPECT_EQ(engine_.ExecuteSQL("SELECT a FROM t WHERE a IN (" + nested + ")"), 0);
    // rfind at position 0 checks that the message starts with this text and allows more text after
    // it.
    EXPECT_EQ(ErrorText().rfind("Sub-queries nested too deeply", 0), 0u) << ErrorText();
    // A sub-query wrapped in thousands of brackets fails with a message.
    const std::string wrapped = std::string(5000, '(') + "select c FROM u" + std::string(5000, ')');
    EXPECT_EQ(engine_.ExecuteSQL("SELECT a FROM t WHERE a IN (" + wrapped + ")"), 0);
    EXPECT_EQ(ErrorText(), "Unknown SQL command");
    nested = "select c FROM u";
    // Five levels stay under the limit. Each level keeps the values of u (2 and 3), so the rows of
    // t with a = 2 and a = 3 remain.
    for (int level = 0; level < 5; ++level) nested = "select c FROM u WHERE c IN (" + nested + ")";
    const int ok = engine_.ExecuteSQL("SELECT a FROM t WHERE a IN (" + nested + ")");
    ASSERT_GT(ok, 0) << ErrorText();
    EXPECT_EQ(Result(ok), "a\n2\n3\n");
}

// With ',' as the separator, 1,5 and 2 read as numbers: the sum is 3,5 and the average 1,75.
TEST_F(EngineTest, NumbersFollowTheProgramFormat) {
    TNumberFormatScope comma(',');
    folder_.Write("n.csv", "q\r\n1,5\r\n2\r\n");
    const int result = engine_.ExecuteSQL("SELECT Sum(q) AS s, Avg(q) AS m FROM n");
    ASSERT_GT(result, 0);
    EXPECT_EQ(Result(result), "s;m\n3,5;1,75\n");
}

// Under ',' the text "1.5" is no number and reads as 0, "2,50" is written back as 2,5, and "-0,25"
// keeps its sign.
TEST_F(EngineTest, AsNumberReadsAndWritesWithTheProgramSeparator) {
    TNumberFormatScope comma(',');
    folder_.Write("n.csv", "q\r\n1,5\r\n1.5\r\n2,50\r\n-0,25\r\n");
    const int result = engine_.ExecuteSQL("SELECT ASNUMBER(q) AS n FROM n");
    ASSERT_GT(result, 0);
    EXPECT_EQ(Result(result), "n\n1,5\n0\n2,5\n-0,25\n");
}

// The 1s come before the 2s. Within each key the rows come out as d, f, b and a, g, c, e, the
// order pinned here, not the order of the file.
TEST_F(EngineTest, OrderByQuicksortKeepsItsOrderOfEqualRows) {
    folder_.Write("k.csv", "id;k\r\na;2\r\nb;1\r\nc;2\r\nd;1\r\ne;2\r\nf;1\r\ng;2\r\n");
    const int result = engine_.ExecuteSQL("SELECT id, k FROM k ORDER BY #k");
    ASSERT_GT(result, 0);
    EXPECT_EQ(Result(result), "id;k\nd;1\nf;1\nb;1\na;2\ng;2\nc;2\ne;2\n");
}

// Joined with "|", both rows would give the key "a|b|c". They still form two groups, so the key
// keeps the field values apart.
TEST_F(EngineTest, GroupKeysDoNotRunTogether) {
    folder_.Write("g.csv", "x;y;v\r\na|b;c;1\r\na;b|c;2\r\n");
    const int result = engine_.ExecuteSQL("SELECT x, y, Sum(v) AS s FROM g GROUP BY x, y");
    ASSERT_GT(result, 0);
    EXPECT_EQ(Result(result), "x;y;s\na|b;c;1\na;b|c;2\n");
}

}  // namespace

namespace {

// Under a limit of 20, two copies of t give 3 × 3 = 9 combinations and pass, while three copies
// give 27 and fail.
TEST(EngineLimits, JoinCombinations) {
    TTestFolder folder("limits");
    folder.Write("t.csv", "a\r\n1\r\n2\r\n3\r\n");
    TqelSQL engine;
    ASSERT_EQ(engine.ExecuteSQL("connect to '" + folder.Path() + "'"), -1);
    engine.SetMaxJoinCombinations(20);
    EXPECT_GT(engine.ExecuteSQL("SELECT x.a AS a FROM t x, t y"), 0);
    EXPECT_EQ(engine.ExecuteSQL("SELECT x.a AS a FROM t x, t y, t z"), 0);
    EXPECT_EQ(ErrorText(), "SELECT: too many row combinations");
}

// Today's date and the time of day read from the C library, to compare with
// the engine's constants without going through its own formatting.
std::string LocalClockText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared one.
    localtime_r(&now, &local);
    char text[32];
    // Both formats used give at most 10 characters, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The clock is read before and after the query, so the engine's date must equal one of the two
// readings. Each time bound is checked only when the date did not change between the readings, so
// a query that runs across midnight still passes.
TEST_F(EngineTest, BareDateAndTimeAreTheClock) {
    const std::string dateBefore = LocalClockText("%Y-%m-%d");
    const std::string timeBefore = LocalClockText("%H:%M:%S");
    const int result = engine_.ExecuteSQL("SELECT Date AS d, Time AS t FROM t WHERE a = 1");
    const std::string dateAfter = LocalClockText("%Y-%m-%d");
    const std::string timeAfter = LocalClockText("%H:%M:%S");
    ASSERT_GT(result, 0) << ErrorText();
    // Skips the header line "d;t\n", which is four bytes.
    const std::string row = Result(result).substr(4);
    const std::string date = row.substr(0, row.find(';'));
    // Takes the eight characters HH:MM:SS after the semicolon.
    const std::string time = row.substr(row.find(';') + 1, 8);
    EXPECT_TRUE(date == dateBefore || date == dateAfter) << date;
    EXPECT_TRUE(time >= timeBefore || date != dateBefore) << time << " before " << timeBefore;
    EXPECT_TRUE(time <= timeAfter || date != dateAfter) << time << " after " << timeAfter;
}

TEST_F(EngineTest, JoinResultsStopAtTheRowLimit) {
    // t has 3 rows, u 2: 6 combinations, 2 of them with equal keys.
    engine_.SetMaxResultRows(5);
    // The cross join gives 3 × 2 = 6 rows, one more than the limit of 5.
    EXPECT_EQ(engine_.ExecuteSQL("SELECT t.a, u.c FROM t, u"), 0);
    EXPECT_EQ(ErrorText(), "SELECT: the result has more than 5 rows");
    // No a equals 9, so the condition keeps all 6 rows and the limit is still exceeded.
    EXPECT_EQ(engine_.ExecuteSQL("SELECT t.a, u.c FROM t, u WHERE t.a <> '9'"), 0);
    EXPECT_EQ(ErrorText(), "SELECT: the result has more than 5 rows");
    engine_.SetMaxResultRows(1);
    // The equal-key join yields 2 rows, which is more than the limit of 1 both with and without
    // the hash join.
    for (const bool hash : {true, false}) {
        engine_.SetHashJoinEnabled(hash);
        EXPECT_EQ(engine_.ExecuteSQL("SELECT t.a FROM t, u WHERE t.a = u.c"), 0);
        EXPECT_EQ(ErrorText(), "SELECT: the result has more than 1 rows");
    }
    // Exactly 2 rows are allowed under a limit of 2, and both join methods give t.a 2 and 3.
    engine_.SetMaxResultRows(2);
    for (const bool hash : {true, false}) {
        engine_.SetHashJoinEnabled(hash);
        const int result = engine_.ExecuteSQL("SELECT t.a FROM t, u WHERE t.a = u.c");
        ASSERT_GT(result, 0) << ErrorText();
        EXPECT_EQ(Result(result), "t.a\n2\n3\n");
    }
    // A limit equal to the 6 combinations lets the whole cross join through, so only rows beyond
    // the limit fail a statement.
    engine_.SetMaxResultRows(6);
    const int all = engine_.ExecuteSQL("SELECT t.a, u.c FROM t, u");
    ASSERT_GT(all, 0) << ErrorText();
    EXPECT_EQ(engine_.RecordSet(all)->RecordCount(), 6);
}

}  // namespace
