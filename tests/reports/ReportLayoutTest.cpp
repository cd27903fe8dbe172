// The layout engine on small datasets made here: value formats, headings,
// page breaks with repeated headings, page footers, empty and closed
// datasets, wrapping, and the PDF written from it read back with pdftotext.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ReportTestSupport.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "recordbuffer/NimbBufDataset.h"
#include "reports/GuiApplication.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPdf.h"

namespace {

// Quantity is optional so that a row can leave the float field null; Description defaults to empty
// for the rows that do not wrap.
struct TRow {
    const char* Code;
    std::optional<double> Quantity;
    int Count;
    bool Ok;
    const char* Description = "";
};

class ReportLayoutTest : public ::testing::Test {
  protected:
    // CreateDataset opens the dataset empty with these five fields; each test adds its own rows.
    void SetUp() override {
        EnsureGuiApplication();
        items.SetName("Items");
        items.FieldDefs().Add("Code", TFieldType::String, 20);
        items.FieldDefs().Add("Quantity", TFieldType::Float);
        items.FieldDefs().Add("Count", TFieldType::Integer);
        items.FieldDefs().Add("Ok", TFieldType::Boolean);
        items.FieldDefs().Add("Description", TFieldType::String, 400);
        items.CreateDataset();
    }

    void Add(const TRow& row) {
        items.Append();
        items.FieldByName("Code").SetAsString(row.Code);
        // Without a quantity the field stays null and prints as nothing, as the C-3 row shows.
        if (row.Quantity) items.FieldByName("Quantity").SetAsFloat(*row.Quantity);
        items.FieldByName("Count").SetAsInteger(row.Count);
        items.FieldByName("Ok").SetAsBoolean(row.Ok);
        items.FieldByName("Description").SetAsString(row.Description);
        items.Post();
    }

    // Every test report shares this title, heading and footer; only the bands passed in differ,
    // and the name "test" appears in parse errors.
    TReportDefinition Definition(const std::string& bands) const {
        return ParseReportDefinition(
            "report frTest\ntitle Test Report\nheading Items on [vDay]\n"
            "footer Made [vDay] | Page [PAGE#] of [TOTALPAGES]\n" +
                bands,
            "test");
    }

    // The run binds only the source "items" and answers only two variables; any other name yields
    // nullopt, and such a placeholder stays in the text as written ("[vOther]").
    TReportDocument Prepare(const TReportDefinition& definition) {
        TReportRun run;
        run.Definition = &definition;
        run.Source = [this](const std::string& source) -> TReportSourceBinding {
            if (source != "items") throw EMervaneError("Unknown report data source: " + source);
            // currentOnly makes the binding print only the record under the cursor.
            return {&items, currentOnly};
        };
        run.Variable = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "vFloatDisplayFormat") return displayFormat;
            if (name == "vDay") return std::string("Monday");
            return std::nullopt;
        };
        // Each progress call is recorded as a (done, total) pair so that tests can check the last
        // one.
        run.Progress = [this](int done, int total) { progress.emplace_back(done, total); };
        return PrepareReport(run);
    }

    TNimbBufDataset items;
    std::string displayFormat;
    bool currentOnly = false;
    std::vector<std::pair<int, int>> progress;
};

// "R" and the number (built by appending: GCC 12 warns falsely about
// "R" + std::to_string(number)).
std::string RowCode(int number) {
    std::string code = "R";
    code += std::to_string(number);
    return code;
}

// The page's text runs joined into lines: runs on one baseline, left to
// right, separated by one blank.
std::vector<std::string> Lines(const TReportDocument& document, int page) {
    // Ordering by baseline and then by X gives the lines in ascending baseline order, each read
    // left to right; two runs with the same baseline and X would keep only the last.
    std::map<float, std::map<float, std::string>> byBaseline;
    for (const TReportTextRun& run : document.Pages().at(page).Texts) {
        byBaseline[run.Baseline][run.X] = run.Text.toStdString();
    }
    std::vector<std::string> lines;
    for (const auto& [baseline, runs] : byBaseline) {
        std::string line;
        for (const auto& [x, text] : runs) line += (line.empty() ? "" : " ") + text;
        lines.push_back(line);
    }
    return lines;
}

