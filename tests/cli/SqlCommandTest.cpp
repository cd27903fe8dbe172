// The output of the `sql` command.

#include <gtest/gtest.h>

#include <sstream>

#include "TestFolder.h"
#include "cli/SqlCommand.h"
#include "platform/FileSystem.h"

namespace {

struct TRun {
    int status;
    std::string out;
    std::string err;
};

// Calls RunSqlScriptCommand directly with the folder and the script, without RunCli's option
// parsing.
TRun RunCommand(const std::string& folder, const std::string& script) {
    std::ostringstream out, err;
    const int status = RunSqlScriptCommand(folder, script, out, err);
    return {status, out.str(), err.str()};
}

TEST(SqlCommand, PrintsResultMessageAndTable) {
    TTestFolder folder("cli");
    // The second value holds ";" and must stay quoted in the output. The other value holds literal
    // backslashes (the C++ "\\n" is a backslash and an n), and these pass through unchanged.
    folder.Write("t.csv", "a;b\r\n1;\"x;y\"\r\n2;\"cr\\nlf\\l\"\r\n");
    TRun run = RunCommand(folder.Path(), "SELECT a, b FROM t ORDER BY a DESC");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "result: 2\nmessage: OK\na;b\n2;cr\\nlf\\l\n1;\"x;y\"\n");
    EXPECT_EQ(run.err, "");

    // No row matches, so only the header follows the two status lines.
    run = RunCommand(folder.Path(), "SELECT a FROM t WHERE a = 5");
    EXPECT_EQ(run.out, "result: 2\nmessage: OK\na\n");

    // DELETE reports result -1, and COMMIT writes the table: the row with a = 1 is gone from the
    // file, whose lines still end in CR LF.
    run = RunCommand(folder.Path(), "DELETE FROM t WHERE a = 1; COMMIT");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "result: -1\nmessage: OK\n");
    EXPECT_EQ(ReadWholeFile(folder.File("t.csv")), "a;b\r\n2;cr\\nlf\\l\r\n");
}

// Result 0, the engine's failure, exits with status 1 after the same output.
TEST(SqlCommand, EngineFailuresExitWithStatusOne) {
    TTestFolder folder("cli-failure");
    folder.Write("t.csv", "a\r\n1\r\n");
    TRun run = RunCommand(folder.Path(), "SELECT x FROM nope");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "result: 0\nmessage: SELECT: can not find table nope\n");
    run = RunCommand(folder.Path(), "SELECT a FROM");
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 only checks that the output starts with "result: 0": the message of a
    // parse error is not pinned down.
    EXPECT_EQ(run.out.rfind("result: 0\n", 0), 0u) << run.out;
    run = RunCommand(folder.Path(), "FROB t");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("result: 0\n", 0), 0u) << run.out;
    // A failure in the middle of a script fails the script.
    run = RunCommand(folder.Path(), "DELETE FROM nope; SELECT a FROM t");
    EXPECT_EQ(run.status, 1) << run.out;
}

TEST(SqlCommand, RaisedErrorsGoToStandardErrorWithStatusOne) {
    TTestFolder folder("cli-error");
    folder.Write("t.csv", "a\r\nx\r\n");
    // Unlike the result-0 failures above, this error goes to stderr with nothing on stdout, but
    // the exit status is still 1.
    const TRun run = RunCommand(folder.Path(), "SELECT a FROM t WHERE a + ''");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "error: \"x\" is not a valid boolean value\nmessage: SELECT dev: can not set output "
              "fields\n");
}

TEST(SqlCommand, FolderNamesAreQuotedAndChecked) {
    // The apostrophe in the folder name must not break the command; a folder that does not exist
    // is reported as a result-0 failure with exit 1.
    TTestFolder folder("cli-o'neil");
    folder.Write("t.csv", "a\r\n1\r\n");
    EXPECT_EQ(RunCommand(folder.Path(), "SELECT a FROM t").out, "result: 2\nmessage: OK\na\n1\n");
    const TRun missing = RunCommand("/no/such/folder", "SELECT a FROM t");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "result: 0\nmessage: Catalog /no/such/folder does not exist\n");
}

}  // namespace
