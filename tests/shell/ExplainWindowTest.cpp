// The explanations in the window: the "Why?" buttons and the right-click
// entry of the two result grids open the tree of the current row's chain,
// and the single-product page shows the multi-level buildable quantity of
// the product it calculated. Pictures of the tree go to "screenshots"
// beside the test program.

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "SampleProgram.h"
#include "mrp/ShortageChain.h"
#include "shell/ExplainCommandsBinding.h"
#include "shell/FormShortageChain.h"

namespace {

QStringList TreeTexts(QTreeWidget& tree) {
    QStringList texts;
    std::vector<QTreeWidgetItem*> pending;
    for (int index = tree.topLevelItemCount() - 1; index >= 0; --index) {
        pending.push_back(tree.topLevelItem(index));
    }
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        texts << item->text(0);
        for (int child = item->childCount() - 1; child >= 0; --child) {
            pending.push_back(item->child(child));
        }
    }
    return texts;
}

void SelectRow(TFormMain& form, const char* gridName, const char* field, const char* code) {
    TDataGrid* grid = form.Grid(gridName);
    const int row = RowOf(*grid->GridModel(), field, QString::fromUtf8(code));
    QVERIFY2(row >= 0, code);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QCOMPARE(grid->GridModel()->DataSet()->FieldByName(field).AsString(), std::string(code));
}

QString ScreenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    return folder;
}

void ShowWindow(TFormMain& form) {
    form.resize(1400, 900);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void ShowPage(TFormMain& form, const char* page) {
    QTabWidget* top = form.PageControl("PageControl1");
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetMRPCalculation"));
    QTabWidget* calculation = form.PageControl("PageControlSingleMRP");
    QTabWidget* multiple = form.PageControl("PageControlMultipleMRP");
    QWidget* single = calculation->findChild<QWidget*>("TabSheetSingleProduct");
    if (QString(page) == "TabSheetSingleProduct") {
        calculation->setCurrentWidget(single);
    } else {
        calculation->setCurrentIndex(1);
        multiple->setCurrentWidget(multiple->findChild<QWidget*>(page));
    }
    QCoreApplication::processEvents();
}

}  // namespace

void TExplainWindowTest::WhyButtonShowsTheChainOfTheCurrentRow() {
    TSampleProgram sample;
    TFormMain& form = sample.Form();
    ShowWindow(form);
    CalculateEverything(sample);
    ShowPage(form, "TabSheetPurchaseList");
    QPushButton* why = form.Button("ButtonWhyPurchaseList");
    QVERIFY(why != nullptr && why->isEnabled());
    QCOMPARE(why->text(), QStringLiteral("Why?"));
    // Not the first row: the chain is the current row's.
    SelectRow(form, "DBGridPurchaseList", "Component", "SPOKE-292");
    const int rows = form.Grid("DBGridPurchaseList")->model()->rowCount();
    QTest::mouseClick(why, Qt::LeftButton);

    TFormShortageChain& window = ShortageChainWindow(form);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Why this quantity? - SPOKE-292"));
    const QStringList texts = TreeTexts(*window.Tree());
    const std::vector<TChainNode> nodes =
        ShortageChainNodes(ExplainShortage(sample.Module(), "SPOKE-292"));
    QCOMPARE(texts.size(), static_cast<qsizetype>(nodes.size()));
    QVERIFY(texts.front().startsWith("SPOKE-292 ("));
    // The sample plant: 1040 spokes required against 900, and the discrete
    // rule of 100 raises the 140 missing to 200.
    QVERIFY(texts.contains(
        "shortage of SPOKE-292: required 1040 pcs, stock 900 pcs, shortage total 140 pcs"));
    QVERIFY(texts.contains(
        "lot 1: 200 pcs for the remaining 140 pcs, raised by 60 pcs to a whole multiple of 100"));
    // The quantities also stand in their own columns.
    QTreeWidgetItem* shortage = window.Tree()->topLevelItem(0)->child(0);
    QCOMPARE(shortage->text(4), QStringLiteral("140"));
    QCOMPARE(shortage->text(5), QStringLiteral("pcs"));
    QVERIFY(window.Tree()->topLevelItem(0)->child(0)->child(0)->isExpanded() ||
            window.Tree()->topLevelItem(0)->child(0)->child(0)->childCount() == 0);
    // The grid is as it was.
    QCOMPARE(form.Grid("DBGridPurchaseList")->model()->rowCount(), rows);
    QCOMPARE(form.Grid("DBGridPurchaseList")
                 ->GridModel()
                 ->DataSet()
                 ->FieldByName("Component")
                 .AsString(),
             std::string("SPOKE-292"));
    window.resize(1300, 640);
    QCoreApplication::processEvents();
    QVERIFY(window.grab().save(ScreenshotFolder() + "/Explain-SPOKE-292.png"));

    SelectRow(form, "DBGridPurchaseList", "Component", "PAINT-BLUE");
    QVERIFY(form.RunCommand("ButtonWhyPurchaseListClick"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Why this quantity? - PAINT-BLUE"));
    QVERIFY(TreeTexts(*window.Tree())
                .contains("lot 1: 5 kg for the remaining 2.25 kg, raised by 2.75 kg to the "
                          "minimum lot"));
    QVERIFY(window.grab().save(ScreenshotFolder() + "/Explain-PAINT-BLUE.png"));
    window.hide();
    QVERIFY(sample.Dialogs.Messages().empty());
}

void TExplainWindowTest::RightClickExplainsTheRowUnderTheMouse() {
    TSampleProgram sample;
    TFormMain& form = sample.Form();
    ShowWindow(form);
    CalculateEverything(sample);
    ShowPage(form, "TabSheetMRPResultsByComponents");
    TDataGrid* grid = form.Grid("DBGridMultipleMRPComponentsSummary");
    QCOMPARE(grid->contextMenuPolicy(), Qt::CustomContextMenu);
    const int row = RowOf(*grid->GridModel(), "Component", "FRAME-CITY");
    QVERIFY(row > 0);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const QPoint point = grid->visualRect(grid->model()->index(row, 1)).center();
    // The menu runs its own loop: pick its entry once it is open.
    bool picked = false;
    QTimer::singleShot(0, [&picked]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || menu->actions().size() != 1) return;
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Why this quantity?"));
        menu->actions().front()->trigger();
        menu->close();
        picked = true;
    });
    emit grid->customContextMenuRequested(point);
    QVERIFY(picked);
    QCOMPARE(grid->GridModel()->DataSet()->FieldByName("Component").AsString(),
             std::string("FRAME-CITY"));
    TFormShortageChain& window = ShortageChainWindow(form);
    QVERIFY(window.isVisible());
    const QStringList texts = TreeTexts(*window.Tree());
    // A sub-assembly is made, not bought: its orders instead of purchase
    // steps (13 short of the 16 the city bikes need, 15 planned by the lot
    // rule of frames).
    QVERIFY(
        texts.contains("FRAME-CITY is a product: it is made, not bought; its orders plan 15 "
                       "pcs for its shortage of 13 pcs, 2 pcs more"));
    QVERIFY(!texts.join('\n').contains("purchase quantity"));
    window.resize(1300, 420);
    QCoreApplication::processEvents();
    QVERIFY(window.grab().save(ScreenshotFolder() + "/Explain-FRAME-CITY.png"));
    window.hide();
}

