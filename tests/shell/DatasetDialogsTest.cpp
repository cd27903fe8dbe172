// The filter, find and CSV export windows on the program started on a copy
// of the sample plant: the buttons of every grid, the modal opening through
// a grid's button, the field lists kept per dataset, Find and Find Next,
// Append Field at the caret, Apply and Remove Filter with the bill of
// materials still following its product, the export of Boms with the
// defaults, the saved filters and the layout files.

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <functional>

#include "SampleProgram.h"
#include "ShellTests.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "shell/DBMemo.h"
#include "shell/DBNavigator.h"
#include "shell/FormExportToCSV.h"
#include "shell/FormFilters.h"
#include "shell/FormFind.h"

namespace {

// Presses a grid's button that opens a dialog modally; while the dialog is
// shown, runs actions on it and then closes it (also when a check inside
// failed), so the test never waits on the modal loop.
void WhileShownAfter(QPushButton* button, TDatasetDialog& dialog,
                     const std::function<void()>& actions) {
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&]() {
        ran = true;
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isModal());
        actions();
    });
    QTimer::singleShot(0, &dialog, [&]() { dialog.reject(); });
    QVERIFY(button != nullptr && button->isEnabled());
    button->click();
    QVERIFY(ran);
    QVERIFY(!dialog.isVisible());
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int item = 0; item < combo->count(); ++item) items << combo->itemText(item);
    return items;
}

// A field of every visible record of the dataset (a grid need not show it).
QStringList Visible(const TDataSet& dataSet, const char* field) {
    QStringList values;
    const int index = dataSet.FieldByName(field).Index();
    for (int row = 0; row < dataSet.VisibleRecordCount(); ++row) {
        values << QString::fromStdString(dataSet.ReadVisibleField(row, index).ToString());
    }
    return values;
}

std::string Current(TDataSet& dataSet, const char* field) {
    return dataSet.FieldByName(field).AsString();
}

void SetCaret(TDBMemo* memo, int line, int column) {
    QTextCursor cursor(memo->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    memo->setTextCursor(cursor);
}

// A window whose preparation fails, for the message of a failed opening.
class TFailingDialog : public TDatasetDialog {
  public:
    TFailingDialog() : TDatasetDialog("FormFailing", "Failing", nullptr) {}

  protected:
    void TakeDataSet(TDataSet&) override { throw EMervaneError("no fields to show"); }
};

}  // namespace

