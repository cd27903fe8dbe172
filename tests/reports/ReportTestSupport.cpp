#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/CliMain.h"
#include "platform/FileSystem.h"

#ifndef MERVANE_SOURCE_DIR
#define MERVANE_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

// Output of a command run through the shell; the arguments are quoted.
std::string CommandOutput(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& part : command) line += "'" + part + "' ";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return std::string();
    std::string output;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    pclose(pipe);
    return output;
}

}  // namespace

TCliRun RunMervaneCli(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    TCliRun run;
    run.Status = RunCli(arguments, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

void CopyTables(const std::string& from, const std::string& to) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() == ".csv") {
            fs::copy_file(entry.path(), fs::path(to) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

std::string SamplePlantSource() { return MERVANE_SOURCE_DIR "/examples/bicycle-workshop"; }

const std::string& CalculatedSamplePlant() {
    static TTestFolder folder("reports-calculated-plant");
    static const std::string path = [] {
        CopyTables(SamplePlantSource(), folder.Path());
        for (const char* command : {"append-orders", "mrp", "usage"}) {
            const TCliRun run = RunMervaneCli({"--data", folder.Path(), command});
            if (run.Status != 0) ADD_FAILURE() << command << ": " << run.Err;
        }
        return folder.Path();
    }();
    return path;
}

std::vector<std::string> PdfPages(const std::string& pdf) {
    const std::string text = CommandOutput({"pdftotext", "-layout", pdf, "-"});
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', start)) {
        pages.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    return pages;
}

void ScreenshotFirstPage(const std::string& pdf, const std::string& name) {
    const std::string folder = JoinPath(ProgramFolder(), "screenshots");
    ForceDirectories(folder);
    CommandOutput({"pdftoppm", "-png", "-r", "80", "-singlefile", "-f", "1", "-l", "1", pdf,
                   JoinPath(folder, name)});
    EXPECT_TRUE(FileExists(JoinPath(folder, name + ".png"))) << name;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}
