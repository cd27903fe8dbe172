// Runs the SQL script tests in tests/sql/scripts. Each file runs on one
// engine connected to a fresh temporary folder. Blocks are separated by
// blank lines; "#" starts a comment line.
//
//   file NAME            writes NAME.csv in the folder: the following lines
//   <lines>              joined with CR LF (a line "<empty>" is an empty line)
//
//   statement ok         the script (following lines joined with one blank)
//   <script>             returns a result other than 0
//
//   statement error TEXT returns 0 and leaves ErrorText() == TEXT
//   statement raises TEXT raises an error whose message is TEXT
//   statement result N   returns exactly N
//
//   query                returns a result table whose file form (LF line
//   <script>             ends, "<empty>" for an empty line) equals the lines
//   ----                 after "----"
//   <expected lines>
//
//   filecheck NAME       NAME.csv holds exactly the lines after "----" (its
//   ----                 CR LF line ends shown as line breaks)
//   <expected lines>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "sql/qelSQL.h"

namespace fs = std::filesystem;

namespace {

struct TBlock {
    std::string Header;
    std::vector<std::string> Body;
    std::vector<std::string> Expected;
    int Line = 0;
};

std::vector<TBlock> ReadBlocks(const fs::path& path) {
    std::ifstream input(path);
    std::vector<TBlock> blocks;
    std::string line;
    int number = 0;
    TBlock current;
    bool inExpected = false;
    auto flush = [&]() {
        if (!current.Header.empty()) blocks.push_back(current);
        current = TBlock();
        inExpected = false;
    };
    while (std::getline(input, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            flush();
            continue;
        }
        if (current.Header.empty()) {
            if (line[0] == '#') continue;
            current.Header = line;
            current.Line = number;
            continue;
        }
        if (line == "----") {
            inExpected = true;
            continue;
        }
        const std::string text = line == "<empty>" ? std::string() : line;
        (inExpected ? current.Expected : current.Body).push_back(text);
    }
    flush();
    return blocks;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& separator) {
    std::string text;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) text += separator;
        text += lines[index];
    }
    return text;
}

std::string Expected(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string ShowLines(std::string text) {
    std::string shown;
    for (const char ch : text) {
        if (ch == '\r')
            shown += "\\r";
        else
            shown.push_back(ch);
    }
    return shown;
}

class SqlScript : public testing::TestWithParam<std::string> {};

TEST_P(SqlScript, Runs) {
    const fs::path script = fs::path(MERVANE_SQL_SCRIPTS) / GetParam();
    const fs::path folder = fs::temp_directory_path() /
                            ("mervane-sql-" + GetParam() + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    TqelSQL engine;
    ASSERT_EQ(engine.ExecuteSQL("connect to '" + folder.string() + "'"), -1);
    for (const TBlock& block : ReadBlocks(script)) {
        SCOPED_TRACE(GetParam() + ":" + std::to_string(block.Line) + " " + block.Header);
        std::istringstream header(block.Header);
        std::string kind, mode;
        header >> kind >> mode;
        std::string argument;
        std::getline(header, argument);
        if (!argument.empty() && argument[0] == ' ') argument.erase(0, 1);
        if (kind == "file") {
            ReplaceFileAtomically((folder / (mode + ".csv")).string(),
                                  JoinLines(block.Body, "\r\n") + "\r\n");
            continue;
        }
        if (kind == "filecheck") {
            std::string contents = ReadWholeFile((folder / (mode + ".csv")).string());
            std::string normalised;
            for (size_t index = 0; index < contents.size(); ++index) {
                if (contents[index] == '\r' && index + 1 < contents.size() &&
                    contents[index + 1] == '\n')
                    continue;
                normalised.push_back(contents[index]);
            }
            std::string expected = Expected(block.Expected);
            if (!normalised.empty() && normalised.back() == '\n') normalised.pop_back();
            expected.pop_back();
            EXPECT_EQ(ShowLines(normalised), ShowLines(expected));
            continue;
        }
        const std::string sql = JoinLines(block.Body, " ");
        if (kind == "statement" && mode == "raises") {
            std::string message = "(no error)";
            try {
                engine.ExecuteSQL(sql);
            } catch (const EMervaneError& error) {
                message = error.what();
            }
            EXPECT_EQ(message, argument) << sql;
            continue;
        }
        int result = 0;
        try {
            result = engine.ExecuteSQL(sql);
        } catch (const EMervaneError& error) {
            ADD_FAILURE() << "raised: " << error.what() << "\n" << sql;
            continue;
        }
        if (kind == "statement" && mode == "ok") {
            EXPECT_NE(result, 0) << sql << "\nmessage: " << ErrorText();
        } else if (kind == "statement" && mode == "error") {
            EXPECT_EQ(result, 0) << sql;
            EXPECT_EQ(ErrorText(), argument) << sql;
        } else if (kind == "statement" && mode == "result") {
            EXPECT_EQ(result, std::stoi(argument)) << sql << "\nmessage: " << ErrorText();
        } else if (kind == "query") {
            ASSERT_GT(result, 0) << sql << "\nmessage: " << ErrorText();
            EXPECT_EQ(ErrorText(), "OK");
            EXPECT_EQ(ShowLines(engine.RecordSet(result)->SaveToText("\n")),
                      ShowLines(Expected(block.Expected)))
                << sql;
            engine.ReleaseResult(result);
        } else {
            ADD_FAILURE() << "unknown block " << block.Header;
        }
    }
    fs::remove_all(folder);
}

std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(MERVANE_SQL_SCRIPTS)) {
        if (entry.path().extension() == ".test") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SqlScript, testing::ValuesIn(ScriptNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
