/*
 * Checks how mervane-cli handles its command line through RunCli with captured streams. --help
 * exits with 0 and lists the global options. Each malformed command line exits with 2, writes
 * nothing to stdout and starts its stderr message with the program name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliMain.h"

namespace {

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

TRun RunCliCaptured(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(arguments, out, err);
    return {status, out.str(), err.str()};
}

TEST(CliUsageTest, HelpListsTheGlobalOptions) {
    const TRun run = RunCliCaptured({"--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("--data DIR"), std::string::npos);
    EXPECT_NE(run.Out.find("--answer yes|no"), std::string::npos);
}

TEST(CliUsageTest, UsageErrorsExitWithTwo) {
    // In turn: no arguments at all, --data without its value, an answer other than yes or no, an
    // unknown option, and an unknown command after a valid --data, so that only the command name
    // is wrong.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--data"},
        {"--answer", "maybe", "mrp"},
        {"--bogus", "mrp"},
        {"--data", "/tmp", "no-such-command"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const TRun run = RunCliCaptured(arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.empty());
        EXPECT_NE(run.Err.find("mervane-cli: "), std::string::npos);
    }
}

}  // namespace
