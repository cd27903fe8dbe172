// Every report and grid printout of the sample plant (examples/
// bicycle-workshop) after a full calculation, printed by mervane-cli to PDF
// and read back with pdftotext. The expected values are worked out from the
// plant's tables (see the comments), not taken from a run.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ReportTestSupport.h"
#include "platform/FileSystem.h"

namespace {

// Blanks collapsed, so that pdftotext's column spacing does not matter.
std::string Normalized(const std::string& text) {
    // Only ' ' is collapsed, not tabs; spaces at the start of the text, at the start of a line or
    // just before a newline are dropped. Example: "  A   B \nC" gives "A B\nC".
    std::string result;
    bool blank = false;
    for (const char character : text) {
        if (character == ' ') {
            blank = true;
            continue;
        }
        // One space is written only between two visible characters on the same line, and only
        // where a run of blanks stood between them.
        if (blank && !result.empty() && result.back() != '\n' && character != '\n') result += ' ';
        blank = false;
        result += character;
    }
    return result;
}

// Lines come from the normalized text, and empty lines are dropped, so blank gaps in pdftotext
// output do not shift line indexes.
std::vector<std::string> NormalizedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(Normalized(text));
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

struct TPrinted {
    int Status = 0;
    std::string Err;
    std::vector<std::string> Pages;  // normalized text of each page
    std::string All;
};

// Writes the PDF as "<name>.pdf" inside folder. Extra arguments such as "--current KEY" follow the
// fixed ones. Pages holds each page's normalized text, and All is all pages joined by newlines.
TPrinted PrintReport(const std::string& folder, const std::string& name,
                     const std::vector<std::string>& extra = {}) {
    const std::string pdf = JoinPath(folder, name + ".pdf");
    std::vector<std::string> arguments = {"--data", folder, "report", name, "--pdf", pdf};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const TCliRun run = RunMervaneCli(arguments);
    TPrinted printed;
    printed.Status = run.Status;
    printed.Err = run.Err;
    // On failure Pages stays empty, so callers check Status before reading Pages.
    if (run.Status != 0) return printed;
    for (const std::string& page : PdfPages(pdf)) {
        printed.Pages.push_back(Normalized(page));
        // The newline keeps the last line of one page from running into the first line of the
        // next.
        printed.All += printed.Pages.back() + "\n";
    }
    // The count in the CLI message must match the number of pages read back, e.g. "Report
    // frReportPurchaseList: 1 page(s) written to <pdf>."; when it does not, the test fails and
    // stdout is printed.
    EXPECT_NE(run.Out.find("Report " + name + ": " + std::to_string(printed.Pages.size()) +
                           " page(s) written to " + pdf + "."),
              std::string::npos)
        << run.Out;
    return printed;
}

// Every page ends with the footer: the date and time, and its page number of
// the page count.
void ExpectFooters(const TPrinted& printed) {
    // Only the form YYYY-MM-DD HH:MM:SS is checked, not the time itself, since that changes with
    // every run.
    const std::regex dateTime(R"(Date and time of report: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    const int pages = static_cast<int>(printed.Pages.size());
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        EXPECT_TRUE(std::regex_search(printed.Pages[page], dateTime));
        // Page numbers start at 1: the second of three pages must show "Page 2 of 3".
        const std::string number =
            "Page " + std::to_string(page + 1) + " of " + std::to_string(pages);
        EXPECT_NE(printed.Pages[page].find(number), std::string::npos);
    }
}

void ExpectContains(const std::string& text, const std::string& part) {
    EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part;
}

// FirstPage is searched only in Pages[0], Anywhere and Absent in All; each entry must match a
// whole run of normalized text.
struct TReportCase {
    const char* Name;
    std::vector<std::string> Extra;      // further arguments (--current)
    std::vector<std::string> FirstPage;  // the heading and column headings
    std::vector<std::string> Anywhere;   // rows and values
    std::vector<std::string> Absent;
};

// Hand-worked values of the plant (Boms, Stocks, Orders, QuantityConstraints):
// - city bikes 12 + 4 = 16 (consolidated before the calculation), MTB 6,
//   kids 8: 30 bikes, one bell each and no bell in stock: bell shortage 30,
//   bought in packs of 25: 50; no bike can be made (0, False);
// - WHEELSET-28 stock 4 + 2 = 6 for 16 city bikes: dependent order Auto7 of
//   10; spokes 292: 10 x 72 + 5 x 64 (WO-24005) = 1,040 against 600 + 300 =
//   900 in stock: shortage 140, boxes of 100: 200; WO-24005 (priority 4)
//   takes 320 of them, leaving 580 for Auto7 (priority 7);
// - nipples 14G: the same 1,040 against 1,000 + 500 = 1,500: enough;
// - FRAME-CITY stock 3 for 16: 13, painted in batches of 5: Auto5 of 15;
//   blue paint 15 x 0.45 = 6.75 kg against 2.5 + 2 = 4.5: shortage 2.25,
//   at least 5 kg bought.
// The display format of the plant is #,##0.###.
const std::vector<TReportCase>& ReportCases() {
    // Built once and shared by every use, since the function returns a reference to a static.
    static const std::vector<TReportCase> cases = {
        {"frReportBomsAll",
         {},
         {"Bills of Materials, all products", "Product ProductDescription Quantity Units",
          "Component Component Description Required Units"},
         {"BIKE-CITY City bike 28 inch 7-speed 1 pcs",
          "SPOKE-292 Spoke stainless 2.0 mm 292 mm 72 pcs",
          "TUBING-STEEL Steel tubing 28.6x1.2 mm 3.2 m",
          "BRAZE-ROD Brazing rod brass 2 mm 0.06 kg"},
         {}},
        {"frReportBomsCurrent",
         {"--current", "FRAME-KIDS"},
         {"Bill of Materials for current product", "Product ProductDescription Quantity Units",
          "FRAME-KIDS Kids frame steel painted blue 1 pcs"},
         {"TUBING-STEEL Steel tubing 28.6x1.2 mm 2.1 m", "BRAZE-ROD Brazing rod brass 2 mm 0.04 kg",
          "PAINT-BLUE Powder coat RAL 5010 blue 0.3 kg"},
         {"BIKE-CITY", "FRAME-CITY", "3.2 m"}},
        {"frReportSingleMRP",
         {"--current", "BIKE-MTB"},
         {"Single product MRP report", "Product ProductDescription Quantity Units",
          "BIKE-MTB Mountain bike 29 inch 12-speed 1 pcs",
          "Max. Quantity That Can Be Produced: 0 pcs", "Issued Quantity Can Be Produced?: False",
          "Component Component Description Required Available Shortage Units Enough"},
         // No MTB frame and no bell in stock.
         {"FRAME-MTB MTB frame aluminium painted black 1 0 1 pcs False",
          "BELL Bell aluminium 1 0 1 pcs False"},
         {"BIKE-CITY", "WHEELSET-28"}},
        {"frReportMultipleMRPByProductsDetailed",
         {},
         {"Multiple products MRP report, sorted by products, detailed",
          "Order Product Product Description Quantity Can be Quantity that Units",
          "to produce produced? can be produced",
          "Component Component Required Required Available Available Shortage Shortage Units "
          "Enough Enough",
          "Description total total total total"},
         {"SO-24001 BIKE-CITY City bike 28 inch 7-speed 16 False 0 pcs",
          // 16 of the 30 bells for the city bikes, none in stock.
          "BELL Bell aluminium 16 30 0 0 16 30 pcs False False",
          "SO-24002 BIKE-MTB Mountain bike 29 inch 12-speed 6 False 0 pcs"},
         {}},
        {"frReportMultipleMRPByProductsShort",
         {},
         {"Multiple products MRP report, sorted by products, short",
          "Order Product Product Description Quantity Can be Quantity that Units"},
         {"SO-24001 BIKE-CITY City bike 28 inch 7-speed 16 False 0 pcs",
          "SO-24003 BIKE-KIDS Kids bike 20 inch single speed 8 False 0 pcs",
          "Auto7 WHEELSET-28 Wheelset 28 inch city 10 False"},
         {"BELL Bell aluminium"}},
        {"frReportMultipleMRPByComponentsDetailed",
         {},
         {"Multiple products MRP report, sorted by components, detailed",
          "Component Component Required Available Shortage Units Enough",
          "Order Product Product Description Quantity Can be Quantity can Units Component "
          "Component Component Enough"},
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 1,040 900 140 pcs False",
          "pcs 720 580 140 False", "BELL Bell aluminium 30 0 30 pcs False"},
         {}},
        {"frReportMultipleMRPByComponentsShort",
         {},
         {"Multiple products MRP report, sorted by components, short",
          "Component Component Required Available Shortage Units Enough",
          "Description total total total total"},
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 1,040 900 140 pcs False",
          "NIPPLE-14 Spoke nipple brass 14G 1,040 1,500 0 pcs True",
          "PAINT-BLUE Powder coat RAL 5010 blue 6.75 4.5 2.25 kg False"},
         {"SO-24001"}},
        {"frReportPurchaseList",
         {},
         {"Materials Purchase List",
          "Component Component Description Shortage Total Purchase Units", "Quantity Quantity"},
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 140 200 pcs",
          "PAINT-BLUE Powder coat RAL 5010 blue 2.25 5 kg", "BELL Bell aluminium 30 50 pcs"},
         {"NIPPLE-14"}},
        {"frReportMaterialsUsageListAll",
         {},
         {"Materials usage list report - all components",
          "Component Component Description Stock Units",
          "Product Product Description Product Product Component Component"},
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 900 pcs",
          "WHEELSET-28 Wheelset 28 inch city 1 pcs 72 pcs",
          "WHEELSET-29 Wheelset 29 inch MTB 1 pcs 64 pcs",
          "NIPPLE-14 Spoke nipple brass 14G 1,500 pcs"},
         {}},
        {"frReportMaterialsUsageListCurrent",
         {"--current", "SPOKE-292"},
         {"Materials usage list report - current component",
          "SPOKE-292 Spoke stainless 2.0 mm 292 mm 900 pcs",
          "Base Quantity Units required qty Units"},
         {"WHEELSET-28 Wheelset 28 inch city 1 pcs 72 pcs",
          "WHEELSET-29 Wheelset 29 inch MTB 1 pcs 64 pcs"},
         {"NIPPLE-14", "WHEELSET-20"}},
        {"FrPrintGridPurchaseList",
         {},
         {"Materials Purchase List", "Id Component Component Description Total Shortage Purchase"},
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 140 200 pcs",
          "PAINT-BLUE Powder coat RAL 5010 blue 2.25 5 kg Mervane: component purchase"},
         {}},
        {"FrPrintGridMultipleMRPComponentsSummary",
         {},
         {"Summary Requirements",
          "Id Component Component Description Enough Required Total Available Total Shortage Total "
          "Units"},
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm False 1,040 900 140 pcs",
          "NIPPLE-14 Spoke nipple brass 14G True 1,040 1,500 0 pcs"},
         {}},
    };
    return cases;
}

