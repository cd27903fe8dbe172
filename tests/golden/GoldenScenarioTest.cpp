// Golden scenarios: each folder under tests/data/ is one run of mervane-cli.
//
//   tests/data/<scenario>/description.md  what the scenario shows and why its
//                                         expected files are what they are
//   tests/data/<scenario>/args        the command line, one argument per line
//                                     ("--data DIR" is added in front)
//   tests/data/<scenario>/answers     optional: "yes" or "no" (--answer)
//   tests/data/<scenario>/SessionProperties/  optional: the window layout
//                                     file; without it "Backup on close" is
//                                     switched off
//   tests/data/<scenario>/input/      the data folder before the run
//   tests/data/<scenario>/expected/   the files the run changes or creates, as
//                                     they must be after it, byte for byte;
//                                     "stdout", "stderr" and "exit" hold what
//                                     the run printed and its exit status
//
// Every other file of the data folder must be after the run exactly as it is
// in input/: a file the run changes or creates without an expected/ copy, or
// removes, fails the scenario, and so does an expected/ copy that equals its
// input/ file (it would hide that the run leaves the table alone).
//
// Lines of stdout and stderr that hold a clock time ("12:34:56") are compared
// with every time replaced by "hh:mm:ss". With MERVANE_UPDATE_GOLDEN=1 in the
// environment the expected files are rewritten from the run (review the diff).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary);
    stream << text;
}

std::string MaskTimes(const std::string& text) {
    static const std::regex time(R"(\b\d\d:\d\d:\d\d\b)");
    return std::regex_replace(text, time, "hh:mm:ss");
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream stream(ReadFile(path));
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char character : text) {
        if (character == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(character);
        }
    }
    return quoted + "'";
}

struct TRunResult {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

TRunResult RunCliIn(const fs::path& work, const fs::path& data,
                    const std::vector<std::string>& arguments) {
    std::string command = "cd " + ShellQuote(work.string()) + " && LC_ALL=C.UTF-8 " +
                          ShellQuote(MERVANE_CLI_PATH) + " --data " + ShellQuote(data.string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuote(argument);
    }
    command += " > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    TRunResult result;
    result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadFile(work / "out.txt");
    result.Err = ReadFile(work / "err.txt");
    return result;
}

// The files of the data folder that expected/ does not name are those of
// input/, unchanged (dBase tables aside); no input file is gone.
void ExpectOthersUnchanged(const fs::path& scenario, const fs::path& data) {
    const fs::path input = scenario / "input";
    const fs::path expected = scenario / "expected";
    for (const auto& entry : fs::directory_iterator(data)) {
        const fs::path name = entry.path().filename();
        if (!entry.is_regular_file() || fs::exists(expected / name)) continue;
        // The dBase backup tables are not compared: start-up creates
        // Backups.dbf, and every table carries the date of its last write.
        if (name.extension() == ".dbf") continue;
        SCOPED_TRACE("data folder file " + name.string());
        ASSERT_TRUE(fs::exists(input / name)) << "created by the run but not in expected/";
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(input / name))
            << "changed by the run but not in expected/";
    }
    if (!fs::exists(input)) return;
    for (const auto& entry : fs::directory_iterator(input)) {
        EXPECT_TRUE(fs::exists(data / entry.path().filename()))
            << "input/" << entry.path().filename().string() << " removed by the run";
    }
}

class GoldenScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScenario, MatchesExpectedFiles) {
    const fs::path scenario = fs::path(MERVANE_GOLDEN_DIR) / GetParam();
    EXPECT_TRUE(fs::exists(scenario / "description.md"))
        << GetParam() << ": every scenario says what it shows in description.md";
    const fs::path work = fs::temp_directory_path() /
                          ("mervane-golden-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(work);
    const fs::path data = work / "Data";
    fs::create_directories(data);
    if (fs::exists(scenario / "input")) {
        fs::copy(scenario / "input", data, fs::copy_options::recursive);
    }
    if (fs::exists(scenario / "SessionProperties")) {
        fs::copy(scenario / "SessionProperties", work / "SessionProperties",
                 fs::copy_options::recursive);
    } else {
        // A scenario shows its command: the backup that closing takes while
        // "Backup on close" is checked (as on a first run) stays out of it.
        WriteFile(work / "SessionProperties" / "MainForm.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <Property "
                  "Name=\"CheckBoxSaveBackupsOnClose.Checked\" Value=\"False\"/>\n</CONFIG>\n");
    }
    std::vector<std::string> arguments;
    if (fs::exists(scenario / "answers")) {
        arguments = {"--answer", ReadLines(scenario / "answers").at(0)};
    }
    for (const std::string& line : ReadLines(scenario / "args")) arguments.push_back(line);

    const TRunResult result = RunCliIn(work, data, arguments);
    const fs::path expected = scenario / "expected";
    const bool update = std::getenv("MERVANE_UPDATE_GOLDEN") != nullptr;
    if (update) {
        fs::remove_all(expected);
        for (const auto& entry : fs::directory_iterator(data)) {
            const fs::path before = scenario / "input" / entry.path().filename();
            const std::string after = ReadFile(entry.path());
            const bool table = entry.path().extension() == ".dbf";
            if (entry.is_regular_file() && !table &&
                (!fs::exists(before) || ReadFile(before) != after)) {
                WriteFile(expected / entry.path().filename(), after);
            }
        }
        WriteFile(expected / "stdout", MaskTimes(result.Out));
        WriteFile(expected / "stderr", MaskTimes(result.Err));
        WriteFile(expected / "exit", std::to_string(result.Exit) + "\n");
    }
    for (const auto& entry : fs::directory_iterator(expected)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(GetParam() + "/expected/" + name);
        const std::string want = ReadFile(entry.path());
        if (name == "stdout") {
            EXPECT_EQ(MaskTimes(result.Out), want);
        } else if (name == "stderr") {
            EXPECT_EQ(MaskTimes(result.Err), want);
        } else if (name == "exit") {
            EXPECT_EQ(std::to_string(result.Exit) + "\n", want);
        } else {
            ASSERT_TRUE(fs::exists(data / name)) << "missing in the data folder";
            EXPECT_EQ(ReadFile(data / name), want);
            const fs::path before = scenario / "input" / name;
            EXPECT_FALSE(fs::exists(before) && ReadFile(before) == want)
                << "equals input/" << name << ": remove it from expected/";
        }
    }
    ExpectOthersUnchanged(scenario, data);
    if (!HasFailure()) fs::remove_all(work);
}

std::vector<std::string> Scenarios() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(MERVANE_GOLDEN_DIR)) {
        if (entry.is_directory() && fs::exists(entry.path() / "args")) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ScenarioName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& character : name) {
        if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Data, GoldenScenario, ::testing::ValuesIn(Scenarios()), ScenarioName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenScenario);

}  // namespace
