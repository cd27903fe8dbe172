// The text form of report definitions, and the built-in definitions checked
// against the planning schema: a misspelt field would print as nothing (a
// missing field is ignored at print time), so it is caught here.

#include <gtest/gtest.h>

#include "planning/PlanningSchema.h"
#include "platform/Error.h"
#include "reports/DataModuleLazReports.h"
#include "reports/GuiApplication.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

namespace {

// The raw string hands backslash sequences to the parser as two characters: "Two\nlines" must come
// out with a real line break, and "Back\\slash" with a single backslash, as ReadsEveryStatement
// checks.
const char* kSample = R"(# comment
report       frSample
title        Sample Report
orientation  landscape
heading      Heading with [vNow]
footer       Left [vNow] | Page [PAGE#] of [TOTALPAGES]
hold         Products Boms
refresh      SingleMRPProducts
current      Products Product

band         frDBDataSetProducts
headings     each
font         headings 9 bold
font         values 8
column       30 | Product          | Product
column       25.5 | Two\nlines | ProductBaseQuantity | bold

band         frDBDataSetBoms within frDBDataSetProducts
indent       5
text         40 | Back\\slash | bold
line
column       20 |  | Component
)";

TEST(ReportDefinitionTest, ReadsEveryStatement) {
    const TReportDefinition definition = ParseReportDefinition(kSample, "sample");
    EXPECT_EQ(definition.Name, "frSample");
    EXPECT_EQ(definition.Title, "Sample Report");
    EXPECT_EQ(definition.Orientation, TReportOrientation::Landscape);
    EXPECT_EQ(definition.Heading, "Heading with [vNow]");
    // The footer is split at its "|" into a left and a right part, each without its surrounding
    // blanks.
    EXPECT_EQ(definition.FooterLeft, "Left [vNow]");
    EXPECT_EQ(definition.FooterRight, "Page [PAGE#] of [TOTALPAGES]");
    EXPECT_EQ(definition.Held, (std::vector<std::string>{"Products", "Boms"}));
    EXPECT_EQ(definition.Refreshed, "SingleMRPProducts");
    EXPECT_EQ(definition.CurrentDataset, "Products");
    EXPECT_EQ(definition.CurrentField, "Product");
    ASSERT_EQ(definition.Bands.size(), 2u);

    const TReportBand& products = definition.Bands[0];
    EXPECT_EQ(products.Source, "frDBDataSetProducts");
    // A band with no "within" is top-level and gets Parent -1; "within frDBDataSetProducts" gives
    // the boms band the index 0 of that earlier band.
    EXPECT_EQ(products.Parent, -1);
    EXPECT_EQ(products.Headings, TBandHeadings::Each);
    EXPECT_EQ(products.HeadingFont, (TReportFontSpec{9, true}));
    EXPECT_EQ(products.ValueFont, (TReportFontSpec{8, false}));
    // A band's cells form one line until a "line" statement starts the next; the products band has
    // none, so its two columns share one line.
    ASSERT_EQ(products.Lines.size(), 1u);
    ASSERT_EQ(products.Lines[0].size(), 2u);
    // Widths may have fractions (25.5), and a trailing "bold" marks only the cell it ends.
    EXPECT_EQ(products.Lines[0][1].Width, 25.5);
    EXPECT_EQ(products.Lines[0][1].Heading, "Two\nlines");
    EXPECT_EQ(products.Lines[0][1].Field, "ProductBaseQuantity");
    EXPECT_TRUE(products.Lines[0][1].Bold);
    EXPECT_FALSE(products.Lines[0][0].Bold);

    const TReportBand& boms = definition.Bands[1];
    EXPECT_EQ(boms.Parent, 0);
    // The boms band has no headings or font statements, so it gets the defaults: headings once and
    // values at 10 points, not bold.
    EXPECT_EQ(boms.Headings, TBandHeadings::Once);  // the default
    EXPECT_EQ(boms.ValueFont, (TReportFontSpec{10, false}));
    EXPECT_EQ(boms.Indent, 5);
    // The text cell fills the first line, and "line" moves the following column to a second one.
    ASSERT_EQ(boms.Lines.size(), 2u);
    EXPECT_TRUE(boms.Lines[0][0].IsText());
    EXPECT_EQ(boms.Lines[0][0].Text, "Back\\slash");
    // An empty heading between the bars is accepted for a column; only the field is required.
    EXPECT_EQ(boms.Lines[1][0].Heading, "");
    EXPECT_EQ(boms.Lines[1][0].Field, "Component");
    // ChildBands(-1) lists the top-level bands and ChildBands(0) lists the bands declared within
    // band 0.
    EXPECT_EQ(definition.ChildBands(-1), std::vector<int>{0});
    EXPECT_EQ(definition.ChildBands(0), std::vector<int>{1});
}

TEST(ReportDefinitionTest, MalformedTextsAreRefusedWithTheirLine) {
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // Each case is the smallest text that triggers one error; errors tied to one statement carry
    // its line, counted from 1, while checks of the whole definition (no name, no bands, a last
    // band without cells) carry none.
    const TCase cases[] = {
        {"report r\nband s\ncolumn x | A | F\n",
         "Report definition t, line 3: column width: \"x\" is not a size"},
        {"report r\nband s\ncolumn 10 | A\n",
         "Report definition t, line 3: column needs WIDTH | HEADING | FIELD [| bold]"},
        {"report r\nband s\ncolumn 10 | A | \n",
         "Report definition t, line 3: column without a field"},
        {"report r\nband s\ncolumn 10 | A | F | italic\n",
         "Report definition t, line 3: unknown cell option"},
        {"report r\ncolumn 10 | A | F\n", "Report definition t, line 2: \"column\" outside a band"},
        {"report r\nband s within t\n", "Report definition t, line 2: no earlier band over t"},
        {"report r\nband s\nheadings twice\n",
         "Report definition t, line 3: headings is once, each or none"},
        {"report r\norientation upside\n",
         "Report definition t, line 2: orientation is portrait or landscape"},
        {"report r\nband s\nfont values 2\n",
         "Report definition t, line 3: font: sizes start at 4 points"},
        {"report r\nband s\nfont titles 9\n",
         "Report definition t, line 3: font needs headings|values SIZE [bold]"},
        {"report r\nfooter only left\n", "Report definition t, line 2: footer needs LEFT | RIGHT"},
        {"report r\nband s\nshade grey\n",
         "Report definition t, line 3: unknown statement \"shade\""},
        {"report r\nband s\nline\n", "Report definition t, line 3: line without cells before it"},
        {"report r\nband s\nband u\n", "Report definition t, line 3: the band before has no cells"},
        {"report r\nband s\n", "Report definition t: the last band ends without cells"},
        {"band s\ntext 5 | x\n", "Report definition t: no report name"},
        {"report r\n", "Report definition t: no bands"},
        {"report r s\n", "Report definition t, line 1: one name expected"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Text);
        // A definition that parses fails the case, and the message must match exactly, line number
        // included.
        try {
            ParseReportDefinition(test.Text, "t");
            ADD_FAILURE() << "accepted";
        } catch (const EMervaneError& error) {
            EXPECT_EQ(error.Message(), test.Message);
        }
    }
}

// DatasetOfSource maps a band's source name through the reports' data-source table to the
// dataset's schema, and throws with the name when either lookup fails, so a bad built-in
// definition fails the test with the culprit named.
const TDatasetSchema& DatasetOfSource(const std::string& source) {
    const TDataModuleLazReports::TDataSourceEntry* entry =
        TDataModuleLazReports::FindReportDataSource(source);
    if (entry == nullptr) throw EMervaneError("unknown source " + source);
    const TDatasetSchema* dataset = FindDatasetSchema(entry->Dataset);
    if (dataset == nullptr) throw EMervaneError("unknown dataset " + std::string(entry->Dataset));
    return *dataset;
}

// Every band reads fields its dataset has, every inner band is a detail of
// the band it prints within (so master/detail gives it the right rows), and
// the named datasets exist.
TEST(ReportDefinitionTest, BuiltInDefinitionsMatchThePlanningDatasets) {
    const TDataModuleLazReports reports;
    const std::vector<std::string> names = reports.ReportNames();
    // The number of built-in reports is fixed here, so adding or removing a report means changing
    // this count.
    EXPECT_EQ(names.size(), 12u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const TReportDefinition& definition = reports.Definition(name);
        EXPECT_FALSE(definition.Title.empty());
        EXPECT_FALSE(definition.Heading.empty());
        // Every built-in report uses the same footer, with the date on the left and the page count
        // on the right.
        EXPECT_EQ(definition.FooterLeft, "Date and time of report: [vNow]");
        EXPECT_EQ(definition.FooterRight, "Page [PAGE#] of [TOTALPAGES]");
        for (const TReportBand& band : definition.Bands) {
            const TDatasetSchema& dataset = DatasetOfSource(band.Source);
            for (const auto& line : band.Lines) {
                for (const TReportCell& cell : line) {
                    // Text cells have no field, so only column cells are looked up in the band's
                    // dataset.
                    if (!cell.IsText()) {
                        EXPECT_NE(dataset.FindField(cell.Field), nullptr)
                            << band.Source << "." << cell.Field;
                    }
                }
            }
            // For an inner band, the dataset of its source must name the outer band's dataset as
            // its master.
            if (band.Parent >= 0) {
                EXPECT_EQ(dataset.MasterDataset,
                          DatasetOfSource(definition.Bands[band.Parent].Source).Name)
                    << band.Source;
            }
        }
        for (const std::string& held : definition.Held) {
            EXPECT_NE(FindDatasetSchema(held), nullptr) << held;
        }
        if (!definition.Refreshed.empty()) {
            EXPECT_NE(FindDatasetSchema(definition.Refreshed), nullptr);
        }
        // ASSERT_NE ends the whole test at the first report whose current dataset is unknown, so
        // later reports go unchecked until that one is corrected.
        const TDatasetSchema* current = FindDatasetSchema(definition.CurrentDataset);
        ASSERT_NE(current, nullptr);
        EXPECT_NE(current->FindField(definition.CurrentField), nullptr);
    }
    // Asking for a name that is not built in throws EMervaneError.
    EXPECT_THROW(reports.Definition("frReportNothing"), EMervaneError);
}

}  // namespace

