// The Report and Print buttons of the window on the sample plant after a
// full calculation, and the preview window: navigation, zoom, find, print
// and save as PDF (read back with pdftotext).

#include <QApplication>
#include <QHeaderView>
#include <QPrinter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "PdfText.h"
#include "SampleProgram.h"
#include "ShellTests.h"
#include "shell/FormReportPreview.h"
#include "shell/ReportCommandsBinding.h"

namespace {

// Brings the pages that hold the grid to the front (grids on pages in the
// background sleep and show no rows).
void ShowGrid(TDataGrid* grid) {
    // Walks up from the grid; child is always the widget directly below parent.
    QWidget* child = grid;
    for (QWidget* parent = grid->parentWidget(); parent != nullptr;
         child = parent, parent = parent->parentWidget()) {
        // A QTabWidget keeps its pages in a QStackedWidget, so a stack inside a tab widget means
        // child is a tab page; selecting it at each level also opens nested page controls.
        auto* stack = qobject_cast<QStackedWidget*>(parent);
        auto* pages = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (pages != nullptr) pages->setCurrentWidget(child);
    }
    // Processes pending events so the grid wakes and fills its rows before it is read.
    QCoreApplication::processEvents();
}

// One grid row to keep: the grid's name, the field shown, and the value that marks the row.
struct TGridRow {
    const char* Grid;
    const char* Field;
    const char* Key;
};

// Rows away from the first one, in masters and in their details.
const TGridRow kGridRows[] = {
    {"DBGridProducts", "Product", "WHEELSET-29"},
    {"DBGridBoms", "Component", "TYRE-57-622"},
    {"DBGridSingleMRPProducts", "Product", "BIKE-MTB"},
    {"DBGridMultipleMRPProducts1", "Order", "SO-24003"},
    {"DBGridMultipleMRPComponents1", "Component", "GRIPS-KIDS"},
    {"DBGridMultipleMRPComponentsSummary", "Component", "SPOKE-292"},
    {"DBGridMultipleMRPProductsSummary", "Order", "Auto7"},
    {"DBGridPurchaseList", "Component", "PAINT-BLUE"},
    {"DBGridUniqueComponents", "Component", "NIPPLE-14"},
    {"DBGridUniqueComponentsProducts", "Product", "WHEELSET-29"},
};

// A mismatch between the view's current row and the model's is returned as text, so QCOMPARE
// prints it next to the expected key.
QString CurrentKey(TFormMain& form, const TGridRow& row) {
    TDataGrid* grid = form.Grid(row.Grid);
    ShowGrid(grid);
    TDataGridModel& model = *grid->GridModel();
    if (grid->currentIndex().row() != model.CurrentRow())
        return QStringLiteral("(view and model differ)");
    return model.data(Cell(model, model.CurrentRow(), row.Field)).toString();
}

QString AllText(const TReportDocument& document) {
    QString text;
    for (int page = 0; page < document.PageCount(); ++page) {
        // The lines of each page are joined with newlines, so a search over the text covers every
        // page.
        text += document.PageTexts(page).join('\n') + '\n';
    }
    return text;
}

// The left edge of the first run that starts with the text on the page, or -1.
float RunX(const TReportDocument& document, int page, const QString& text) {
    for (const TReportTextRun& run : document.Pages().at(page).Texts) {
        // A prefix match also finds headings cut short on the page, such as "Component Desc".
        if (run.Text.startsWith(text)) return run.X;
    }
    return -1;
}

QString ScreenshotPath(const QString& name) {
    // Screenshots go to a folder beside the test executable; mkpath creates it when missing.
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    return folder + "/" + name + ".png";
}

}  // namespace

