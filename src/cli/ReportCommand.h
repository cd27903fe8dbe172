#pragma once
// mervane-cli report NAME --pdf FILE [--current KEY]: prints one of the
// program's reports or grid printouts (NAME as the report module names them,
// "frReportPurchaseList", "FrPrintGridPurchaseList") to a PDF file, as the
// window's Report and Print buttons do, holding and returning the datasets
// the same way. --current KEY first makes the record whose key field (the
// report's current dataset and field: the product, order or component) is
// KEY the current one. Prints "Report NAME: N page(s) written to FILE." on
// success; exit 1 when the key is unknown or the file cannot be written.
// Runs without a display (reports/GuiApplication.h).

#include "cli/CliContext.h"

int RunReportCommand(TCliContext& context);
