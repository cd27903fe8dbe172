#pragma once
// TReportDefinition: one banded report as data, and the reader of its text
// form. Every report and grid printout of the program is one such text
// (src/reports/definitions/*.report, compiled in as resources); the layout
// engine (ReportLayout.h) prints any definition, so a new report needs a new
// text and no drawing code.
//
// Text form: one statement per line; blank lines and lines starting with
// "#" are ignored; words are separated by blanks; the cells of "column",
// "text" and "footer" are separated by "|" and trimmed. In texts, "\n" is a
// line break and "\\" a backslash.
//
//   report NAME                the report's name ("frReportBomsAll")
//   title TEXT                 the title the preview and the PDF show
//   orientation portrait|landscape
//   heading TEXT               printed in bold at the top of every page
//   footer LEFT | RIGHT        the page footer, bold, on every page; texts may
//                              hold [PAGE#], [TOTALPAGES] and report
//                              variables in brackets ([vNow])
//   hold DATASET...            datasets held still while the report prints:
//                              their grids do not follow and each returns to
//                              its record afterwards (masters before details)
//   refresh DATASET            refreshed before printing, and
//                              CalculationInProgress set while printing
//   current DATASET FIELD      what "the current record" names for callers
//                              that pick it by a key (mervane-cli --current)
//   band SOURCE [within SOURCE]
//                              a band over a report data source; "within"
//                              prints it for every record of an earlier band
//   headings once|each|none    once: headings above the rows, repeated at
//                              the top of every page the rows continue on,
//                              printed also when there are no rows; each:
//                              above every record (labels over values);
//                              none: no headings
//   font headings|values SIZE [bold]
//                              point size (and weight) of the band's
//                              headings or values (default 10, headings bold)
//   indent MM                  the band's left indent
//   column WIDTH | HEADING | FIELD [| bold]
//                              a cell of WIDTH mm showing FIELD under HEADING
//                              (HEADING may be empty; bold: the value in bold)
//   text WIDTH | TEXT [| bold] a cell of fixed text
//   line                       the cells after it go on a new line of the record
//
// A band's headings are those of the cells of its first line.

#include <string>
#include <vector>

enum class TReportOrientation { Portrait, Landscape };
enum class TBandHeadings { Once, Each, None };

struct TReportFontSpec {
    double PointSize = 10;
    bool Bold = false;
    bool operator==(const TReportFontSpec& other) const = default;
};

struct TReportCell {
    double Width = 0;     // millimetres
    std::string Heading;  // column cells: the text above the values
    std::string Field;    // column cells: the field shown; empty for text cells
    std::string Text;     // text cells: the fixed text
    bool Bold = false;
    bool IsText() const { return Field.empty(); }
};

struct TReportBand {
    std::string Source;  // report data source ("frDBDataSetProducts")
    int Parent = -1;     // index of the band it prints within, -1 for none
    TBandHeadings Headings = TBandHeadings::Once;
    TReportFontSpec HeadingFont{10, true};
    TReportFontSpec ValueFont{10, false};
    double Indent = 0;                            // millimetres
    std::vector<std::vector<TReportCell>> Lines;  // at least one line
};

struct TReportDefinition {
    std::string Name;
    std::string Title;
    TReportOrientation Orientation = TReportOrientation::Portrait;
    std::string Heading;
    std::string FooterLeft;
    std::string FooterRight;
    std::vector<std::string> Held;
    std::string Refreshed;  // empty: no refresh and no flag
    std::string CurrentDataset;
    std::string CurrentField;
    std::vector<TReportBand> Bands;  // every band after its parent

    // The bands printed within band (directly), in definition order; -1
    // gives the top-level bands.
    std::vector<int> ChildBands(int band) const;
};

// Reads the text form. Raises EMervaneError "Report definition <origin>,
// line N: <reason>" for a malformed line, and for a definition without a
// name or without bands.
TReportDefinition ParseReportDefinition(const std::string& text, const std::string& origin);