void TDatasetDialogsTest::ButtonsAndHintsOnEveryGrid() {
    TFormMain form;
    // The grids of the dataset command table with the word of their handlers.
    struct TExpected {
        const char* Grid;
        const char* Word;
        const char* Suffix;
        bool Export;
    };
    const std::vector<TExpected> expected = {
        {"DBGridProducts", "Products", "", true},
        {"DBGridBoms", "Boms", "", true},
        {"DBGridStocks", "Stocks", "", true},
        {"DBGridOrders", "Orders", "", true},
        {"DBGridQuantityConstraints", "QuantityConstraints", "", true},
        {"DBGridSingleMRPProducts", "SingleMRPProducts", "", true},
        {"DBGridSingleMRPComponents", "SingleMRPComponents", "", true},
        {"DBGridProducts1", "Products", "1", false},
        {"DBGridOrders1", "Orders", "1", false},
        {"DBGridMultipleMRPProducts", "MultipleMRPProducts", "", true},
        {"DBGridMultipleMRPProducts1", "MultipleMRPProducts", "1", true},
        {"DBGridMultipleMRPComponents1", "MultipleMRPComponents", "", true},
        {"DBGridMultipleMRPComponentsSummary", "MultipleMRPFooter", "", true},
        {"DBGridMultipleMRPProductsSummary", "MultipleMRPProductsSummary", "", true},
        {"DBGridPurchaseList", "PurchaseList", "", true},
        {"DBGridUniqueComponents", "UniqueComponents", "", true},
        {"DBGridUniqueComponentsProducts", "ComponentsProducts", "", true},
    };
    const char* const hints[][2] = {{"Filter", "Filter records with some criteria"},
                                    {"Find", "Find a record"},
                                    {"Export", "Export the dataset into a .csv table"}};
    const std::vector<std::string> handlers = form.CommandHandlers();
    int buttons = 0;
    for (const TExpected& grid : expected) {
        for (const auto& [kind, hint] : hints) {
            const std::string name = std::string("Button") + kind + grid.Word + grid.Suffix;
            QPushButton* button = form.Button(name);
            const bool wanted = std::string(kind) != "Export" || grid.Export;
            QVERIFY2((button != nullptr) == wanted, name.c_str());
            if (button == nullptr) continue;
            ++buttons;
            QCOMPARE(button->text(), QString(kind));
            QCOMPARE(button->toolTip(), QString(hint));
            // The button sits on its grid's panel.
            QVERIFY2(button->parentWidget() == form.Grid(grid.Grid)->parentWidget(), name.c_str());
            const std::string handler = std::string("Button") + kind + grid.Word + "Click";
            QVERIFY2(std::find(handlers.begin(), handlers.end(), handler) != handlers.end(),
                     handler.c_str());
        }
    }
    QCOMPARE(buttons, 17 + 17 + 15);
    int shown = 0;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        const QString text = button->text();
        if (text == "Filter" || text == "Find" || text == "Export") ++shown;
    }
    QCOMPARE(shown, buttons);
    // The materials usage detail: its own word here, the table's for the rest.
    QVERIFY(form.Button("ButtonClearUniqueComponentsProducts") != nullptr);
    QVERIFY(form.Button("ButtonFilterUniqueComponentsProducts") == nullptr);
}

void TDatasetDialogsTest::FindByPrefixAndFindNextExactly() {
    TSampleProgram sample;
    TFormFind& find = sample.Program->FormFind();
    TDataSet& products = sample.Module().Products;
    QCOMPARE(find.windowTitle(), QString("Custom Search"));
    QCOMPARE(Current(products, "Product"), std::string("BIKE-CITY"));

    WhileShownAfter(sample.Form().Button("ButtonFindProducts"), find, [&]() {
        QCOMPARE(find.DataSet(), &products);
        QCOMPARE(Items(find.ComboBoxFindFields()),
                 QStringList({"ProductsId", "Product", "ProductDescription", "ProductBaseQuantity",
                              "ProductUnits", "Comment"}));
        QCOMPARE(find.ComboBoxFindFields()->currentText(), QString("ProductsId"));
        find.ComboBoxFindFields()->setCurrentIndex(1);
        // The first two letters in lower case: the first FRAME-* product.
        find.EditFindValue()->setText("fr");
        find.ButtonFind()->click();
        QVERIFY(sample.Dialogs.Messages().empty());
        QCOMPARE(Current(products, "Product"), std::string("FRAME-CITY"));
        // Find Next compares whole values: "fr" is no product code.
        find.ButtonFindNext()->click();
        QCOMPARE(sample.Dialogs.Messages(), std::vector<std::string>({"Not found."}));
        QCOMPARE(Current(products, "Product"), std::string("FRAME-CITY"));
    });
    // The grid follows the dataset once the search is over.
    TDataGridModel& grid = sample.Model("DBGridProducts");
    QCOMPARE(grid.CurrentRow(), RowOf(grid, "Product", "FRAME-CITY"));

    // Reopened on the same dataset: the chosen field and the text stay.
    sample.Dialogs.Clear();
    WhileShownAfter(sample.Form().Button("ButtonFindProducts1"), find, [&]() {
        QCOMPARE(find.ComboBoxFindFields()->currentText(), QString("Product"));
        QCOMPARE(find.EditFindValue()->text(), QString("fr"));
        find.EditFindValue()->setText("FRAME-KIDS");
        find.ButtonFindNext()->click();  // exact, from the record after the current one
        QCOMPARE(Current(products, "Product"), std::string("FRAME-KIDS"));
        find.EditFindValue()->setText("zz");
        find.ButtonFind()->click();
        QCOMPARE(Current(products, "Product"), std::string("FRAME-KIDS"));
        // Find Next in the field's type: 1 is every base quantity, but
        // FRAME-KIDS is the last product; "one" is no number, so every
        // record is skipped.
        find.ComboBoxFindFields()->setCurrentIndex(3);
        find.EditFindValue()->setText("1");
        find.ButtonFindNext()->click();
        products.First();
        find.ButtonFindNext()->click();
        QCOMPARE(Current(products, "Product"), std::string("BIKE-MTB"));
        find.EditFindValue()->setText("one");
        find.ButtonFindNext()->click();
        QCOMPARE(Current(products, "Product"), std::string("BIKE-MTB"));
    });
    QCOMPARE(sample.Dialogs.Messages(),
             std::vector<std::string>({"Not found.", "Not found.", "Not found."}));

    // Another dataset: its own fields, the first one selected.
    find.Prepare(sample.Module().Boms);
    QCOMPARE(Items(find.ComboBoxFindFields()).mid(0, 3),
             QStringList({"Product", "BomsId", "Component"}));
    QCOMPARE(find.ComboBoxFindFields()->currentIndex(), 0);
}