namespace {

// Headings never break inside a word: a heading broken by design ("\n")
// keeps each of its lines whole, any other keeps its words whole (1 mm
// padding each side of the cell).
TEST(ReportDefinitionTest, BuiltInHeadingsFitTheirColumns) {
    // The fonts and their metrics below need the GUI application that this call sets up.
    EnsureGuiApplication();
    const TDataModuleLazReports reports;
    TReportFonts fonts;
    for (const std::string& name : reports.ReportNames()) {
        const TReportDefinition& definition = reports.Definition(name);
        for (const TReportBand& band : definition.Bands) {
            // fonts.Add registers the band's heading font and returns the handle that Metrics
            // measures with.
            const QFontMetricsF& metrics = fonts.Metrics(fonts.Add(band.HeadingFont));
            // Only the first line of a band's cells is checked, the line whose headings are
            // printed.
            for (const TReportCell& cell : band.Lines.front()) {
                // The cell width in mm minus 1 mm of padding on each side, converted with
                // kDecipointsPerMm: a 30 mm column leaves 28 mm for the text.
                const double inner = (cell.Width - 2) * kDecipointsPerMm;
                const QString heading = QString::fromStdString(cell.Heading);
                // A heading with a line break is measured line by line, and any other word by
                // word; each part is trimmed, so the blank in "Quantity \nto produce" does not
                // count.
                const QChar separator = heading.contains('\n') ? QChar('\n') : QChar(' ');
                for (const QString& part : heading.split(separator)) {
                    EXPECT_LE(metrics.horizontalAdvance(part.trimmed()), inner)
                        << name << ": " << part.toStdString();
                }
            }
        }
    }
}

}  // namespace