// The "Gone" column reads a field Items lacks, which must print as nothing rather than fail, and
// the "\n" splits the Quantity heading over two lines.
const char* kListBand = R"(band items
column 30 | Code | Code
column 30 | Quantity \nto produce | Quantity
column 20 | Count | Count
column 20 | Ok | Ok
column 20 | Gone | NoSuchField
)";

TEST_F(ReportLayoutTest, ValuesInTheDisplayFormatBooleansAsTextMissingFieldsIgnored) {
    Add({"B-2", 1234.5, 7, true});
    Add({"A-1", 0.126, 12, false});
    Add({"C-3", std::nullopt, -3, true});
    const TReportDefinition definition = Definition(kListBand);
    struct TCase {
        const char* Format;
        char Decimal;
        std::vector<std::string> Rows;
    };
    // The thousands separator swaps with the decimal one: with ',' as decimal, 1234.5 prints as
    // 1.234,50. 0.126 rounds to 0.13, and C-3 shows no quantity at all.
    const TCase cases[] = {
        {"#,##0.00", '.', {"B-2 1,234.50 7 True", "A-1 0.13 12 False", "C-3 -3 True"}},
        {"#,##0.00", ',', {"B-2 1.234,50 7 True", "A-1 0,13 12 False", "C-3 -3 True"}},
        // No display format: the general format.
        {"", '.', {"B-2 1234.5 7 True", "A-1 0.126 12 False", "C-3 -3 True"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Format + std::string(" ") + test.Decimal);
        // The scope sets the decimal separator for this case only and restores it afterwards.
        const TNumberFormatScope separators(test.Decimal);
        displayFormat = test.Format;
        const TReportDocument document = Prepare(definition);
        // Three rows, two heading lines and the footer fit on one page.
        ASSERT_EQ(document.PageCount(), 1);
        const std::vector<std::string> lines = Lines(document, 0);
        // Heading, two heading lines (the second holds "to produce"), rows, footer.
        const std::vector<std::string> expected = {"Items on Monday",
                                                   "Code Quantity Count Ok Gone",
                                                   "to produce",
                                                   test.Rows[0],
                                                   test.Rows[1],
                                                   test.Rows[2],
                                                   "Made Monday Page 1 of 1"};
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(ReportLayoutTest, NumbersAndTheirHeadingsAlignRightOtherValuesLeft) {
    Add({"LONGER-CODE", 1.5, 100000, true});
    Add({"X", 22222.25, 1, false});
    const TReportDocument document = Prepare(Definition(kListBand));
    std::map<std::string, const TReportTextRun*> runs;
    for (const TReportTextRun& run : document.Pages()[0].Texts) runs[run.Text.toStdString()] = &run;
    // A run's right edge is its X plus its Width, in page units.
    const auto right = [&](const char* text) { return runs.at(text)->X + runs.at(text)->Width; };
    // Quantity column: the heading's two lines and both values end at one edge.
    EXPECT_NEAR(right("Quantity"), right("1.5"), 0.01);
    EXPECT_NEAR(right("to produce"), right("22222.25"), 0.01);
    EXPECT_NEAR(right("Count"), right("100000"), 0.01);
    EXPECT_NEAR(right("100000"), right("1"), 0.01);
    // Texts start at the cell's left edge.
    EXPECT_NEAR(runs.at("LONGER-CODE")->X, runs.at("X")->X, 0.01);
    EXPECT_NEAR(runs.at("True")->X, runs.at("False")->X, 0.01);
    // The second heading line has the larger baseline, which places it under the first.
    EXPECT_LT(runs.at("Quantity")->Baseline, runs.at("to produce")->Baseline);
}

TEST_F(ReportLayoutTest, RowsBreakOntoPagesThatRepeatTheHeadingsAndCountThemselves) {
    for (int number = 1; number <= 150; ++number) {
        // 150 rows are enough to need at least three pages.
        Add({RowCode(number).c_str(), number * 1.0, number, number % 2 == 0});
    }
    const TReportDocument document = Prepare(Definition(kListBand));
    const int pages = document.PageCount();
    ASSERT_GE(pages, 3);
    int nextRow = 1;
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<std::string> lines = Lines(document, page);
        // Every page starts with the report's heading, then the column headings.
        const size_t headings = 1;
        ASSERT_GT(lines.size(), headings + 3);
        EXPECT_EQ(lines[0], "Items on Monday");
        EXPECT_EQ(lines[headings], "Code Quantity Count Ok Gone");
        EXPECT_EQ(lines[headings + 1], "to produce");
        EXPECT_EQ(lines.back(),
                  "Made Monday Page " + std::to_string(page + 1) + " of " + std::to_string(pages));
        // The rows continue in order, none lost or printed twice.
        for (size_t line = headings + 2; line + 1 < lines.size(); ++line) {
            EXPECT_EQ(lines[line].substr(0, lines[line].find(' ')), RowCode(nextRow));
            ++nextRow;
        }
        // Nothing runs into the footer: every text above its rule.
        const TReportPage& content = document.Pages()[page];
        float rule = 0;
        // The lowest rule on the page separates the content from the footer; runs with a larger
        // baseline belong to the footer.
        for (const TReportRule& line : content.Rules) rule = std::max(rule, line.Y);
        int footerRuns = 0;
        for (const TReportTextRun& run : content.Texts) {
            if (run.Baseline > rule) {
                ++footerRuns;
            } else {
                EXPECT_LE(TextRunBox(document.Fonts(), run).bottom(), rule)
                    << run.Text.toStdString();
            }
        }
        // The footer has exactly two runs, its left and right parts.
        EXPECT_EQ(footerRuns, 2);
    }
    EXPECT_EQ(nextRow, 151);
    ASSERT_FALSE(progress.empty());
    // The last progress call reports all 150 records done out of 150.
    EXPECT_EQ(progress.back(), std::make_pair(150, 150));
}

TEST_F(ReportLayoutTest, EmptyOrClosedDatasetPrintsTheHeadingsAndNoRows) {
    const TReportDefinition definition = Definition(kListBand);
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        // The second round closes the dataset, and the output must be the same as for an open
        // empty one.
        if (closed) items.Close();
        const TReportDocument document = Prepare(definition);
        ASSERT_EQ(document.PageCount(), 1);
        EXPECT_EQ(Lines(document, 0),
                  (std::vector<std::string>{"Items on Monday", "Code Quantity Count Ok Gone",
                                            "to produce", "Made Monday Page 1 of 1"}));
    }
}

TEST_F(ReportLayoutTest, CurrentOnlySourcePrintsTheCurrentRecordWithItsLabels) {
    Add({"FIRST", 1, 1, true});
    Add({"SECOND", 2, 2, false});
    Add({"THIRD", 3, 3, true});
    items.First();
    items.Next();
    currentOnly = true;
    // Only the first line's cells print headings, and the text cell has none; its [vDay] becomes
    // Monday while the unknown [vOther] stays literal.
    const TReportDocument document = Prepare(Definition(
        "band items\nheadings each\ncolumn 30 | Code | Code\ntext 60 | [vDay] [vOther] | bold\n"
        "line\ncolumn 30 | Quantity | Quantity\n"));
    EXPECT_EQ(Lines(document, 0),
              (std::vector<std::string>{"Items on Monday", "Code", "SECOND Monday [vOther]", "2",
                                        "Made Monday Page 1 of 1"}));
    // Printing the current record leaves the cursor on it.
    EXPECT_EQ(items.FieldByName("Code").AsString(), "SECOND");
}

TEST_F(ReportLayoutTest, LongValuesWrapInsideTheirCell) {
    Add({"A", 1, 1, true,
         "A very long description that cannot fit into a narrow column of thirty millimetres "
         "and so continues on further lines Supercalifragilisticexpialidociousandevenlonger"});
    Add({"B", 1, 1, true, "short"});
    const TReportDocument document =
        Prepare(Definition("band items\ncolumn 20 | Code | Code\n"
                           "column 30 | Description | Description\ncolumn 20 | Count | Count\n"));
    const std::vector<TReportTextRun>& runs = document.Pages()[0].Texts;
    float left = 0;
    float right = 0;
    int descriptionLines = 0;
    float bBaseline = 0;
    float lastLine = 0;
    for (const TReportTextRun& run : runs) {
        if (run.Text == "Description") left = run.X;
        if (run.Text == "B") bBaseline = run.Baseline;
    }
    // The 30 mm column minus 1 mm of padding on each side puts the text's right limit 28 mm past
    // the heading's left edge.
    right = left + static_cast<float>(28 * kDecipointsPerMm);
    QString joined;
    for (const TReportTextRun& run : runs) {
        // Only runs starting at the description's left edge count, without the heading, the short
        // text of B, and anything from B's row down.
        if (run.X < left - 1 || run.X > left + 1 || run.Text == "Description" ||
            run.Text == "short" || run.Baseline > bBaseline) {
            continue;
        }
        ++descriptionLines;
        lastLine = std::max(lastLine, run.Baseline);
        EXPECT_LE(run.X + run.Width, right + 0.5) << run.Text.toStdString();
        // Blanks are removed before joining, so line breaks at blanks do not matter, while a word
        // split across lines still joins back whole.
        joined += QString(run.Text).remove(' ');
    }
    EXPECT_GE(descriptionLines, 5);
    // The next record starts under the last line of the wrapped one.
    EXPECT_GT(bBaseline, lastLine);
    // Nothing of the text is lost; only the breaking blanks go.
    EXPECT_EQ(joined,
              QString("A very long description that cannot fit into a narrow column of thirty "
                      "millimetres and so continues on further lines "
                      "Supercalifragilisticexpialidociousandevenlonger")
                  .remove(' '));
}

TEST_F(ReportLayoutTest, UnknownDataSourceFailsTheReport) {
    // The source lambda in Prepare throws for any name but "items", and the error must pass
    // through PrepareReport.
    EXPECT_THROW(Prepare(Definition("band nowhere\ncolumn 20 | Code | Code\n")), EMervaneError);
}

TEST_F(ReportLayoutTest, PdfHoldsTheTextAndIsReplacedOnlyWhenWritten) {
    // Quantities run from 1000.5 to 90 × 1000.5 = 90045, so "#,##0.0" prints 1,000.5 on the first
    // page and 90,045.0 on the last.
    for (int number = 1; number <= 90; ++number) Add({"P", number * 1000.5, number, true});
    displayFormat = "#,##0.0";
    const TReportDefinition definition = Definition(kListBand);
    TTestFolder folder{"reports-layout-pdf"};
    TReportRun run;
    run.Definition = &definition;
    // This binding serves Items for any source name, and vDay is unknown here, so the heading
    // keeps "[vDay]" as written.
    run.Source = [this](const std::string&) { return TReportSourceBinding{&items, false}; };
    run.Variable = [this](const std::string& name) -> std::optional<std::string> {
        if (name == "vFloatDisplayFormat") return displayFormat;
        return std::nullopt;
    };
    const std::string pdf = folder.File("items.pdf");
    const int pages = WriteReportPdf(run, pdf);
    const std::vector<std::string> texts = PdfPages(pdf);
    ASSERT_EQ(static_cast<int>(texts.size()), pages);
    ASSERT_GE(pages, 2);
    EXPECT_NE(texts[0].find("Items on [vDay]"), std::string::npos);
    EXPECT_NE(texts[0].find("1,000.5"), std::string::npos);
    EXPECT_NE(texts.back().find("90,045.0"), std::string::npos);
    for (int page = 0; page < pages; ++page) {
        EXPECT_NE(
            texts[page].find("Page " + std::to_string(page + 1) + " of " + std::to_string(pages)),
            std::string::npos);
        EXPECT_NE(texts[page].find("Quantity"), std::string::npos);
    }
    // The preview's save writes the same pages.
    const std::string saved = folder.File("saved.pdf");
    // Writing a prepared document must give the same page texts as writing straight from the run.
    WriteReportPdf(PrepareReport(run), saved);
    EXPECT_EQ(PdfPages(saved), texts);
    // A failed write raises and leaves the old file.
    EXPECT_THROW(WriteReportPdf(run, folder.File("no-folder/items.pdf")), EMervaneError);
    // With the hook answering true the write throws, and the old PDF must still hold the earlier
    // pages; the hook is removed again right after.
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_THROW(WriteReportPdf(run, pdf), EMervaneError);
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(PdfPages(pdf), texts);
}

}  // namespace
