#pragma once
// The banded report engine: lays a report definition out on A4 pages over
// the datasets its bands name.
//
// Pages: A4 in the definition's orientation, 10 mm margins. Every page
// starts with the page header, the definition's heading (14 point bold), so
// each sheet of a printed report says what it is, and ends with the page
// footer (9 point bold: the left text at the left margin, the right text
// against the right margin, a rule above them).
//
// Bands (ReportDefinition.h): a band prints the visible records of its
// dataset in the dataset's current order, or only its current record when
// the source is bound "current only". A band with bands within it, and a
// band within another, walks its dataset with First/Next, so master/detail
// links give the inner bands the detail records of each record; an
// outermost band without inner bands reads its rows without moving the
// cursor (the grid printouts move nothing). A closed dataset has no records. A block (the headings
// with the first record, a record with its "each" headings, one record)
// never breaks across pages; while the rows of a band with "once" headings
// continue on a new page, its headings are printed again at the top.
//
// Values: Float fields through FormatFloat with the value of the report
// variable vFloatDisplayFormat (the general format when it is empty), whole
// numbers (Integer and AutoInc fields) as their digits, as the grids show
// them; Booleans as "True"/"False"; null values as nothing. Numbers and their headings are
// right-aligned, other values left-aligned; a value too wide for its cell wraps onto further lines.
// A field name that the dataset lacks prints nothing.
//
// Texts (heading, footer, text cells, headings) may hold report variables
// in brackets, "[vNow]": the run's Variable callback gives their values;
// [PAGE#] and [TOTALPAGES] are the page number and the page count.

#include <functional>
#include <optional>
#include <string>

#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

class TDataSet;

// How a band's data source reads its dataset.
struct TReportSourceBinding {
    TDataSet* DataSet = nullptr;  // nullptr: no records
    bool CurrentOnly = false;
};

struct TReportRun {
    const TReportDefinition* Definition = nullptr;
    // The binding of a data source name; raises EMervaneError for a name it
    // does not know.
    std::function<TReportSourceBinding(const std::string& source)> Source;
    // The value of a report variable; nullopt leaves "[name]" as it stands.
    std::function<std::optional<std::string>(const std::string& name)> Variable;
    // Called after each record of the outermost band (done, of total).
    std::function<void(int done, int total)> Progress;
};

// Lays the report out into the sink, page after page, and returns the page
// count. totalPages > 0 puts the page numbers into each page before it goes
// to the sink; 0 leaves [PAGE#] and [TOTALPAGES] in place. Moves the cursors
// of the datasets it walks (callers that must keep them restore them:
// TDataModuleLazReports does). Raises what the datasets and
// the Source callback raise.
int LayOutReport(const TReportRun& run, IReportPageSink& sink, int totalPages = 0);

// The whole report in memory, page numbers resolved.
TReportDocument PrepareReport(const TReportRun& run);