// Each case prints one report from the shared calculated plant and checks its headings, values,
// absent text and footers, then saves a screenshot of its first page.
TEST(SamplePlantReportsTest, EveryReportAndPrintoutAfterAFullCalculation) {
    const std::string& folder = CalculatedSamplePlant();
    for (const TReportCase& test : ReportCases()) {
        SCOPED_TRACE(test.Name);
        const TPrinted printed = PrintReport(folder, test.Name, test.Extra);
        // ASSERT returns from the whole test, so a failing case also skips every case after it in
        // ReportCases.
        ASSERT_EQ(printed.Status, 0) << printed.Err;
        ASSERT_FALSE(printed.Pages.empty());
        for (const std::string& part : test.FirstPage) ExpectContains(printed.Pages[0], part);
        for (const std::string& part : test.Anywhere) ExpectContains(printed.All, part);
        for (const std::string& part : test.Absent) {
            EXPECT_EQ(printed.All.find(part), std::string::npos) << "printed: " << part;
        }
        ExpectFooters(printed);
        // This is the PDF path PrintReport wrote for this case.
        ScreenshotFirstPage(JoinPath(folder, std::string(test.Name) + ".pdf"), test.Name);
    }
}

// Products and their bills as Boms.csv holds them: product -> components.
std::map<std::string, std::multiset<std::string>> BillsOfTheSamplePlant() {
    // Reads the uncalculated source tables: cells are split on ';', the first cell is the product
    // and the third the component. A multiset keeps a component that occurs twice in one bill.
    std::ifstream file(SamplePlantSource() + "/Boms.csv");
    std::map<std::string, std::multiset<std::string>> bills;
    std::string line;
    std::getline(file, line);  // header: Product;BomsId;Component;...
    while (std::getline(file, line)) {
        std::vector<std::string> cells;
        std::istringstream stream(line);
        std::string cell;
        while (std::getline(stream, cell, ';')) cells.push_back(cell);
        // Strips one character from each end, which is the quote around each cell.
        const auto unquoted = [](const std::string& text) {
            return text.substr(1, text.size() - 2);
        };
        // at throws when a line has fewer than three cells.
        bills[unquoted(cells.at(0))].insert(unquoted(cells.at(2)));
    }
    return bills;
}