void TExplainWindowTest::NoRowToExplainSaysSo() {
    TSampleProgram sample(false);
    QVERIFY(sample.Form().RunCommand("ButtonWhyPurchaseListClick"));
    QCOMPARE(sample.Dialogs.Messages(),
             std::vector<std::string>{"There is no component in the current row to explain."});
}

void TExplainWindowTest::SingleProductPageShowsTheMultiLevelQuantity() {
    TSampleProgram sample;
    TFormMain& form = sample.Form();
    ShowWindow(form);
    ShowPage(form, "TabSheetSingleProduct");
    auto* label = form.findChild<QLabel*>("LabelMultiLevelBuildable");
    QVERIFY(label != nullptr);
    // The start-up calculated the first product, BIKE-CITY: no BELL in stock.
    const QString note =
        "\n(The \"Quantity That Can Be Produced\" above counts only the stock of the direct "
        "components; this one also builds missing sub-assemblies from their own components.)";
    QTRY_COMPARE(label->text(),
                 "Buildable now over all levels (multi-level): 0 pcs of BIKE-CITY; "
                 "limited by BELL needs 1 pcs for 1 pcs, stock 0 pcs." +
                     note);
    // Another product becomes current and is calculated: FRAME-CITY needs
    // 3.2 m of steel tubing per frame against 18 + 12 m, so 9 frames.
    SelectRow(form, "DBGridSingleMRPProducts", "Product", "FRAME-CITY");
    QTRY_COMPARE(label->text(),
                 "Buildable now over all levels (multi-level): 9 pcs of FRAME-CITY; limited by "
                 "TUBING-STEEL needs 32 m for 10 pcs, stock 30 m." +
                     note);
    // More tubing on stock: the tables are read again, and at 11 frames the
    // paint (0.45 kg each against 4.5 kg) runs short too.
    TNimbQueryDataSet& stocks = sample.Module().Stocks;
    stocks.Append();
    stocks.FieldByName("Material").SetAsString("TUBING-STEEL");
    stocks.FieldByName("Stock").SetAsFloat(3);
    stocks.FieldByName("StockUnits").SetAsString("m");
    stocks.Post();
    QVERIFY(form.RunCommand("ButtonCalculateSingleProductMRPClick"));
    QTRY_COMPARE(label->text(),
                 "Buildable now over all levels (multi-level): 10 pcs of FRAME-CITY; limited by "
                 "PAINT-BLUE needs 4.95 kg for 11 pcs, stock 4.5 kg; TUBING-STEEL needs 35.2 m "
                 "for 11 pcs, stock 33 m." +
                     note);
    // The one-level figure of the footer is still its own.
    TDataGridModel& footer = sample.Model("DBGridSingleMRPFooter");
    QCOMPARE(footer.rowCount(), 1);
    QVERIFY(label->toolTip().contains("\"Quantity That Can Be Produced\""));
    QVERIFY(form.grab().save(ScreenshotFolder() + "/MRPCalculation-MultiLevelBuildable.png"));
}