void TReportWindowTest::ReportButtonsPreviewTheirReportsAndKeepTheGridRows() {
    TSampleProgram sample;
    CalculateEverything(sample);
    TFormMain& form = sample.Form();
    form.resize(1600, 1000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const TGridRow& row : kGridRows) {
        TDataGrid* grid = form.Grid(row.Grid);
        ShowGrid(grid);
        TDataGridModel& model = *grid->GridModel();
        const int index = RowOf(model, row.Field, row.Key);
        // Rows must be past the first one, so a report that moved a cursor back to the start would
        // be noticed.
        QVERIFY2(index > 0, row.Key);
        grid->setCurrentIndex(Cell(model, index, row.Field));
        QCOMPARE(CurrentKey(form, row), QString(row.Key));
    }
    std::vector<TReportDocument> shown;
    // Reports are collected in the list instead of opening the modal preview window.
    SetReportPreviewer([&](TReportDocument& document) { shown.push_back(document); });

    // One report button: its handler, the expected document title and first heading, and texts
    // that must or must not appear.
    struct TButton {
        const char* Handler;
        const char* Title;
        const char* Heading;
        QStringList Printed;
        QStringList NotPrinted;
    };
    const TButton buttons[] = {
        {"ButtonReportBomsAllClick",
         "Bills Of Materials",
         "Bills of Materials, all products",
         {"BIKE-CITY", "WHEELSET-29", "FRAME-KIDS"},
         {}},
        {"ButtonReportBomsCurrentClick",
         "Current Bill Of Materials",
         "Bill of Materials for current product",
         {"WHEELSET-29", "TYRE-57-622"},
         {"BIKE-CITY", "WHEELSET-28"}},
        {"ButtonReportSingleMRPProductsClick",
         "Single Product MRP",
         "Single product MRP report",
         {"BIKE-MTB", "FRAME-MTB"},
         {"BIKE-CITY"}},
        {"ButtonReportMultipleMRPByProductsDetailedClick",
         "MRP By Products, Detailed",
         "Multiple products MRP report, sorted by products, detailed",
         {"SO-24001", "GRIPS-KIDS"},
         {}},
        {"ButtonReportMultipleMRPByProductsShortClick",
         "MRP By Products, Short",
         "Multiple products MRP report, sorted by products, short",
         {"Auto7"},
         {"GRIPS-KIDS"}},
        {"ButtonReportMultipleMRPByComponentsDetailedClick",
         "MRP By Components, Detailed",
         "Multiple products MRP report, sorted by components, detailed",
         {"SPOKE-292", "Auto7"},
         {}},
        {"ButtonReportMultipleMRPByComponentsShortClick",
         "MRP By Components, Summary",
         "Multiple products MRP report, sorted by components, short",
         {"SPOKE-292"},
         {"Auto7"}},
        {"ButtonReportPurchaseListClick",
         "Materials Purchase List",
         "Materials Purchase List",
         {"PAINT-BLUE", "SPOKE-292"},
         {"NIPPLE-14"}},
        {"ButtonReportMaterialsUsageListAllClick",
         "Materials Usage List - All Materials",
         "Materials usage list report - all components",
         {"NIPPLE-14", "SPOKE-292"},
         {}},
        {"ButtonReportMaterialsUsageListCurrentClick",
         "Materials Usage List - Current Material",
         "Materials usage list report - current component",
         {"NIPPLE-14", "WHEELSET-29"},
         {"SPOKE-292"}},
        {"ButtonPrintMultipleMRPFooterClick",
         "Summary Requirements",
         "Summary Requirements",
         {"SPOKE-292", "NIPPLE-14"},
         {"Auto7"}},
        {"ButtonPrintPurchaseListClick",
         "Materials Purchase List",
         "Materials Purchase List",
         {"PAINT-BLUE", "Mervane: component purchase"},
         {"NIPPLE-14"}},
    };
    for (const TButton& button : buttons) {
        const size_t before = shown.size();
        // The button's object name is the handler name minus "Click" (5 characters):
        // "ButtonReportBomsAllClick" gives "ButtonReportBomsAll".
        QVERIFY2(form.Button(std::string(button.Handler, strlen(button.Handler) - 5)) != nullptr,
                 button.Handler);
        QVERIFY2(form.RunCommand(button.Handler), button.Handler);
        // Each handler produced exactly one document.
        QCOMPARE(shown.size(), before + 1);
        const TReportDocument& document = shown.back();
        QCOMPARE(QString::fromStdString(document.Info().Title), QString(button.Title));
        // The heading is the first text line of the first page.
        QCOMPARE(document.PageTexts(0).first(), QString(button.Heading));
        const QString text = AllText(document);
        for (const QString& printed : button.Printed)
            QVERIFY2(text.contains(printed), qPrintable(printed));
        for (const QString& absent : button.NotPrinted)
            QVERIFY2(!text.contains(absent), qPrintable(absent));
        // After every report each grid still shows its chosen row.
        for (const TGridRow& row : kGridRows) {
            QCOMPARE(CurrentKey(form, row), QString(row.Key));
        }
    }
    QVERIFY(sample.Dialogs.Messages().empty());

    // The preview window itself, closed as soon as it shows.
    SetReportPreviewer(nullptr);
    bool previewed = false;
    // The timer fires while the modal preview runs its event loop; it records the title, saves a
    // screenshot and accepts the dialog so RunCommand can return. With no modal window, previewed
    // stays false and the test fails.
    QTimer::singleShot(200, [&]() {
        auto* preview = qobject_cast<TFormReportPreview*>(QApplication::activeModalWidget());
        if (preview == nullptr) return;
        previewed = preview->Document().Info().Title == "Materials Purchase List";
        preview->grab().save(ScreenshotPath("ReportPreview-frReportPurchaseList"));
        preview->accept();
    });
    QVERIFY(form.RunCommand("ButtonReportPurchaseListClick"));
    QVERIFY(previewed);
}