// The products a Bills Of Materials report prints, each with the components
// printed under it (the first word of each line under its headings).
std::map<std::string, std::multiset<std::string>> PrintedBills(const TPrinted& printed) {
    // product carries over from page to page, but components is reset on each page. So rows on a
    // page count only after that page's own component heading. Example: the product heading, then
    // "BIKE-CITY City bike ...", then the component heading, then "BELL Bell aluminium 1 pcs" give
    // {BIKE-CITY: {BELL}}.
    std::map<std::string, std::multiset<std::string>> bills;
    std::string product;
    for (const std::string& page : printed.Pages) {
        const std::vector<std::string> lines = NormalizedLines(page);
        bool components = false;
        for (size_t index = 0; index < lines.size(); ++index) {
            const std::string& line = lines[index];
            if (line == "Product ProductDescription Quantity Units") {
                // The product code is the first word of the line after the heading. at throws if
                // the heading is the page's last line.
                product = lines.at(index + 1).substr(0, lines[index + 1].find(' '));
                // Creates the entry even for a product with no component rows, so an empty bill
                // still compares equal.
                bills[product];
                components = false;
                // Skips the product row, so it is not read as a component.
                ++index;
            } else if (line == "Component Component Description Required Units") {
                components = true;
            } else if (line.starts_with("Date and time of report:")) {
                // The footer ends the page, so its lines are never counted as components.
                break;
            } else if (components) {
                bills[product].insert(line.substr(0, line.find(' ')));
            }
        }
    }
    return bills;
}

