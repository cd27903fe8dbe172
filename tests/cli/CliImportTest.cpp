// The import commands of mervane-cli: a whole variant set up and run from a
// script on the fixture folder tests/cli/data/import-whole-variant (see its
// README), and the commands' refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "CliFixture.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Root of the fixture folder; its input and sources subfolders are copied into each test's folder,
// and its expected subfolder holds the texts compared against.
const fs::path kFixture = fs::path(MERVANE_CLI_DATA) / "import-whole-variant";

// Replaces every occurrence of what. The search resumes after the inserted text, so a replacement
// that contains what is not scanned again: Replace("a<S>b<S>", "<S>", "/x") gives "a/xb/x". Here
// it is called only with "<SOURCES>".
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

// Each test works on copies of the fixture's input tables (as Data) and source files (as sources)
// inside the folder CliFolderTest provides. Commands that write tables or move source files
// therefore leave the fixture itself untouched.
class CliImportTest : public CliFolderTest {
  protected:
    void SetUp() override {
        // The base SetUp must run first, as it provides folder, which everything below builds on.
        CliFolderTest::SetUp();
        work = folder;
        fs::copy(kFixture / "input", work / "Data");
        fs::copy(kFixture / "sources", work / "sources");
        // Kept as a string both to build source file paths for the commands and to stand in for
        // <SOURCES> in the expected texts, whose paths differ from one test folder to the next.
        sources = (work / "sources").string();
    }

    // mervane-cli on the fixture's data folder.
    int Run(std::vector<std::string> arguments, const std::string& answer = "yes") {
        // Puts the global options in front of the command, so every call targets the copied Data
        // folder and answers each question with answer ("yes" unless a test says otherwise).
        arguments.insert(arguments.begin(),
                         {"--data", (work / "Data").string(), "--answer", answer});
        return CliFolderTest::Run(arguments);
    }

    // Reads a file from the fixture's expected folder and puts this test's sources path in place
    // of each <SOURCES>.
    std::string Expected(const std::string& name) const {
        return Replace(ReadWholeFile((kFixture / "expected" / name).string()), "<SOURCES>",
                       sources);
    }
    std::string DataFile(const std::string& name) const {
        return ReadWholeFile((work / "Data" / name).string());
    }

    // The lines of the import log in the output, times masked.
    std::string ImportLog() const {
        // A line is kept from the start marker through the end marker, both included: the end test
        // comes after the append, so that line is still taken before inside is cleared. Times are
        // masked so the log can be compared whatever the clock says. The result is empty if no
        // start marker was printed.
        static const std::regex time(R"(\b\d\d:\d\d:\d\d\b)");
        std::istringstream lines(out);
        std::string line;
        std::string log;
        bool inside = false;
        while (std::getline(lines, line)) {
            if (line.starts_with("Data import started at: ")) inside = true;
            if (inside) log += std::regex_replace(line, time, "hh:mm:ss") + "\n";
            if (line.starts_with("Time used for data import: ")) inside = false;
        }
        return log;
    }

    fs::path work;
    std::string sources;
};