void TDatasetDialogsTest::FilterExpressionsAndAppendAtTheCaret() {
    TSampleProgram sample;
    TFormFilters& filters = sample.Program->FormFilters();
    QCOMPARE(filters.windowTitle(), QString("Custom Filter"));
    filters.Prepare(sample.Module().Products);
    QCOMPARE(
        Items(filters.ComboBoxFilterExpressions()),
        QStringList({"=",           "<>",       "<",         ">",    "<=",    ">=",    "IS NULL",
                     "IS NOT NULL", "AND",      "OR",        "NOT",  "+",     "-",     "*",
                     "/",           "LIKE",     "IN",        "*",    "Upper", "Lower", "SubString",
                     "Trim",        "TrimLeft", "TrimRight", "Year", "Month", "Day",   "Hour",
                     "Minute",      "Second",   "GetDate",   "Date", "Time"}));
    QCOMPARE(filters.ComboBoxFilterExpressions()->count(), 33);
    QCOMPARE(filters.ComboBoxFilterExpressions()->currentText(), QString("="));
    QCOMPARE(filters.ComboBoxFilterFields()->currentText(), QString("ProductsId"));

    TDBMemo* memo = filters.DBMemoFilter();
    memo->setPlainText("abcdef\nsecond");
    SetCaret(memo, 0, 3);
    filters.ComboBoxFilterFields()->setCurrentIndex(1);
    filters.Button("ButtonAppendField")->click();
    QCOMPARE(memo->toPlainText(), QString("abc Product def\nsecond"));
    SetCaret(memo, 1, 0);
    filters.ComboBoxFilterExpressions()->setCurrentIndex(5);
    filters.Button("ButtonAppendExpression")->click();
    QCOMPARE(memo->toPlainText(), QString("abc Product def\n >= second"));
    // The caret stays after what was inserted: a second entry follows it.
    filters.ComboBoxFilterExpressions()->setCurrentIndex(2);
    filters.Button("ButtonAppendExpression")->click();
    QCOMPARE(memo->toPlainText(), QString("abc Product def\n >=  < second"));
}