void TReportWindowTest::PrintButtonPrintsTheGridAsItShowsIt() {
    TSampleProgram sample;
    CalculateEverything(sample);
    TFormMain& form = sample.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TDataGrid* grid = form.Grid("DBGridPurchaseList");
    ShowGrid(grid);
    TDataGridModel& model = *grid->GridModel();
    QHeaderView* header = grid->horizontalHeader();
    // The description moved to the end, the Id hidden, the component widened.
    header->moveSection(header->visualIndex(model.ColumnOfField("ComponentDescription")),
                        header->count() - 1);
    grid->setColumnHidden(model.ColumnOfField("PurchaseListId"), true);
    grid->setColumnWidth(model.ColumnOfField("Component"), 600);

    // Printout columns follow the visual order and leave out the hidden Id column.
    const std::vector<TPrintoutColumn> columns = GridPrintoutColumns(*grid);
    std::vector<std::string> fields;
    double total = 0;
    for (const TPrintoutColumn& column : columns) {
        fields.push_back(column.Field);
        total += column.Width;
    }
    QCOMPARE(fields, (std::vector<std::string>{"Component", "ComponentShortageTotalQuantity",
                                               "ComponentPurchaseQuantity", "ComponentUnits",
                                               "Comment", "ComponentDescription"}));
    QCOMPARE(columns[0].Caption, std::string("Component"));
    QCOMPARE(columns[1].Caption, std::string("Total Shortage Quantity"));
    // 600 pixels and the rest are wider than a landscape page: scaled to fit.
    QVERIFY(total <= 277.01);
    // Scaling keeps the proportions: the 600-pixel component column stays more than twice the
    // width of the units column.
    QVERIFY(columns[0].Width > 2 * columns[3].Width);

    std::vector<TReportDocument> shown;
    SetReportPreviewer([&](TReportDocument& document) { shown.push_back(document); });
    QVERIFY(form.RunCommand("ButtonPrintPurchaseListClick"));
    SetReportPreviewer(nullptr);
    QCOMPARE(shown.size(), size_t(1));
    const TReportDocument& document = shown[0];
    // No "Id" heading on the first page.
    for (const TReportTextRun& run : document.Pages()[0].Texts) QVERIFY(run.Text != "Id");
    // X positions of a row follow the visual order: component, then quantity, then the moved
    // description.
    QVERIFY(RunX(document, 0, "PAINT-BLUE") < RunX(document, 0, "2.25"));
    QVERIFY(RunX(document, 0, "2.25") < RunX(document, 0, "Powder coat"));
    // The headings follow the same order as the values.
    QVERIFY(RunX(document, 0, "Comment") < RunX(document, 0, "Component Desc"));
}

