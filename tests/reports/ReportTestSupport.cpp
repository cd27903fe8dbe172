/*
 * Runs mervane-cli in process and captures its exit status, standard output and error output as
 * strings; copies CSV tables between folders; prepares one calculated copy of the sample plant;
 * renders a PDF's first page to PNG; and counts substring matches. CalculatedSamplePlant keeps its
 * folder and path in function statics, so the copy and the three commands run only on the first
 * call, and every later call in the test program gets that same folder.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/CliMain.h"
#include "platform/FileSystem.h"

#ifndef MERVANE_SOURCE_DIR
// Used only when the build does not define the source folder, so paths resolve from the working
// directory.
#define MERVANE_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;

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
    // The folder static is built before this lambda uses it; a failing command is reported with
    // ADD_FAILURE, and the path is still returned.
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

void ScreenshotFirstPage(const std::string& pdf, const std::string& name) {
    const std::string folder = JoinPath(ProgramFolder(), "screenshots");
    ForceDirectories(folder);
    // Only page 1 is rendered, at 80 dpi; -singlefile makes the output "<name>.png" with no page
    // suffix, which is the file checked below.
    CommandOutput({"pdftoppm", "-png", "-r", "80", "-singlefile", "-f", "1", "-l", "1", pdf,
                   JoinPath(folder, name)});
    EXPECT_TRUE(FileExists(JoinPath(folder, name + ".png"))) << name;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}