void TDatasetDialogsTest::RemoveFilterKeepsTheBillFollowingItsProduct() {
    TSampleProgram sample;
    TFormFilters& filters = sample.Program->FormFilters();
    TDataSet& products = sample.Module().Products;
    TDataGridModel& productsGrid = sample.Model("DBGridProducts");
    TDataGridModel& bomsGrid = sample.Model("DBGridBoms");
    const TDataSet& boms = sample.Module().Boms;
    QCOMPARE(productsGrid.rowCount(), 9);

    // A filter on the products: the bill follows the filtered products.
    WhileShownAfter(sample.Form().Button("ButtonFilterProducts"), filters, [&]() {
        filters.DBMemoFilter()->setPlainText("Product = 'BIKE-MTB' OR\nProduct = 'FRAME-CITY'");
        filters.Button("ButtonApplyFilter")->click();
    });
    QVERIFY(sample.Dialogs.Messages().empty());
    QCOMPARE(Texts(productsGrid, "Product"), QStringList({"BIKE-MTB", "FRAME-CITY"}));
    productsGrid.MoveToRow(1);
    QCOMPARE(Texts(bomsGrid, "Component"),
             QStringList({"TUBING-STEEL", "DROPOUT-STEEL", "BB-SHELL", "HEAD-TUBE", "BRAZE-ROD",
                          "PAINT-BLUE", "DECAL-SET"}));

    // A filter on the bill of materials combines with its master/detail
    // filtration.
    WhileShownAfter(sample.Form().Button("ButtonFilterBoms"), filters, [&]() {
        QCOMPARE(filters.ComboBoxFilterFields()->itemText(0), QString("Product"));
        filters.DBMemoFilter()->setPlainText("ComponentUnits = 'kg'");
        filters.Button("ButtonApplyFilter")->click();
    });
    QCOMPARE(Texts(bomsGrid, "Component"), QStringList({"BRAZE-ROD", "PAINT-BLUE"}));
    WhileShownAfter(sample.Form().Button("ButtonFilterBoms"), filters,
                    [&]() { filters.Button("ButtonRemoveFilter")->click(); });
    QCOMPARE(bomsGrid.rowCount(), 7);
    QCOMPARE(Visible(boms, "Product"), QStringList(7, "FRAME-CITY"));

    WhileShownAfter(sample.Form().Button("ButtonFilterProducts"), filters,
                    [&]() { filters.Button("ButtonRemoveFilter")->click(); });
    QCOMPARE(productsGrid.rowCount(), 9);
    QVERIFY(sample.Dialogs.Messages().empty());
    // The bill still follows the current product.
    productsGrid.MoveToRow(RowOf(productsGrid, "Product", "FRAME-MTB"));
    QCOMPARE(Current(products, "Product"), std::string("FRAME-MTB"));
    QCOMPARE(bomsGrid.rowCount(), 6);
    QCOMPARE(Visible(boms, "Product"), QStringList(6, "FRAME-MTB"));
    productsGrid.MoveToRow(RowOf(productsGrid, "Product", "BIKE-CITY"));
    QCOMPARE(bomsGrid.rowCount(), 22);
    QCOMPARE(Visible(boms, "Product"), QStringList(22, "BIKE-CITY"));

    // An expression that does not parse is reported; the filter stays off.
    sample.Dialogs.Clear();
    filters.Prepare(products);
    filters.DBMemoFilter()->setPlainText("Product = ");
    filters.Button("ButtonApplyFilter")->click();
    QCOMPARE(sample.Dialogs.Messages().size(), size_t(1));
    QCOMPARE(productsGrid.rowCount(), 9);
}