void TReportWindowTest::PreviewNavigatesZoomsFindsPrintsAndSaves() {
    TSampleProgram sample;
    CalculateEverything(sample);
    std::vector<TReportDocument> shown;
    SetReportPreviewer([&](TReportDocument& document) { shown.push_back(document); });
    QVERIFY(sample.Form().RunCommand("ButtonReportMaterialsUsageListAllClick"));
    SetReportPreviewer(nullptr);
    QCOMPARE(shown.size(), size_t(1));
    const int pages = shown[0].PageCount();
    // More than three pages, so the navigation and the printed range 2–3 have pages to work on.
    QVERIFY(pages > 3);
    // The pages that print WHEELSET-28, found independently of the preview.
    std::vector<int> wheelsetPages;
    for (int page = 0; page < pages; ++page) {
        // The match ignores case, as the preview's find does.
        if (shown[0].PageTexts(page).join('\n').contains("wheelset-28", Qt::CaseInsensitive)) {
            wheelsetPages.push_back(page);
        }
    }
    QVERIFY(!wheelsetPages.empty());

    TFormReportPreview preview(shown[0]);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(preview.windowTitle(), QString("Materials Usage List - All Materials"));
    QCOMPARE(preview.CurrentPage(), 0);
    // PriorPage on the first page stays on page 0.
    preview.PriorPage();
    QCOMPARE(preview.CurrentPage(), 0);
    preview.NextPage();
    QCOMPARE(preview.CurrentPage(), 1);
    preview.LastPage();
    QCOMPARE(preview.CurrentPage(), pages - 1);
    // A page past the end stops at the last page.
    preview.GoToPage(pages + 5);
    QCOMPARE(preview.CurrentPage(), pages - 1);
    preview.FirstPage();
    QCOMPARE(preview.CurrentPage(), 0);

    auto* view = preview.findChild<QScrollArea*>("ScrollAreaPage")->widget();
    preview.SetZoom(1.0);
    const QSize actual = view->size();
    preview.SetZoom(2.0);
    // Double zoom doubles the page width, within one pixel of rounding.
    QVERIFY(qAbs(view->width() - actual.width() * 2) <= 1);
    preview.ZoomToWholePage();
    const QSize viewport = preview.findChild<QScrollArea*>("ScrollAreaPage")->viewport()->size();
    // The whole page fits in the viewport in both directions.
    QVERIFY(view->width() <= viewport.width() && view->height() <= viewport.height());
    preview.ZoomToPageWidth();
    // The page width fills the viewport, up to 20 pixels narrower.
    QVERIFY(view->width() <= viewport.width() + 1 && view->width() > viewport.width() - 20);

    // Find walks every line holding the text, page after page, then wraps.
    QVERIFY(preview.FindNext("wheelset-28"));
    QCOMPARE(preview.FoundPage(), wheelsetPages.front());
    QCOMPARE(preview.CurrentPage(), wheelsetPages.front());
    const int firstPage = preview.FoundPage();
    const int firstLine = preview.FoundLine();
    int found = 1;
    // Continues until the search wraps back to the first hit; each hit must lie on one of the
    // pages found above, and the counter stops an endless loop.
    while (preview.FindNext("WHEELSET-28") &&
           !(preview.FoundPage() == firstPage && preview.FoundLine() == firstLine)) {
        QVERIFY(std::find(wheelsetPages.begin(), wheelsetPages.end(), preview.FoundPage()) !=
                wheelsetPages.end());
        QVERIFY(++found < 100);
    }
    QVERIFY(found >= 2);
    // Text found nowhere returns false.
    QVERIFY(!preview.FindNext("no such text anywhere"));
    preview.grab().save(ScreenshotPath("ReportPreview-FoundText"));

    QTemporaryDir folder;
    const std::string saved = folder.filePath("saved.pdf").toStdString();
    preview.SaveAsPdf(saved);
    // The saved PDF is read back page by page; its page count equals the report's.
    const std::vector<std::string> savedPages = PdfPages(saved);
    QCOMPARE(static_cast<int>(savedPages.size()), pages);
    QVERIFY(savedPages[0].find("Materials usage list report - all components") !=
            std::string::npos);

    // Printing goes through a printer; a PDF printer stands in for paper.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("printed.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // The range counts from 1, so pages 2 and 3 print their own footers "Page 2 of N" and "Page 3
    // of N".
    printer.setFromTo(2, 3);
    preview.PrintTo(printer);
    const std::vector<std::string> printed = PdfPages(folder.filePath("printed.pdf").toStdString());
    QCOMPARE(printed.size(), size_t(2));
    QVERIFY(printed[0].find("Page 2 of " + std::to_string(pages)) != std::string::npos);
    QVERIFY(printed[1].find("Page 3 of " + std::to_string(pages)) != std::string::npos);
}