TEST(SamplePlantReportsTest, Report1PrintsEveryProductWithItsOwnBillAndReport2OnlyTheCurrent) {
    const std::string& folder = CalculatedSamplePlant();
    const auto bills = BillsOfTheSamplePlant();
    // Guards the fixture: the comparisons below assume nine products in Boms.csv.
    ASSERT_EQ(bills.size(), 9u);

    const TPrinted all = PrintReport(folder, "frReportBomsAll");
    ASSERT_EQ(all.Status, 0) << all.Err;
    EXPECT_GT(all.Pages.size(), 1u);
    // Map equality checks both that every product is printed and that each one carries exactly its
    // own components.
    EXPECT_EQ(PrintedBills(all), bills);

    // After start-up the first product is current: BIKE-CITY.
    const TPrinted first = PrintReport(folder, "frReportBomsCurrent");
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(
        PrintedBills(first),
        (std::map<std::string, std::multiset<std::string>>{{"BIKE-CITY", bills.at("BIKE-CITY")}}));
    const TPrinted picked =
        PrintReport(folder, "frReportBomsCurrent", {"--current", "WHEELSET-29"});
    ASSERT_EQ(picked.Status, 0) << picked.Err;
    EXPECT_EQ(PrintedBills(picked), (std::map<std::string, std::multiset<std::string>>{
                                        {"WHEELSET-29", bills.at("WHEELSET-29")}}));
}

TEST(SamplePlantReportsTest, MultiPageListsRepeatTheirHeadings) {
    // 62 summary components do not fit on one landscape page.
    const TPrinted printed =
        PrintReport(CalculatedSamplePlant(), "FrPrintGridMultipleMRPComponentsSummary");
    ASSERT_EQ(printed.Status, 0) << printed.Err;
    // The 62 rows counted below must fill exactly two pages.
    ASSERT_EQ(printed.Pages.size(), 2u);
    for (const std::string& page : printed.Pages) {
        const std::vector<std::string> lines = NormalizedLines(page);
        ASSERT_GT(lines.size(), 3u);
        ASSERT_EQ(lines[0], "Summary Requirements");  // the heading on every page
        // The column headings must come right after the title on each page, so the second page
        // repeats both.
        const size_t first = 1;
        EXPECT_TRUE(
            lines[first].starts_with("Id Component Component Description Enough Required Total "
                                     "Available Total Shortage Total Units"))
            << lines[first];
    }
    // Counts rows by their trailing unit. Metres need the trailing newline, because " m" alone
    // also matches inside "292 mm". The three counts must add up to 62.
    EXPECT_EQ(Occurrences(printed.All, " pcs") + Occurrences(printed.All, " kg") +
                  Occurrences(printed.All, " m\n"),
              62);
}

