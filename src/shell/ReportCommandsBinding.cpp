/*
 * Connects the main window's report and grid-print commands to the report module. Each command
 * asks the module to show a definition and passes a callback. The callback lays the run out under
 * a progress dialog, then hands the document to the previewer. Print buttons build their
 * definition at click time from the grid's visible columns. The previewer is a function-local
 * static that stays empty until SetReportPreviewer fills it, and while it is empty the modal
 * preview form is used.
 */
#include "shell/ReportCommandsBinding.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>

#include "reports/ReportLayout.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"
#include "shell/FormReportPreview.h"
#include "shell/QtText.h"

namespace {

// Handler is the command name given to SetCommand; Report is the definition name looked up in the
// module on each click.
struct TReportButton {
    const char* Handler;
    const char* Report;
};

constexpr TReportButton kReportButtons[] = {
    {"ButtonReportBomsAllClick", "frReportBomsAll"},
    {"ButtonReportBomsCurrentClick", "frReportBomsCurrent"},
    {"ButtonReportSingleMRPProductsClick", "frReportSingleMRP"},
    {"ButtonReportMultipleMRPByProductsDetailedClick", "frReportMultipleMRPByProductsDetailed"},
    {"ButtonReportMultipleMRPByProductsShortClick", "frReportMultipleMRPByProductsShort"},
    {"ButtonReportMultipleMRPByComponentsDetailedClick", "frReportMultipleMRPByComponentsDetailed"},
    {"ButtonReportMultipleMRPByComponentsShortClick", "frReportMultipleMRPByComponentsShort"},
    {"ButtonReportPurchaseListClick", "frReportPurchaseList"},
    {"ButtonReportMaterialsUsageListAllClick", "frReportMaterialsUsageListAll"},
    {"ButtonReportMaterialsUsageListCurrentClick", "frReportMaterialsUsageListCurrent"},
};

struct TPrintButton {
    const char* Handler;
    const char* Grid;
    const char* Printout;
};

constexpr TPrintButton kPrintButtons[] = {
    {"ButtonPrintMultipleMRPFooterClick", "DBGridMultipleMRPComponentsSummary",
     "FrPrintGridMultipleMRPComponentsSummary"},
    {"ButtonPrintPurchaseListClick", "DBGridPurchaseList", "FrPrintGridPurchaseList"},
};

// The usable width of a landscape A4 page, and the narrowest printed column.
constexpr double kLandscapeWidthMm = 277;
constexpr double kNarrowestColumnMm = 8;
// Assumes 96 screen pixels per inch: a 100-pixel column prints about 26.5 mm wide.
constexpr double kMmPerScreenPixel = 25.4 / 96;

// Created on first call, so SetReportPreviewer and Preview share one object whatever the order of
// static initialization.
TReportPreviewer& Previewer() {
    static TReportPreviewer previewer;
    return previewer;
}

void Preview(TReportDocument& document, QWidget* parent) {
    if (Previewer()) {
        Previewer()(document);
        return;
    }
    TFormReportPreview preview(std::move(document), parent);
    preview.exec();
}

// Lays the report out with a progress display (shown only when it takes a
// while), then previews it.
void PrepareAndPreview(const TReportRun& run, QWidget* parent) {
    // The null cancel text gives no cancel button, and the 0..0 range shows a busy indicator until
    // the first Progress call sets a real maximum.
    QProgressDialog progress(ToQString("Preparing " + run.Definition->Title + "..."), QString(), 0,
                             0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Progress is replaced on a copy, so the caller's run keeps its own callback; the new one
    // refers to the local dialog and is valid only during this call.
    TReportRun shown = run;
    shown.Progress = [&progress](int done, int total) {
        // A hundred steps are enough for the eye and cost nothing.
        if (total > 100 && done % (total / 100) != 0 && done != total) return;
        // With the filter above and total 1000, done 10, 20, ... 1000 are shown and 15 is skipped;
        // totals up to 100 show every step. The maximum is set here because total is known only
        // inside the callback.
        progress.setMaximum(total);
        progress.setValue(done);
    };
    TReportDocument document = PrepareReport(shown);
    // Hides the dialog before the modal preview opens.
    progress.reset();
    Preview(document, parent);
}

}  // namespace

void SetReportPreviewer(TReportPreviewer previewer) { Previewer() = std::move(previewer); }

// Each visual position is mapped to its logical index, which keys caption, field and width.
// Example: visible widths of 400, 300 and 500 pixels give 105.8, 79.4 and 132.3 mm, total 317.5.
// That exceeds 277, so each is scaled by 277/317.5 to 92.3, 69.25 and 115.4 mm. Scaling follows
// the 8 mm floor, so a column may end narrower than it.
std::vector<TPrintoutColumn> GridPrintoutColumns(const TDataGrid& grid) {
    const QHeaderView* header = grid.horizontalHeader();
    const TDataGridModel* model = grid.GridModel();
    std::vector<TPrintoutColumn> columns;
    double total = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        TPrintoutColumn column;
        column.Caption =
            ToStdString(model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
        column.Field = model->Columns().at(logical).Field;
        column.Width =
            std::max(kNarrowestColumnMm, header->sectionSize(logical) * kMmPerScreenPixel);
        total += column.Width;
        columns.push_back(column);
    }
    if (total > kLandscapeWidthMm) {
        for (TPrintoutColumn& column : columns) column.Width *= kLandscapeWidthMm / total;
    }
    return columns;
}

// Names are copied into the lambdas, while window and module are held as raw pointers. Print
// commands read the grid's columns at each click, so later reordering, hiding or resizing is
// printed.
void BindReportCommands(TFormMain& form, TDataModuleLazReports& reports) {
    TFormMain* window = &form;
    TDataModuleLazReports* module = &reports;
    for (const TReportButton& button : kReportButtons) {
        const std::string name = button.Report;
        form.SetCommand(button.Handler, [window, module, name]() {
            module->ShowReport(module->Definition(name),
                               [window](const TReportRun& run) { PrepareAndPreview(run, window); });
        });
    }
    for (const TPrintButton& button : kPrintButtons) {
        const std::string grid = button.Grid;
        const std::string name = button.Printout;
        form.SetCommand(button.Handler, [window, module, grid, name]() {
            const TReportDefinition definition =
                module->GridPrintout(name, GridPrintoutColumns(*window->Grid(grid)));
            module->ShowReport(definition,
                               [window](const TReportRun& run) { PrepareAndPreview(run, window); });
        });
    }
}
