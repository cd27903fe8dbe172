// The explain and buildable commands: their usage errors, and their failures
// on a data folder without results, which leave every table as it was.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CliFixture.h"

namespace {

// The table files of the folder (the dBase backup tables grow with the
// backup that closing a session takes).
std::map<std::string, std::string> TableFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".csv") continue;
        std::ifstream stream(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        files[entry.path().filename().string()] = text.str();
    }
    return files;
}

class CliExplainTest : public CliFolderTest {};

TEST_F(CliExplainTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"explain"},          {"explain", "A", "B"}, {"explain", "A", "--tree"},
        {"explain", "--csv"}, {"buildable"},         {"buildable", "A", "B"},
    };
    for (const auto& command : cases) {
        SCOPED_TRACE(::testing::PrintToString(command));
        std::vector<std::string> arguments = {"--data", folder};
        arguments.insert(arguments.end(), command.begin(), command.end());
        EXPECT_EQ(Run(arguments), 2);
        EXPECT_NE(err.find("Usage: mervane-cli"), std::string::npos) << err;
    }
}

TEST_F(CliExplainTest, FailuresChangeNoTable) {
    ASSERT_EQ(Run({"--data", folder, "session"}), 0);
    const auto before = TableFiles(folder);
    EXPECT_EQ(Run({"--data", folder, "explain", "X"}), 1);
    EXPECT_NE(err.find("Error: The component X is not in the results of the last calculation"),
              std::string::npos)
        << err;
    EXPECT_EQ(Run({"--data", folder, "buildable", "P"}), 1);
    EXPECT_NE(err.find("Error: The product P is not in the table \"Products\"."), std::string::npos)
        << err;
    EXPECT_EQ(TableFiles(folder), before);
}

}  // namespace
