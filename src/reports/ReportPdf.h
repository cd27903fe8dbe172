#pragma once
// PDF output of reports: A4 pages in the report's orientation, its title as
// the document title, the text as real text (searchable, copyable). The file
// is replaced atomically: a failed write leaves the old file as it was.

#include <string>

#include "reports/ReportLayout.h"

// Lays the report out twice, the first time only to count the pages (for
// [TOTALPAGES]), the second time painting each page as soon as it is laid
// out, so a report of thousands of pages is never held whole in memory.
// The datasets must not change between the passes. Returns the page count.
// Raises EMervaneError when the PDF cannot be made or written, and what the
// layout raises.
int WriteReportPdf(const TReportRun& run, const std::string& path);

// Writes a prepared report (the preview's "Save as PDF").
void WriteReportPdf(const TReportDocument& document, const std::string& path);