void TDatasetDialogsTest::SavedFiltersSortAndStore() {
    TSampleProgram sample;
    TFormFilters& filters = sample.Program->FormFilters();
    TDataGridModel& saved = *filters.DBGridFilters()->GridModel();
    QCOMPARE(saved.rowCount(), 0);
    QStringList titles;
    for (int column = 0; column < saved.columnCount(); ++column) {
        titles << saved.headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, QStringList({"Id", "FilterName", "Comment"}));

    // Typing the expression into the empty list starts a record; naming it
    // and posting stores it, its line break turned into a blank.
    filters.Prepare(sample.Module().Products);
    filters.DBMemoFilter()->setPlainText("Product = 'B'\nOR Product = 'A'");
    QCOMPARE(saved.PendingRow(), 0);
    QVERIFY(saved.setData(saved.index(0, 1), "Zeta"));
    filters.DBNavigatorFilters()->Press(nbPost);
    filters.DBNavigatorFilters()->Press(nbInsert);
    filters.DBMemoFilter()->setPlainText("Product <> ''");
    QVERIFY(saved.setData(saved.index(saved.PendingRow(), 1), "Alpha"));
    filters.DBNavigatorFilters()->Press(nbPost);
    QCOMPARE(saved.rowCount(), 2);
    QVERIFY(sample.Table("Filters").find("\"Zeta\";\"Product = 'B' OR Product = 'A'\"") !=
            std::string::npos);
    // The box shows the current saved filter.
    filters.DBGridFilters()->GridModel()->MoveToRow(RowOf(saved, "FilterName", "Zeta"));
    QCOMPARE(filters.DBMemoFilter()->toPlainText(), QString("Product = 'B' OR Product = 'A'"));

    // A title click sorts by that column.
    QStringList names = Texts(saved, "FilterName");
    QCOMPARE(names, QStringList({"Zeta", "Alpha"}));
    QVERIFY(saved.Sortable());
    QVERIFY(saved.SortByColumn(1));
    QCOMPARE(Texts(saved, "FilterName"), QStringList({"Alpha", "Zeta"}));
}

void TDatasetDialogsTest::ExportBomsWithTheDefaults() {
    const TNumberFormatScope numbers('.');
    TSampleProgram sample;
    TFormExportToCSV& exporter = sample.Program->FormExportToCSV();
    QCOMPARE(exporter.windowTitle(), QString("Export Dataset To CSV (Comma Separated Values)"));
    const std::string folder = sample.Folder.filePath("Exports").toStdString();
    exporter.SetExportsFolder(folder);
    sample.Module().Products.Locate("Product", TVariant("FRAME-CITY"));

    WhileShownAfter(sample.Form().Button("ButtonExportBoms"), exporter, [&]() {
        QCOMPARE(exporter.FileNameEdit1()->text(), QString("Boms_Exported.csv"));
        QCOMPARE(Items(exporter.ComboBoxDecimalSeparator()), QStringList({",", "."}));
        QCOMPARE(Items(exporter.ComboBoxFieldDelimiter()), QStringList({";", ","}));
        QCOMPARE(exporter.ComboBoxDecimalSeparator()->currentText(), QString(","));
        QCOMPARE(exporter.ComboBoxFieldDelimiter()->currentText(), QString(";"));
        exporter.ButtonSaveFile()->click();
    });
    const std::string file = folder + "/Boms_Exported.csv";
    QCOMPARE(sample.Dialogs.Messages(),
             std::vector<std::string>({"Dataset is successfully exported to the file: " + file}));
    // The current product's bill, as the grid shows it.
    QCOMPARE(
        ReadWholeFile(file),
        std::string(
            "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;"
            "ComponentUnits;Comment\r\n"
            "\"FRAME-CITY\";80;\"TUBING-STEEL\";\"Steel tubing 28.6x1.2 mm\";3,2;\"m\";\"\"\r\n"
            "\"FRAME-CITY\";81;\"DROPOUT-STEEL\";\"Dropout pair steel\";1;\"pcs\";\"\"\r\n"
            "\"FRAME-CITY\";82;\"BB-SHELL\";\"Bottom bracket shell BSA 68 mm\";1;\"pcs\";\"\"\r\n"
            "\"FRAME-CITY\";83;\"HEAD-TUBE\";\"Head tube 1-1/8 inch\";1;\"pcs\";\"\"\r\n"
            "\"FRAME-CITY\";84;\"BRAZE-ROD\";\"Brazing rod brass 2 mm\";0,06;\"kg\";\"\"\r\n"
            "\"FRAME-CITY\";85;\"PAINT-BLUE\";\"Powder coat RAL 5010 blue\";0,45;\"kg\";\"\"\r\n"
            "\"FRAME-CITY\";86;\"DECAL-SET\";\"Decal set workshop logo\";1;\"pcs\";\"\"\r\n"));
    QCOMPARE(Current(sample.Module().Products, "Product"), std::string("FRAME-CITY"));

    // The choices stay between openings, the file name is set every time;
    // an entry that is not offered keeps the writer's setting.
    sample.Dialogs.Clear();
    WhileShownAfter(sample.Form().Button("ButtonExportProducts"), exporter, [&]() {
        QCOMPARE(exporter.FileNameEdit1()->text(), QString("Products_Exported.csv"));
        exporter.ComboBoxDecimalSeparator()->setCurrentIndex(1);
        exporter.ComboBoxFieldDelimiter()->setEditText("|");
        exporter.ButtonSaveFile()->click();
    });
    QVERIFY(ReadWholeFile(folder + "/Products_Exported.csv")
                .starts_with("ProductsId;Product;ProductDescription;"));
    WhileShownAfter(sample.Form().Button("ButtonExportProducts"), exporter, [&]() {
        QCOMPARE(exporter.ComboBoxDecimalSeparator()->currentText(), QString("."));
        // A failed export leaves the earlier file and shows only its failure.
        exporter.FileNameEdit1()->setText(QString::fromStdString(folder + "/missing/Products.csv"));
        sample.Dialogs.Clear();
        exporter.ButtonSaveFile()->click();
        QCOMPARE(sample.Dialogs.Messages().size(), size_t(1));
        QVERIFY(sample.Dialogs.Messages()[0].starts_with(" I could not export the dataset. "));
    });
}

