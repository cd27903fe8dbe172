// The "Data Import From External Sources" page: its grids and controls, the
// one "Use Indexes" box of its five grids, and a planner's whole round on
// the sample plant: a new variant typed into its grid, a file added, tables
// and fields assigned with the "=" buttons, the import and its log. A
// picture of the page after the import goes to "screenshots" beside the
// test program.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include "SampleProgram.h"
#include "ShellTests.h"
#include "planning/PlanningSchema.h"
#include "shell/DBNavigator.h"

namespace {

QStringList Titles(const TDataGrid* grid) {
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (!grid->isColumnHidden(column)) {
            titles << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
    }
    return titles;
}

// Makes the grid's row whose field shows the text current, as a click would.
void SelectRow(TFormMain& form, const char* grid, const char* field, const QString& text) {
    // Finds the row by the field's shown text and makes that cell current, so the bound dataset
    // moves to the record the same way a user's click would move it. If no row matches, QVERIFY2
    // records the failure with the grid name and the text, and then it returns from this helper
    // only.
    TDataGridModel& model = *form.Grid(grid)->GridModel();
    const int row = RowOf(model, field, text);
    QVERIFY2(row >= 0, qPrintable(QString("%1: %2").arg(grid, text)));
    form.Grid(grid)->setCurrentIndex(Cell(model, row, field));
}

// The button must exist and be enabled. click() emits its signal synchronously, so the handler's
// effects can be checked on the next line.
void Press(TFormMain& form, const char* button) {
    QPushButton* pushButton = form.Button(button);
    QVERIFY2(pushButton != nullptr && pushButton->isEnabled(), button);
    pushButton->click();
}

}  // namespace