TEST(SamplePlantReportsTest, NumbersFollowTheDisplayFormatOption) {
    TTestFolder folder{"reports-display-format"};
    // The option is changed only in this private copy, so the shared calculated plant keeps its
    // own format for the other tests.
    CopyTables(CalculatedSamplePlant(), folder.Path());
    struct TCase {
        const char* Format;  // "" sets the option null: the general format
        std::vector<std::string> Rows;
    };
    const TCase cases[] = {
        {"#,##0.00",
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 1,040.00 900.00 140.00 pcs False",
          "PAINT-BLUE Powder coat RAL 5010 blue 6.75 4.50 2.25 kg False"}},
        {"",
         {"SPOKE-292 Spoke stainless 2.0 mm 292 mm 1040 900 140 pcs False",
          "PAINT-BLUE Powder coat RAL 5010 blue 6.75 4.5 2.25 kg False"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Format);
        // The cases run in order on the same folder; each sets the option again before printing.
        // With #,##0.00, 1040 prints "1,040.00" and 4.5 prints "4.50"; with the general format
        // they print "1040" and "4.5".
        const TCliRun set = RunMervaneCli(
            {"--data", folder.Path(), "options", "set", "FloatDisplayFormat", test.Format});
        ASSERT_EQ(set.Status, 0) << set.Err;
        const TPrinted printed = PrintReport(folder.Path(), "frReportMultipleMRPByComponentsShort");
        ASSERT_EQ(printed.Status, 0) << printed.Err;
        for (const std::string& row : test.Rows) ExpectContains(printed.All, row);
    }
}

TEST(SamplePlantReportsTest, ReportsOfEmptyDatasetsPrintTheirHeadingsAndNoRows) {
    // The plant before any calculation: every result table is empty.
    TTestFolder folder{"reports-empty-plant"};
    // The source tables without any command run, so the result tables the reports read are empty.
    CopyTables(SamplePlantSource(), folder.Path());
    struct TCase {
        const char* Name;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"frReportPurchaseList",
         {"Materials Purchase List",
          "Component Component Description Shortage Total Purchase Units", "Quantity Quantity"}},
        {"FrPrintGridPurchaseList",
         {"Materials Purchase List",
          "Id Component Component Description Total Shortage Purchase Units Comment",
          "Quantity Quantity"}},
        // Labels print over each record, so without records only the heading remains.
        {"frReportMultipleMRPByProductsDetailed",
         {"Multiple products MRP report, sorted by products, detailed"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const TPrinted printed = PrintReport(folder.Path(), test.Name);
        ASSERT_EQ(printed.Status, 0) << printed.Err;
        // An empty report must still print exactly one page.
        ASSERT_EQ(printed.Pages.size(), 1u);
        std::vector<std::string> lines = NormalizedLines(printed.Pages[0]);
        ASSERT_FALSE(lines.empty());
        // The footer must be the last line; once it is removed, the remaining lines must equal the
        // headings exactly, which proves that no data row was printed.
        EXPECT_TRUE(lines.back().starts_with("Date and time of report: ")) << lines.back();
        lines.pop_back();
        EXPECT_EQ(lines, test.Lines);
        ExpectFooters(printed);
    }
}

// Command-line mistakes (an unknown report, a missing --pdf) exit with status 2; failures while
// running (an unknown key, a path that cannot be written) exit with status 1.
TEST(SamplePlantReportsTest, CommandLineMistakes) {
    const std::string& folder = CalculatedSamplePlant();
    const std::string pdf = JoinPath(folder, "mistake.pdf");
    const TCliRun unknown =
        RunMervaneCli({"--data", folder, "report", "frReportNothing", "--pdf", pdf});
    EXPECT_EQ(unknown.Status, 2);
    ExpectContains(
        unknown.Err,
        "unknown report frReportNothing (reports: FrPrintGridMultipleMRPComponentsSummary");
    ExpectContains(unknown.Err, "frReportSingleMRP");
    const TCliRun noFile = RunMervaneCli({"--data", folder, "report", "frReportPurchaseList"});
    EXPECT_EQ(noFile.Status, 2);
    ExpectContains(noFile.Err, "report needs --pdf FILE");
    const TCliRun noKey = RunMervaneCli(
        {"--data", folder, "report", "frReportBomsCurrent", "--pdf", pdf, "--current", "NO-SUCH"});
    EXPECT_EQ(noKey.Status, 1);
    ExpectContains(noKey.Err, "Error: Products has no record with Product NO-SUCH");
    const TCliRun noFolder = RunMervaneCli(
        {"--data", folder, "report", "frReportPurchaseList", "--pdf", folder + "/none/x.pdf"});
    EXPECT_EQ(noFolder.Status, 1);
    ExpectContains(noFolder.Err, "Error: Could not write file");
    // None of the failed runs may leave mistake.pdf behind, including the unknown-key run that
    // named it.
    EXPECT_FALSE(FileExists(pdf));
}

}  // namespace
