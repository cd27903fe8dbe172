// Tables kept between engines: a file read and left unchanged is not read
// again while it keeps its stamp, and every change of the file (the
// program's own replace, another program's write) or of the table (a
// statement that writes it, also one that fails) is seen by the next engine.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "OutsideWrites.h"
#include "TestFolder.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "sql/qelSQL.h"
#include "sql/qelTableCache.h"

namespace {

const char* const kTable = "a;b\r\n1;x\r\n2;y\r\n3;z\r\n";

class TableCacheTest : public testing::Test {
  protected:
    TableCacheTest() : folder_("tablecache") {
        ClearTableFileCache();
        SetTableFileCacheEnabled(true);
        folder_.Write("t.csv", kTable);
        Settle();
    }
    ~TableCacheTest() override {
        ClearTableFileCache();
        SetTableFileCacheEnabled(true);
    }

    // Files changed in the last tenth of a second are never vouched for.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    // Runs the script in a fresh engine, as a query dataset does, and gives
    // the result table's file form ("" without a result).
    std::string Run(const std::string& script) {
        TqelSQL engine;
        EXPECT_EQ(engine.ExecuteSQL("connect to '" + folder_.Path() + "'"), -1);
        const int result = engine.ExecuteSQL(script);
        return result > 0 ? engine.RecordSet(result)->SaveToText("\n") : std::string();
    }

    TTestFolder folder_;
};

TEST_F(TableCacheTest, UnchangedFileIsReadOnce) {
    const uint64_t hits = TableFileCacheHits();
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");
    EXPECT_EQ(TableFileCacheHits(), hits);
    EXPECT_EQ(Run("SELECT b FROM t WHERE a > 1"), "b\ny\nz\n");
    EXPECT_EQ(Run("SELECT a FROM t WHERE b = 'z'"), "a\n3\n");
    EXPECT_EQ(TableFileCacheHits(), hits + 2);
}

TEST_F(TableCacheTest, EveryChangeOfTheFileIsSeen) {
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");
    // The program's own replace, at once and with the same size.
    ReplaceFileAtomically(folder_.File("t.csv"), "a;b\r\n1;x\r\n2;y\r\n3;w\r\n");
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;w\n");
    Settle();
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;w\n");
    // Another program writing the same file in place, same size again.
    {
        std::ofstream outside(folder_.File("t.csv"), std::ios::binary | std::ios::trunc);
        outside << "a;b\r\n1;x\r\n2;v\r\n3;w\r\n";
    }
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;v\n3;w\n");
    Settle();
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;v\n3;w\n");
    // A deleted file is gone for the next engine too.
    DeleteFileIfExists(folder_.File("t.csv"));
    EXPECT_EQ(Run("SELECT * FROM t"), "");
}

// A file the program has just written is vouched for by the stamp of that
// write: read once without waiting for it to settle, and read again after any
// change by another program.
TEST_F(TableCacheTest, AFileJustWrittenByTheProgramIsReadOnce) {
    struct TCase {
        const char* Name;
        void (*Change)(const std::string&, const std::string&);
    };
    const TCase cases[] = {{"write in place", WriteInPlaceLater},
                           {"replace by rename", ReplaceByRename}};
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        ReplaceFileAtomically(folder_.File("t.csv"), "a;b\r\n1;x\r\n2;y\r\n3;w\r\n");
        const uint64_t hits = TableFileCacheHits();
        EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;w\n");
        EXPECT_EQ(Run("SELECT b FROM t WHERE a = 3"), "b\nw\n");
        EXPECT_EQ(TableFileCacheHits(), hits + 1);
        testCase.Change(folder_.File("t.csv"), "a;b\r\n1;x\r\n2;v\r\n3;w\r\n");
        EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;v\n3;w\n");
        EXPECT_EQ(TableFileCacheHits(), hits + 1);
    }
}

TEST_F(TableCacheTest, TablesWrittenByAStatementAreNotKept) {
    struct TCase {
        const char* Name;
        const char* Script;
        bool Raises;
    };
    const TCase cases[] = {
        {"update", "UPDATE t SET b = 'q'", false},
        {"update that fails part-way", "UPDATE t SET b = 'q' WHERE b + ''", true},
        {"delete", "DELETE FROM t WHERE a = 2", false},
        {"insert", "INSERT INTO t (a, b) VALUES (4, 'w')", false},
        {"alter", "ALTER TABLE t ADD COLUMN c", false},
        {"write in a sub-script of a read",
         "SELECT * FROM t; UPDATE t SET b = 'q'; SELECT * FROM t", false},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        ASSERT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");  // kept from here on
        if (testCase.Raises)
            EXPECT_THROW(Run(testCase.Script), EMervaneError);
        else
            Run(testCase.Script);
        EXPECT_EQ(ReadWholeFile(folder_.File("t.csv")), kTable);  // nothing committed
        EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");
    }
}

// An UPDATE that changes the first rows and then raises leaves the table
// changed in memory without marking it modified: it must not be kept.
TEST_F(TableCacheTest, TableOfAStatementThatFailsPartWayIsNotKept) {
    folder_.Write("v.csv", "b;c\r\nTrue;1\r\nx;2\r\n");
    Settle();
    ASSERT_EQ(Run("SELECT * FROM v"), "b;c\nTrue;1\nx;2\n");
    EXPECT_THROW(Run("UPDATE v SET c = 'q' WHERE b"), EMervaneError);
    EXPECT_EQ(Run("SELECT * FROM v"), "b;c\nTrue;1\nx;2\n");
}

TEST_F(TableCacheTest, ReadsBesideAWriteAreKept) {
    folder_.Write("u.csv", "c\r\n2\r\n3\r\n");
    Settle();
    Run("INSERT INTO u SELECT a AS c FROM t WHERE a = 1");
    const uint64_t hits = TableFileCacheHits();
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");
    EXPECT_EQ(Run("SELECT * FROM u"), "c\n2\n3\n");
    EXPECT_EQ(TableFileCacheHits(), hits + 1);  // t came from the store, u from its file
}

TEST_F(TableCacheTest, SwitchedOffEveryEngineReadsTheFile) {
    SetTableFileCacheEnabled(false);
    const uint64_t hits = TableFileCacheHits();
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");
    EXPECT_EQ(Run("SELECT * FROM t"), "a;b\n1;x\n2;y\n3;z\n");
    EXPECT_EQ(TableFileCacheHits(), hits);
    EXPECT_FALSE(TableFileCacheEnabled());
}

}  // namespace
