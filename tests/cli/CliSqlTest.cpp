/*
 * Runs the `sql` command through RunCli on a temporary folder of CSV tables and checks the exact
 * text it prints: a result line, a message line, then the header and rows joined by ';'. Each test
 * writes its tables with Write and then calls Run, which keeps stdout and stderr in out_ and err_
 * and returns the exit status. format_ is built with '.' for the whole test, while the first test
 * sets "," as DecimalSeparator in the folder's options file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/CliMain.h"
#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"

namespace {

class CliSqlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at once apart; remove_all
        // clears anything left by an earlier run that had the same id.
        folder_ = std::filesystem::temp_directory_path() /
                  ("mervane-cli-sql-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& name, const std::string& text) {
        ReplaceFileAtomically((folder_ / name).string(), text);
    }
    int Run(const std::string& script) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli({"--data", folder_.string(), "sql", script}, out, err);
        out_ = out.str();
        err_ = err.str();
        return status;
    }
    std::filesystem::path folder_;
    std::string out_;
    std::string err_;
    TNumberFormatScope format_{'.'};
};

TEST_F(CliSqlTest, PrintsResultMessageAndTableWithTheOptionsSeparator) {
    Write("T.csv", "Product;Qty\r\n\"A\";1,5\r\n\"B\";2\r\n");
    Write("MervaneOptions.csv",
          "FloatPrecision;FloatDisplayFormat;MaxStringSize;DefaultStringSize;DecimalSeparator;"
          "RefreshCalculatedDatasets\r\n;\"\";;;\",\";False\r\n");
    // With "," as the options' separator, "1,5" reads as 1.5 and is printed back as 4,5 (1.5 × 3),
    // while B gives 2 × 3 = 6; DESC puts B first.
    EXPECT_EQ(Run("SELECT Product, Qty*3 AS Q FROM T ORDER BY Product DESC;"), 0);
    EXPECT_EQ(out_, "result: 2\nmessage: OK\nProduct;Q\nB;6\nA;4,5\n");
    EXPECT_TRUE(err_.empty());
}

TEST_F(CliSqlTest, ScriptOverSeveralLinesRunsAsOneText) {
    Write("T.csv", "Product;Qty\r\n\"A\";1\r\n");
    // The script mixes LF and CR LF line ends and must still run as a single statement.
    EXPECT_EQ(Run("SELECT Product\nFROM T\r\nORDER BY Product;"), 0);
    EXPECT_EQ(out_, "result: 2\nmessage: OK\nProduct\nA\n");
}

TEST_F(CliSqlTest, EngineFailureIsReportedByResultZero) {
    EXPECT_EQ(Run("SELECT x FROM Nope;"), 1);
    EXPECT_EQ(out_, "result: 0\nmessage: SELECT: can not find table Nope\n");
}

// Two 50,000-row tables joined without a condition would make 2.5 billion
// rows; the command stops at once with a message and status 1.
TEST_F(CliSqlTest, HugeJoinStopsWithAMessage) {
    // A header and 50,000 rows; the cross join would give 50,000 × 50,000 = 2.5 billion rows, far
    // more than the limit of 50,000,000 rows.
    std::string rows = "x\r\n";
    for (int row = 0; row < 50000; ++row) rows += std::to_string(row) + "\r\n";
    Write("A.csv", rows);
    Write("B.csv", rows);
    EXPECT_EQ(Run("SELECT A.x AS a, B.x AS b FROM A, B;"), 1);
    EXPECT_EQ(out_, "result: 0\nmessage: SELECT: the result has more than 50000000 rows\n");
    // The same two tables joined on a condition stay below the limit, so only the three matching
    // rows 0, 1 and 2 come back.
    EXPECT_EQ(Run("SELECT A.x AS a FROM A, B WHERE A.x = B.x AND A.x < 3;"), 0);
    EXPECT_EQ(out_, "result: 3\nmessage: OK\na\n0\n1\n2\n");
}

TEST_F(CliSqlTest, MissingScriptIsAUsageError) {
    std::ostringstream out;
    std::ostringstream err;
    // Without a script the command is a usage error, exit 2, and the message names the expected
    // form.
    EXPECT_EQ(RunCli({"--data", folder_.string(), "sql"}, out, err), 2);
    EXPECT_NE(err.str().find("sql SCRIPT"), std::string::npos);
}

}  // namespace
