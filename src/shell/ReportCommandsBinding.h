#pragma once
// Binds the Report and Print buttons of the main window to the report
// module. Each shows its report (reports/DataModuleLazReports.h: datasets
// held still and returned to their records, CalculationInProgress for the
// single-product report) with a progress display while it is prepared, then
// in the preview window. The two Print buttons print their grid as it shows
// it: its visible columns in their order, with their captions and widths.
//
//   ButtonReportBomsAllClick                         frReportBomsAll
//   ButtonReportBomsCurrentClick                     frReportBomsCurrent
//   ButtonReportSingleMRPProductsClick               frReportSingleMRP
//   ButtonReportMultipleMRPByProductsDetailedClick   frReportMultipleMRPByProductsDetailed
//   ButtonReportMultipleMRPByProductsShortClick      frReportMultipleMRPByProductsShort
//   ButtonReportMultipleMRPByComponentsDetailedClick frReportMultipleMRPByComponentsDetailed
//   ButtonReportMultipleMRPByComponentsShortClick    frReportMultipleMRPByComponentsShort
//   ButtonReportPurchaseListClick                    frReportPurchaseList
//   ButtonReportMaterialsUsageListAllClick           frReportMaterialsUsageListAll
//   ButtonReportMaterialsUsageListCurrentClick       frReportMaterialsUsageListCurrent
//   ButtonPrintMultipleMRPFooterClick    DBGridMultipleMRPComponentsSummary as
//                                        FrPrintGridMultipleMRPComponentsSummary
//   ButtonPrintPurchaseListClick         DBGridPurchaseList as FrPrintGridPurchaseList

#include <functional>
#include <vector>

#include "reports/DataModuleLazReports.h"

class TDataGrid;
class TFormMain;
class TReportDocument;

// The module must outlive the window's commands.
void BindReportCommands(TFormMain& form, TDataModuleLazReports& reports);

// What the window does with a prepared report: by default it shows it in a
// modal TFormReportPreview. A test installs its own; an empty function
// restores the preview window.
using TReportPreviewer = std::function<void(TReportDocument& document)>;
void SetReportPreviewer(TReportPreviewer previewer);

// The grid's shown columns in visual order, widths turned from screen
// pixels into millimetres (scaled down to fit a landscape page).
std::vector<TPrintoutColumn> GridPrintoutColumns(const TDataGrid& grid);