// Each Run is a separate command on the same Data folder, so the variant, its files and its
// assignments carry from one call to the next only through that folder.
TEST_F(CliImportTest, WholeVariantSetUpAndRunFromAScript) {
    ASSERT_EQ(Run({"import-variant", "ERP master data"}), 0) << err;
    // The new variant's id, 1, on a line of its own; later calls name the variant by this id or by
    // its name, and the test expects both to work.
    EXPECT_NE(out.find("\n1\n"), std::string::npos) << out;
    EXPECT_NE(err.find("New import variant is inserted, so I am going to insert new records to "
                       "dependent ImportToTables dataset."),
              std::string::npos);

    // The guess "," taken (--answer yes), then given by --delimiter (the
    // guess declined).
    ASSERT_EQ(Run({"import-add-file", "1", sources + "/erp-items.csv"}), 0) << err;
    EXPECT_NE(err.find("to be: \",\". Do you want me to set this as separator?"),
              std::string::npos);
    ASSERT_EQ(
        Run({"import-add-file", "ERP master data", sources + "/erp-bills.csv", "--delimiter", ","}),
        0)
        << err;
    EXPECT_NE(err.find("(answered: No)"), std::string::npos) << err;

    ASSERT_EQ(Run({"import-assign", "1", "Products", "erp-items.csv"}), 0) << err;
    // Field and table names are given in mixed letter case ("boms", "Boms",
    // "componentdescription"); the test expects each of these assignments to succeed with exit 0.
    for (const auto& [field, column] :
         std::vector<std::pair<std::string, std::string>>{{"Product", "ItemNo"},
                                                          {"ProductDescription", "ItemName"},
                                                          {"ProductBaseQuantity", "LotSize"},
                                                          {"ProductUnits", "UoM"},
                                                          {"Comment", "Note"}}) {
        ASSERT_EQ(Run({"import-assign-field", "1", "Products", field, column}), 0) << err;
    }
    ASSERT_EQ(Run({"import-assign", "ERP master data", "boms", "erp-bills.csv"}), 0) << err;
    for (const auto& [field, column] :
         std::vector<std::pair<std::string, std::string>>{{"Product", "Parent"},
                                                          {"Component", "Child"},
                                                          {"componentdescription", "ChildName"},
                                                          {"ComponentBaseQuantity", "QtyPer"},
                                                          {"ComponentUnits", "ChildUoM"}}) {
        ASSERT_EQ(Run({"import-assign-field", "ERP master data", "Boms", field, column}), 0) << err;
    }

    ASSERT_EQ(Run({"import-variants"}), 0) << err;
    // A substring check: the listing must contain the expected text, and anything else printed
    // around it is allowed.
    EXPECT_NE(out.find(Expected("variants.txt")), std::string::npos) << out;

    ASSERT_EQ(Run({"import", "1"}), 0) << err << out;
    EXPECT_NE(err.find("Are you sure you want to start new data import?"), std::string::npos);
    EXPECT_NE(err.find("Data importing finished!"), std::string::npos);
    // Compared whole, so any extra, missing or reordered log line fails the test; only the times
    // have been masked.
    EXPECT_EQ(ImportLog(), Expected("import-log.txt"));
    // Stocks.csv is checked too, although no source file was assigned to it, so the import must
    // leave it exactly as the expected file.
    for (const char* table : {"Products.csv", "Boms.csv", "Stocks.csv"}) {
        EXPECT_EQ(DataFile(table), Expected(table)) << table;
    }
}

TEST_F(CliImportTest, RefusalsAndFailures) {
    // Checked before any variant exists; the later calls rely on V having been created.
    ASSERT_EQ(Run({"import"}), 1);
    EXPECT_NE(err.find("Error: There is no import variant."), std::string::npos) << err;
    ASSERT_EQ(Run({"import-variant", "V"}), 0) << err;
    EXPECT_EQ(Run({"import-assign", "W", "Products", "x.csv"}), 1);
    EXPECT_NE(err.find("Error: There is no import variant with the id or name W."),
              std::string::npos);
    EXPECT_EQ(Run({"import-add-file", "V", sources + "/none.csv"}), 1);
    EXPECT_NE(err.find("File specified in dialog does not exist! Canceling..."), std::string::npos);
    // A two-character delimiter is a usage error, exit 2, not a failed command with exit 1.
    EXPECT_EQ(Run({"import-add-file", "V", sources + "/erp-items.csv", "--delimiter", ",,"}), 2);
    // With no file added yet, the unknown table is refused first; for the known table Products the
    // missing file is refused next; and the field cannot be assigned before the file is assigned
    // to the table.
    EXPECT_EQ(Run({"import-assign", "V", "Suppliers", "erp-items.csv"}), 1);
    EXPECT_NE(err.find("The import variant V has no destination table Suppliers."),
              std::string::npos);
    EXPECT_EQ(Run({"import-assign", "V", "Products", "erp-items.csv"}), 1);
    EXPECT_NE(err.find("The import variant V has no source file erp-items.csv."),
              std::string::npos);
    EXPECT_EQ(Run({"import-assign-field", "V", "Products", "Product", "ItemNo"}), 1);
    EXPECT_NE(err.find("Source table is not assigned to the destination table."),
              std::string::npos);

    ASSERT_EQ(Run({"import-add-file", "V", sources + "/erp-items.csv"}), 0) << err;
    ASSERT_EQ(Run({"import-assign", "V", "Products", "erp-items.csv"}), 0) << err;
    // Once file and table are assigned, the field check gets as far as the file's columns.
    EXPECT_EQ(Run({"import-assign-field", "V", "Products", "Product", "Code"}), 1);
    EXPECT_NE(err.find("The source file erp-items.csv has no column Code."), std::string::npos);

    // A run whose file has gone: exit 1, tables unchanged.
    fs::remove(sources + "/erp-items.csv");
    // Taken before the failing run, so the comparison after it shows the failure wrote nothing to
    // this table.
    const std::string products = DataFile("Products.csv");
    EXPECT_EQ(Run({"import", "V"}), 1);
    EXPECT_NE(out.find("Error: Source table erp-items.csv could not be found."), std::string::npos);
    EXPECT_EQ(DataFile("Products.csv"), products);
    // Cancelled: nothing runs, exit 0.
    EXPECT_EQ(Run({"import"}, "no"), 0);
    EXPECT_EQ(ImportLog(), "");
}

}  // namespace