void TDatasetDialogsTest::LayoutFilesAndFailedOpening() {
    TSampleProgram sample;
    const QString folder = QFileInfo(QString::fromStdString(sample.LayoutPath())).path();
    TFormFind& find = sample.Program->FormFind();
    TFormFilters& filters = sample.Program->FormFilters();
    find.resize(510, 170);
    WhileShownAfter(sample.Form().Button("ButtonFindStocks"), find, []() {});
    filters.resize(700, 640);
    WhileShownAfter(sample.Form().Button("ButtonFilterStocks"), filters, [&]() {
        filters.findChild<QSplitter*>("PairSplitter4")->setSizes({450, 220});
    });
    const std::string findLayout = ReadWholeFile((folder + "/FindForm.xml").toStdString());
    QVERIFY(findLayout.find("Name=\"Height\" Value=\"170\"") != std::string::npos);
    QVERIFY(findLayout.find("Name=\"Width\" Value=\"510\"") != std::string::npos);
    const std::string filterLayout = ReadWholeFile((folder + "/FilterForm.xml").toStdString());
    for (const char* property :
         {"Name=\"DBGridFilters.Columns\" Value=\"FiltersId:", "Name=\"PairSplitter1.Position\"",
          "Name=\"PairSplitter3.Position\"", "Name=\"PairSplitter4.Position\" Value=\"450,220\"",
          "Name=\"Width\" Value=\"700\"", "Name=\"Height\" Value=\"640\""}) {
        QVERIFY2(filterLayout.find(property) != std::string::npos, property);
    }
    // A window created later takes the kept size.
    TFormFind again;
    again.SetLayoutPath((folder + "/FindForm.xml").toStdString());
    QCOMPARE(again.size(), QSize(510, 170));

    sample.Dialogs.Clear();
    TFailingDialog failing;
    failing.Open(sample.Module().Stocks);
    QCOMPARE(sample.Dialogs.Messages(),
             std::vector<std::string>(
                 {"Error while trying to open the form \"FormFailing\". no fields to show"}));
}
