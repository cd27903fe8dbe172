// The hash join gives exactly the rows, values and order of the nested loop,
// on randomized tables with duplicate and empty keys on both sides, short
// records, conditions AND-ed to the equality and both FROM orders.

#include <gtest/gtest.h>

#include <random>

#include "HashCollisions.h"
#include "TestFolder.h"
#include "platform/Error.h"
#include "sql/qelSQL.h"

namespace {

std::string RandomTable(std::mt19937& random, const std::string& keyName, int rows) {
    std::uniform_int_distribution<int> key(0, 6);
    std::uniform_int_distribution<int> value(0, 20);
    std::uniform_int_distribution<int> shape(0, 19);
    std::string text = keyName + ";v;w\r\n";
    for (int row = 0; row < rows; ++row) {
        const int kind = shape(random);
        if (kind == 0) {
            text += "\r\n";  // a record without cells
            continue;
        }
        if (kind != 1)
            text.append("K").append(std::to_string(key(random)));  // kind 1: an empty key
        text.append(";").append(std::to_string(value(random)));
        if (kind != 2)
            text.append(";").append(std::to_string(value(random)));  // kind 2: a short record
        text += "\r\n";
    }
    return text;
}

std::string RunJoin(TqelSQL& engine, const std::string& statement, bool hash, bool& usedHash) {
    engine.SetHashJoinEnabled(hash);
    const int result = engine.ExecuteSQL(statement);
    usedHash = engine.LastJoinUsedHash();
    if (result <= 0) return "result " + std::to_string(result) + ": " + ErrorText();
    std::string text = engine.RecordSet(result)->SaveToText("\n");
    engine.ReleaseResult(result);
    return text;
}

TEST(HashJoin, SameResultsAsNestedLoop) {
    const std::vector<std::string> statements = {
        "SELECT A.k AS ak, A.v AS av, B.v AS bv, B.w AS bw FROM A, B WHERE A.k = B.j",
        "SELECT A.k AS ak, B.v AS bv FROM B, A WHERE A.k = B.j",
        "SELECT A.v AS av, B.w AS bw FROM A, B WHERE B.j = A.k AND B.v > 5",
        "SELECT a.v AS av, b.v AS bv FROM A a, B b WHERE (a.v < 15) AND ((b.j = a.k) AND (b.w <> "
        "a.w))",
        "SELECT k AS ak, B.v AS bv FROM A, B WHERE k = B.j AND v > 3 ORDER BY bv",
        "SELECT Min(A.k) AS ak, Sum(B.v) AS s, Count(B.w) AS n FROM A, B WHERE A.k = B.j GROUP BY "
        "ak ORDER BY ak",
        "SELECT A.k AS ak, B.v AS bv FROM A, B WHERE A.k = B.j OR A.v = B.v",
        "SELECT A.k AS ak, B.v AS bv FROM A, B WHERE A.v = B.v AND A.k IN ('K1', 'K2')",
        // Conditions that read only the outer row and the inner key (a short
        // outer record lacks w: the condition fails for all its matches).
        "SELECT A.k AS ak, B.v AS bv, B.w AS bw FROM A, B WHERE (A.k = B.j) AND (A.w > 4)",
        "SELECT B.j AS bj, A.v AS av FROM B, A WHERE A.k = B.j AND (B.j <> 'K3' OR B.v > 9)",
    };
    std::mt19937 random(20260101);
    int hashRuns = 0;
    for (int round = 0; round < 40; ++round) {
        TTestFolder folder("hashjoin");
        std::uniform_int_distribution<int> size(1, 30);
        folder.Write("A.csv", RandomTable(random, "k", size(random)));
        folder.Write("B.csv", RandomTable(random, "j", size(random)));
        TqelSQL engine;
        ASSERT_EQ(engine.ExecuteSQL("connect to '" + folder.Path() + "'"), -1);
        for (const std::string& statement : statements) {
            SCOPED_TRACE(statement);
            bool hashUsed = false;
            bool loopUsedHash = true;
            const std::string hashed = RunJoin(engine, statement, true, hashUsed);
            const std::string looped = RunJoin(engine, statement, false, loopUsedHash);
            EXPECT_FALSE(loopUsedHash);
            EXPECT_EQ(hashed, looped);
            hashRuns += hashUsed ? 1 : 0;
        }
    }
    // Nine of the ten statements have a key equality at the top level (the
    // eighth one on the fields v).
    EXPECT_EQ(hashRuns, 40 * 9);
}

TEST(HashJoin, OnlyTopLevelEqualitiesOfTwoTables) {
    TTestFolder folder("hashjoin-shape");
    folder.Write("A.csv", "k;v\r\nK1;1\r\nK2;2\r\n");
    folder.Write("B.csv", "j;v\r\nK1;1\r\nK2;3\r\n");
    TqelSQL engine;
    ASSERT_EQ(engine.ExecuteSQL("connect to '" + folder.Path() + "'"), -1);
    const struct {
        std::string where;
        bool hash;
    } cases[] = {
        {"A.k = B.j", true},
        {"B.j = A.k AND A.v = 1", true},
        {"((A.k = B.j))", true},
        {"NOT (A.k <> B.j)", false},
        {"A.k = B.j OR A.v = 1", false},
        {"A.k = A.v", false},
        {"A.k = 'K1'", false},
        {"X.k = B.j", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.where);
        const int result = engine.ExecuteSQL("SELECT A.k AS k FROM A, B WHERE " + test.where);
        ASSERT_GT(result, 0) << ErrorText();
        EXPECT_EQ(engine.LastJoinUsedHash(), test.hash);
        engine.ReleaseResult(result);
    }
}

// Keys that meet in the index: two whose hashes agree in their low 32 bits
// (so they share a slot), short ones and ones longer than a cell, and long
// keys that agree in their first 15 bytes with each other and with a key of
// exactly those 15 bytes. Each matches only itself, in row order.
TEST(HashJoin, KeysThatShareHashBitsOrPrefixesMatchOnlyThemselves) {
    for (const std::string prefix : {"k", "a join key longer than a cell "}) {
        SCOPED_TRACE(prefix);
        const auto [c1, c2] = TextsWithEqualLowHashBits(prefix);
        ASSERT_FALSE(c1.empty());
        const std::string left = "Widget frame assembly left";
        const std::string right = "Widget frame assembly right";
        const std::string fifteen = "Widget frame as";
        TTestFolder folder("hashjoin-keys");
        folder.Write("A.csv", "k;v\r\n" + c1 + ";1\r\n" + left + ";2\r\n" + c2 + ";3\r\n" +
                                  fifteen + ";4\r\n" + right + ";5\r\n");
        folder.Write("B.csv", "j;w\r\n" + right + ";10\r\n" + c2 + ";20\r\n" + fifteen + ";30\r\n" +
                                  c1 + ";40\r\n" + left + ";50\r\n" + c2 +
                                  ";60\r\nWidget frame asse;70\r\n");
        TqelSQL engine;
        ASSERT_EQ(engine.ExecuteSQL("connect to '" + folder.Path() + "'"), -1);
        const std::string statement = "SELECT A.v AS av, B.w AS bw FROM A, B WHERE A.k = B.j";
        bool hashUsed = false;
        const std::string hashed = RunJoin(engine, statement, true, hashUsed);
        EXPECT_TRUE(hashUsed);
        EXPECT_EQ(hashed, "av;bw\n1;40\n2;50\n3;20\n3;60\n4;30\n5;10\n");
        EXPECT_EQ(RunJoin(engine, statement, false, hashUsed), hashed);
    }
}

}  // namespace