// Builds a bare form with no sample data and checks the import page's layout. The five grids,
// their visible titles, their navigators and their Clear/Save/Load buttons must all sit on the
// TabSheetDataImport page.
void TImportPageTest::PageShowsItsGridsAndControls() {
    TFormMain form;
    QWidget* page = form.findChild<QWidget*>("TabSheetDataImport");
    QVERIFY(page != nullptr);
    const std::vector<std::pair<const char*, QStringList>> grids = {
        {"DBGridImportVariants", {"Id", "Import Variant Name", "Comment"}},
        {"DBGridImportToTables",
         {"Id", "Table", "To Be Imported", "Source Table", "Source Table Path", "Delimiter"}},
        {"DBGridImportFromTables", {"Id", "Source Table", "Path", "Delimiter"}},
        {"DBGridImportToFields", {"Id", "Field", "Source Field"}},
        {"DBGridImportFromFields", {"Id", "Source Field"}}};
    // Titles compares visible columns in model order, so hiding or adding a column in a grid
    // changes the expected list here.
    for (const auto& [name, titles] : grids) {
        TDataGrid* grid = form.Grid(name);
        QVERIFY2(grid != nullptr && page->isAncestorOf(grid), name);
        QCOMPARE(Titles(grid), titles);
        QVERIFY(form.Navigator(name) != nullptr);
        // Drops the six-letter "DBGrid" prefix. For example, "DBGridImportToFields" becomes
        // "ImportToFields", which gives button names such as "ButtonSaveImportToFields".
        const std::string word = std::string(name).substr(6);
        for (const char* kind : {"Clear", "Save", "Load"}) {
            QVERIFY(form.Button(std::string("Button") + kind + word) != nullptr);
        }
    }
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxImportToTables")->title(),
             QString("Destination tables"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxImportFromTables")->title(),
             QString("Source CSV (Comma Separated Values) tables"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxImportToFields")->title(),
             QString("Destination fields"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxImportFromFields")->title(),
             QString("Source fields"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxDataImportLog")->title(),
             QString("Data import log record"));
    // The data import log memo must lie inside the page as well.
    QVERIFY(page->isAncestorOf(form.Memo(TLogKind::DataImport)));

    // One box for the five grids, with the import page's own hint.
    QCOMPARE(form.findChildren<QCheckBox*>("CheckBoxUseIndexesImportVariants").size(), 1);
    QVERIFY(form.CheckBox("CheckBoxUseIndexesImportVariants")
                ->toolTip()
                .startsWith("If checked, the datasets involved in defining import scheme"));

    QComboBox* delimiter = form.ComboBox("ComboBoxDelimiter");
    QStringList items;
    for (int item = 0; item < delimiter->count(); ++item) items << delimiter->itemText(item);
    // The delimiters are listed in this exact order, the third being a tab. A fresh form starts
    // with ";" selected.
    QCOMPARE(items, QStringList({";", ",", "\t", "@", "#"}));
    QCOMPARE(delimiter->currentText(), QString(";"));
    QVERIFY(page->isAncestorOf(form.LineEdit("FileNameEditImportSourceFile")));

    QCOMPARE(form.Button("ButtonImportData")->text(), QString("Import data"));
    QCOMPARE(form.Button("ButtonImportData1")->text(), QString("Import data"));
    QCOMPARE(form.Button("ButtonAddFileToImportFromTables")->text(), QString("Add file to list"));
    QCOMPARE(form.Button("ButtonReloadSourceFields")->text(), QString("Reload source fields"));
    // Builds names such as "ButtonAssignImportFromTables" and
    // "ButtonBreakAllAssignmentsImportFromFields" for the =, <> and <<>> buttons of both source
    // grids.
    for (const char* word : {"Tables", "Fields"}) {
        const std::string suffix = std::string("ImportFrom") + word;
        QCOMPARE(form.Button("ButtonAssign" + suffix)->text(), QString("="));
        QCOMPARE(form.Button("ButtonBreakAssignment" + suffix)->text(), QString("<>"));
        QCOMPARE(form.Button("ButtonBreakAllAssignments" + suffix)->text(), QString("<<>>"));
    }
    // The five splitters 10 to 14 must all lie inside the import page, not just somewhere on the
    // form.
    for (const char* splitter : {"PairSplitter10", "PairSplitter11", "PairSplitter12",
                                 "PairSplitter13", "PairSplitter14"}) {
        QVERIFY2(form.Splitter(splitter) != nullptr && page->isAncestorOf(form.Splitter(splitter)),
                 splitter);
    }
}

// A single check box drives all five import datasets. When it is unchecked, each dataset uses the
// DEFAULT_ORDER index. When it is checked, each dataset takes the index field names its schema
// entry gives under the dataset's own name.
void TImportPageTest::UseIndexesBoxSwitchesAllFiveGrids() {
    TSampleProgram sample;
    TFormMain& form = sample.Form();
    const std::vector<TNimbQueryDataSet*> datasets = {
        &sample.Module().ImportVariants, &sample.Module().ImportToTables,
        &sample.Module().ImportToFields, &sample.Module().ImportFromTables,
        &sample.Module().ImportFromFields};
    QCheckBox* box = form.CheckBox("CheckBoxUseIndexesImportVariants");
    box->setChecked(false);
    for (TNimbQueryDataSet* dataset : datasets) {
        QCOMPARE(QString::fromStdString(dataset->IndexName()), QString("DEFAULT_ORDER"));
    }
    box->setChecked(true);
    for (TNimbQueryDataSet* dataset : datasets) {
        QCOMPARE(QString::fromStdString(dataset->IndexFieldNames()),
                 QString::fromStdString(FindDatasetSchema(dataset->Name())->IndexFieldNames));
    }
}

void TImportPageTest::AddFileAssignImportAndTheLog() {
    TSampleProgram sample;
    TFormMain& form = sample.Form();
    // Brings the data import page to the front through both tab levels, then sizes and shows the
    // window. The screenshot at the end depends on this real, exposed layout.
    QTabWidget* top = form.PageControl("PageControl1");
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetSessionAdministration"));
    QTabWidget* session = form.PageControl("PageControl3");
    session->setCurrentWidget(session->findChild<QWidget*>("TabSheetDataImport"));
    form.resize(1600, 1000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // A new variant typed into its grid gets its five destination tables.
    TDataGridModel& variants = sample.Model("DBGridImportVariants");
    // Insert opens a pending row that exists only in the grid model. The name is typed into that
    // row, and Post stores the variant. Storing it fills the destination tables grid with five
    // rows in this order.
    form.Navigator("DBGridImportVariants")->Press(nbInsert);
    QVERIFY(variants.setData(Cell(variants, variants.PendingRow(), "Name"), "Spreadsheet parts"));
    form.Navigator("DBGridImportVariants")->Press(nbPost);
    QCOMPARE(Texts(sample.Model("DBGridImportToTables"), "DestinationTable"),
             QStringList({"Products", "Boms", "Stocks", "Orders", "QuantityConstraints"}));

    // The file and its guessed delimiter.
    const QString file = sample.Folder.filePath("parts-from-sheet.csv");
    // The file is comma separated with CRLF line ends. Its quoted "Saddle, gel" holds a comma,
    // which must stay inside one field once the delimiter is guessed as "," rather than the
    // default ";".
    ReplaceFileAtomically(file.toStdString(),
                          "Part,Text,Lot,Unit\r\n"
                          "\"SADDLE-X\",\"Saddle, gel\",1,pcs\r\n"
                          "LAMP-2,Front lamp,2,pcs\r\n");
    form.LineEdit("FileNameEditImportSourceFile")->setText(file);
    // Queues a Yes for the scripted dialog that adding the file may raise.
    sample.Dialogs.Answers = {TModalResult::Yes};
    Press(form, "ButtonAddFileToImportFromTables");
    // Adding the file switches the delimiter box from ";" to the guessed ",". It also lists the
    // file as a source table and reads its header line into the four source fields.
    QCOMPARE(form.ComboBox("ComboBoxDelimiter")->currentText(), QString(","));
    QCOMPARE(Texts(sample.Model("DBGridImportFromTables"), "SourceTable"),
             QStringList({"parts-from-sheet.csv"}));
    QCOMPARE(Texts(sample.Model("DBGridImportFromFields"), "SourceField"),
             QStringList({"Part", "Text", "Lot", "Unit"}));

    // Products from the file, field by field.
    SelectRow(form, "DBGridImportToTables", "DestinationTable", "Products");
    Press(form, "ButtonAssignImportFromTables");
    for (const auto& [field, column] :
         std::vector<std::pair<QString, QString>>{{"Product", "Part"},
                                                  {"ProductDescription", "Text"},
                                                  {"ProductBaseQuantity", "Lot"},
                                                  {"ProductUnits", "Unit"}}) {
        // Each pass makes one destination field and one source column current, and then "="
        // assigns the column to the field.
        SelectRow(form, "DBGridImportToFields", "DestinationField", field);
        SelectRow(form, "DBGridImportFromFields", "SourceField", column);
        Press(form, "ButtonAssignImportFromFields");
    }
    // Products shows five destination fields. Only the four assigned ones carry a source field,
    // and the fifth stays empty.
    QCOMPARE(Texts(sample.Model("DBGridImportToFields"), "SourceField"),
             QStringList({"Part", "Text", "Lot", "Unit", ""}));
    // Browsing the destination fields moves the source fields along.
    SelectRow(form, "DBGridImportToFields", "DestinationField", "ProductDescription");
    QCOMPARE(sample.Module().ImportFromFields.FieldByName("SourceField").AsString(),
             std::string("Text"));

    // Takes a snapshot of Stocks. Only Products has a source file, so the import must leave the
    // Stocks table byte for byte the same.
    const std::string stocks = sample.Table("Stocks");
    sample.Dialogs.Clear();
    // The import shows two messages, and the single queued OK answers whichever of them asks for
    // one.
    sample.Dialogs.Answers = {TModalResult::OK};
    Press(form, "ButtonImportData1");
    QCOMPARE(sample.Dialogs.Messages(),
             (std::vector<std::string>{
                 "I am going to import data according to import matrix. Please, be patient...",
                 "Data importing finished!"}));
    const QString log = form.Memo(TLogKind::DataImport)->toPlainText();
    // Each clock time, including the elapsed time, is masked as hh:mm:ss so that the comparison
    // does not depend on when the test runs. The file path is inserted into both dataset lines.
    QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    QCOMPARE(QString(log).replace(time, "hh:mm:ss"),
             QString("Data import started at: hh:mm:ss.\n"
                     "Starting import of dataset: Products from external CSV table: %1\n"
                     "Finished import of dataset: Products from external CSV table: %1\n"
                     "Data import finished at: hh:mm:ss.\n"
                     "Time used for data import: hh:mm:ss.")
                 .arg(file));
    QCOMPARE(sample.Table("Stocks"), stocks);
    // The products grid shows the imported rows.
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetTables"));
    form.PageControl("PageControl2")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    TDataGridModel& products = sample.Model("DBGridProducts");
    // The products grid must hold exactly the two file rows, in file order, with the quoted comma
    // kept inside the description.
    QCOMPARE(Texts(products, "Product"), QStringList({"SADDLE-X", "LAMP-2"}));
    QCOMPARE(Texts(products, "ProductDescription"), QStringList({"Saddle, gel", "Front lamp"}));

    // Switches back to the import page so the picture shows it. The screenshots folder is created
    // beside the test program if it is missing.
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetSessionAdministration"));
    const QString outFolder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(outFolder);
    QCoreApplication::processEvents();
    QVERIFY(form.grab().save(outFolder + "/SessionAdministration-TabSheetDataImport.png"));
}
