// The window on the program's data module, started on a copy of the sample
// plant: typing through the record rules, master/detail, cascades, the
// generic commands, and the close step.

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "SampleProgram.h"
#include "ShellTests.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/MainWindowSwitches.h"
#include "platform/PropertyStorage.h"
#include "platform/ScriptedDialogs.h"
#include "shell/DBNavigator.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"
#include "shell/MervaneProgram.h"

namespace {

// The number of Boms records of a product, whatever the detail shows.
int BillLines(TDataModuleMervaneDatabase& module, const std::string& product) {
    // Reads the Boms file itself rather than the dataset, so the count does not depend on the
    // detail filter of the grid.
    const std::string boms = ReadWholeFile(module.Boms.TableFilePath());
    int lines = 0;
    // Matches the product quoted right after a line break and followed by a semicolon; the closing
    // quote keeps "BIKE-MTB" from matching a longer code that starts with it.
    for (size_t at = boms.find("\n\"" + product + "\";"); at != std::string::npos;
         at = boms.find("\n\"" + product + "\";", at + 1)) {
        ++lines;
    }
    return lines;
}

}  // namespace

void TProgramTest::TypingAProductRunsTheRecordRules() {
    TSampleProgram sample;
    TDataGridModel& products = sample.Model("DBGridProducts");
    TDBNavigator* navigator = sample.Form().Navigator("DBGridProducts");
    // The count before the inserts; every later check compares against it.
    const int before = sample.Module().Products.RecordCount();
    QVERIFY(before > 0);

    // A row without a product code is discarded with the rule's message.
    navigator->Press(nbInsert);
    QVERIFY(products.PendingRow() >= 0);
    QVERIFY(
        products.setData(Cell(products, products.PendingRow(), "ProductDescription"), "No code"));
    // Posting runs the record rule: without a product code the rule shows its message and the row
    // is thrown away.
    navigator->Press(nbPost);
    QCOMPARE(sample.Dialogs.Messages().size(), size_t(1));
    QVERIFY(sample.Dialogs.Messages()[0].find("Product name/code is not entered") !=
            std::string::npos);
    // Nothing reached the dataset, the pending row is gone, and the grid is back to its old row
    // count.
    QCOMPARE(sample.Module().Products.RecordCount(), before);
    QCOMPARE(products.PendingRow(), -1);
    QCOMPARE(products.rowCount(), before);

    // A product typed in full is posted and written to Products.csv at once.
    sample.Dialogs.Clear();
    navigator->Press(nbInsert);
    const int row = products.PendingRow();
    QVERIFY(products.setData(Cell(products, row, "Product"), "BIKE-CARGO"));
    QVERIFY(products.setData(Cell(products, row, "ProductDescription"), "Cargo bike"));
    // The quantity is typed as text, as a user would, and the grid converts it.
    QVERIFY(products.setData(Cell(products, row, "ProductBaseQuantity"), "1"));
    navigator->Press(nbPost);
    QVERIFY(sample.Dialogs.Messages().empty());
    QCOMPARE(sample.Module().Products.RecordCount(), before + 1);
    QVERIFY(RowOf(products, "Product", "BIKE-CARGO") >= 0);
    // The file is read straight after the post, which shows the record was saved at once.
    QVERIFY(sample.Table("Products").find("\"BIKE-CARGO\";\"Cargo bike\"") != std::string::npos);

    // A zero base quantity is kept with the rule's warning and note.
    navigator->Press(nbInsert);
    QVERIFY(products.setData(Cell(products, products.PendingRow(), "Product"), "BIKE-ZERO"));
    navigator->Press(nbPost);
    QCOMPARE(sample.Dialogs.Messages().size(), size_t(1));
    QVERIFY(sample.Dialogs.Messages()[0].find("ProductBaseQuantity is not set") !=
            std::string::npos);
    const int zero = RowOf(products, "Product", "BIKE-ZERO");
    QVERIFY(zero >= 0);
    // The rule also writes its note into the record's Comment field.
    QCOMPARE(products.data(Cell(products, zero, "Comment")).toString(),
             QString("Mervane: Invalid value for the \"ProductBaseQuantity\"!"));
}

void TProgramTest::ScrollingProductsFiltersBomsAndRenamingCascades() {
    TSampleProgram sample;
    TDataGrid* productsGrid = sample.Form().Grid("DBGridProducts");
    TDataGridModel& products = sample.Model("DBGridProducts");
    TDataGridModel& boms = sample.Model("DBGridBoms");
    // The tester watches every later change of the model and turns inconsistent signals or indexes
    // into QtTest failures.
    QAbstractItemModelTester productsTester(&products,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester bomsTester(&boms,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

    const int mtb = RowOf(products, "Product", "BIKE-MTB");
    QVERIFY(mtb >= 0);
    // Setting the grid's current index moves the dataset cursor, as the next line checks.
    productsGrid->setCurrentIndex(Cell(products, mtb, "Product"));
    QCOMPARE(sample.Module().Products.FieldByName("Product").AsString(), std::string("BIKE-MTB"));
    const int mtbLines = BillLines(sample.Module(), "BIKE-MTB");
    QVERIFY(mtbLines > 0);
    // The detail grid shows exactly the bill lines the file holds for the current master.
    QCOMPARE(boms.rowCount(), mtbLines);

    const int kids = RowOf(products, "Product", "BIKE-KIDS");
    productsGrid->setCurrentIndex(Cell(products, kids, "Product"));
    const int kidsLines = BillLines(sample.Module(), "BIKE-KIDS");
    QCOMPARE(boms.rowCount(), kidsLines);
    // Kept to check that the lines still belong to the product after the rename.
    const QStringList components = Texts(boms, "Component");

    // Renaming the product in the grid renames its bill lines on post.
    QVERIFY(products.setData(Cell(products, kids, "Product"), "BIKE-YOUTH"));
    // Leaving the row posts the edit, as the Browse state shows, and the post renames the
    // product's bill lines.
    productsGrid->setCurrentIndex(Cell(products, mtb, "Product"));
    QCOMPARE(sample.Module().Products.State(), TDataSetState::Browse);
    // The old code has no lines left in the file and the new code has all of them.
    QCOMPARE(BillLines(sample.Module(), "BIKE-KIDS"), 0);
    QCOMPARE(BillLines(sample.Module(), "BIKE-YOUTH"), kidsLines);
    productsGrid->setCurrentIndex(
        Cell(products, RowOf(products, "Product", "BIKE-YOUTH"), "Product"));
    // The same components in the same order, now under the new code.
    QCOMPARE(Texts(boms, "Component"), components);
    QVERIFY(sample.Table("Products").find("\"BIKE-YOUTH\"") != std::string::npos);
}

void TProgramTest::ClearAsksAndCancelChangesNothing() {
    TSampleProgram sample;
    // Snapshots of the file and count, so a cancelled clear can be shown to change nothing.
    const std::string stocksBefore = sample.Table("Stocks");
    const int records = sample.Module().Stocks.RecordCount();
    QVERIFY(records > 0);

    // The scripted dialogs answer the confirmation question with Cancel.
    sample.Dialogs.Answers = {TModalResult::Cancel};
    QVERIFY(sample.Form().RunCommand("ButtonClearStocksClick"));
    QCOMPARE(sample.Dialogs.Questions(),
             std::vector<std::string>(
                 {"Are you sure that you want to delete all records from the dataset Stocks?"}));
    // Dataset, file and grid all keep their records.
    QCOMPARE(sample.Module().Stocks.RecordCount(), records);
    QCOMPARE(sample.Table("Stocks"), stocksBefore);
    QCOMPARE(sample.Model("DBGridStocks").rowCount(), records);

    // This time the answer is Yes and the records go.
    sample.Dialogs.Answers = {TModalResult::Yes};
    QVERIFY(sample.Form().RunCommand("ButtonClearStocksClick"));
    QCOMPARE(sample.Module().Stocks.RecordCount(), 0);
    QCOMPARE(sample.Model("DBGridStocks").rowCount(), 0);
    // The file is only checked to be shorter than before, not empty.
    QVERIFY(sample.Table("Stocks").size() < stocksBefore.size());

    // Load reads the (now empty) table back; Save writes it.
    QVERIFY(sample.Form().RunCommand("ButtonLoadStocksClick"));
    // Loading the cleared table leaves the dataset active.
    QVERIFY(sample.Module().Stocks.Active());
    QVERIFY(sample.Form().RunCommand("ButtonSaveStocksClick"));
}

void TProgramTest::CloseSavesSessionAndLayout() {
    TSampleProgram sample;
    // A window switch changed before close, to be found in the saved layout.
    sample.Form().CheckBox("CheckBoxExplodeDependent")->setChecked(false);
    TDataGridModel& orders = sample.Model("DBGridOrders");
    // The comment is typed but not posted; the close has to post it.
    QVERIFY(orders.setData(Cell(orders, 0, "Comment"), "Rush"));
    // Closing the form writes the layout file and saves the session.
    sample.Form().close();
    QVERIFY(FileExists(sample.LayoutPath()));
    TMainWindowSwitches switches;
    TPropertyStorage layout;
    QVERIFY(layout.LoadFromFile(sample.LayoutPath()));
    // The switches are read back from the saved file, not from the window.
    switches.ReadFrom(layout);
    QVERIFY(!switches.CheckBoxExplodeDependent);
    // The pending edit was posted and the session saved on close.
    QVERIFY(sample.Table("Orders").find("\"Rush\"") != std::string::npos);
    // Resets the shared switches object to defaults so whatever this run left in it does not reach
    // later tests.
    MainWindowSwitches() = TMainWindowSwitches();
}

// Every order of the sample becomes an active production order.
void AppendAllOrdersThroughTheWindow(TFormMain& form, TScriptedDialogs& dialogs) {
    // The scripted OK answers the confirmation the append command asks.
    dialogs.Answers = {TModalResult::OK};
    QVERIFY(form.RunCommand("ButtonAppendAllOrdersToCalculationClick"));
    // Only the last message is checked; earlier ones may differ.
    QCOMPARE(dialogs.Messages().back(),
             std::string("Appending finished. Review the list of active orders."));
}

void TProgramTest::CalculateMRPFillsResultsAndCancelChangesNothing() {
    TSampleProgram sample;
    // Every sample order becomes an active production order before the calculation.
    AppendAllOrdersThroughTheWindow(sample.Form(), sample.Dialogs);
    const int orders = sample.Module().Orders.RecordCount();
    // The active-orders grid has one row for each order.
    QCOMPARE(sample.Model("DBGridMultipleMRPProducts").rowCount(), orders);
    sample.Dialogs.Clear();
    const std::string componentsBefore = sample.Table("MultipleMRPComponents");
    TFormMain& form = sample.Form();
    // Testers on two result grids check that the calculation's model resets stay consistent.
    QAbstractItemModelTester summaryTester(&sample.Model("DBGridMultipleMRPComponentsSummary"),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester purchaseTester(&sample.Model("DBGridPurchaseList"),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Cancel on the question of ButtonCalculateMRP4 stops the calculation before it starts.
    sample.Dialogs.Answers = {TModalResult::Cancel};
    form.Button("ButtonCalculateMRP4")->click();
    QCOMPARE(sample.Dialogs.Questions().size(), size_t(1));
    // The first dialog event is that question, shown as a warning box.
    QCOMPARE(sample.Dialogs.Events[0].Type, TMsgDlgType::Warning);
    // No results, an empty log and an unchanged file show that nothing ran.
    QCOMPARE(sample.Model("DBGridMultipleMRPComponentsSummary").rowCount(), 0);
    QVERIFY(form.Memo(TLogKind::MRP)->toPlainText().isEmpty());
    QCOMPARE(sample.Table("MultipleMRPComponents"), componentsBefore);

    sample.Dialogs.Clear();
    sample.Dialogs.Answers = {TModalResult::OK};
    // Starting on the first page makes the later check for the log page meaningful.
    form.PageControl("PageControlMultipleMRP")->setCurrentIndex(0);
    form.Button("ButtonCalculateMRP")->click();
    const std::vector<std::string> messages = sample.Dialogs.Messages();
    QVERIFY(!messages.empty());
    QCOMPARE(messages.back(), std::string("Finished!"));
    QVERIFY(sample.Model("DBGridMultipleMRPComponentsSummary").rowCount() > 0);
    // At least one product row per order; the detailed grid can hold more.
    QVERIFY(sample.Model("DBGridMultipleMRPProducts1").rowCount() >= orders);
    QVERIFY(sample.Model("DBGridMultipleMRPComponents1").rowCount() > 0);
    QVERIFY(!form.Memo(TLogKind::MRP)->toPlainText().isEmpty());
    // After the calculation the page control shows the log page.
    QCOMPARE(form.PageControl("PageControlMultipleMRP")->currentWidget()->objectName(),
             QString("TabSheetMRPLog"));
    // The results were written to the file.
    QVERIFY(sample.Table("MultipleMRPComponents") != componentsBefore);
}

namespace {

// The five result tables after a calculation without active orders: no row
// in the grids, each file its header line alone.
void ExpectEmptyResults(TSampleProgram& sample) {
    // All five result grids are empty.
    for (const char* grid : {"DBGridMultipleMRPProducts1", "DBGridMultipleMRPComponents1",
                             "DBGridMultipleMRPComponentsSummary",
                             "DBGridMultipleMRPProductsSummary", "DBGridPurchaseList"}) {
        QCOMPARE(sample.Model(grid).rowCount(), 0);
    }
    TDataModuleMervaneDatabase& module = sample.Module();
    // The five datasets behind those grids, checked in memory and on disk.
    for (TNimbQueryDataSet* dataset : {&module.MultipleMRPProducts, &module.MultipleMRPComponents,
                                       &module.MultipleMRPComponentsSummary,
                                       &module.MultipleMRPProductsSummary, &module.PurchaseList}) {
        QCOMPARE(dataset->RecordCount(), 0);
        const std::string file = ReadWholeFile(dataset->TableFilePath());
        // The text from the first CRLF to the end is a bare CRLF, so the header is the file's only
        // line.
        QCOMPARE(QString::fromStdString(file.substr(file.find("\r\n"))), QString("\r\n"));
    }
    // The purchase list file is compared in full, header names included.
    QCOMPARE(sample.Table("PurchaseList"),
             std::string("PurchaseListId;Component;ComponentDescription;"
                         "ComponentShortageTotalQuantity;ComponentPurchaseQuantity;ComponentUnits;"
                         "Comment\r\n"));
    // The marker of an unfinished calculation is gone after a completed run.
    QVERIFY(!FileExists(sample.Folder.filePath("MervaneCalculationUnfinished.txt").toStdString()));
}

}  // namespace

void TProgramTest::CalculateMRPWithoutActiveOrdersEmptiesTheResults() {
    TSampleProgram sample;
    CalculateEverything(sample);
    // Both grids have rows before the clear, so their emptying below comes from the recalculation.
    QVERIFY(sample.Model("DBGridPurchaseList").rowCount() > 0);
    QVERIFY(sample.Model("DBGridMultipleMRPProductsSummary").rowCount() > 0);
    TFormMain& form = sample.Form();
    sample.Dialogs.Answers = {TModalResult::Yes};
    // Clearing the active orders, confirmed with Yes, leaves nothing to calculate.
    QVERIFY(form.RunCommand("ButtonClearMultipleMRPProductsClick"));
    QCOMPARE(sample.Module().MultipleMRPProducts.RecordCount(), 0);

    // Partial, then full: each ends with "Finished!" and no error box.
    for (const char* button : {"ButtonRecalculateMultipleProductsMRP", "ButtonCalculateMRP"}) {
        sample.Dialogs.Clear();
        sample.Dialogs.Answers = {TModalResult::OK};
        form.Button(button)->click();
        // Each asks exactly one question, answered with OK.
        QCOMPARE(sample.Dialogs.Questions().size(), size_t(1));
        const std::vector<std::string> messages = sample.Dialogs.Messages();
        QCOMPARE(messages.size(), size_t(2));
        // The first message announces the run and the second reports the end; no error box in
        // between.
        QVERIFY(messages[0].starts_with("I am going to "));
        QCOMPARE(messages[1], std::string("Finished!"));
        QVERIFY(form.Memo(TLogKind::MRP)->toPlainText().contains("MRP calculation finished at: "));
        // Without active orders the products summary stays empty.
        QCOMPARE(sample.Model("DBGridMultipleMRPProductsSummary").rowCount(), 0);
    }
    ExpectEmptyResults(sample);
}

void TProgramTest::SingleProductAndPreparationCommandsRun() {
    TSampleProgram sample;
    TDataModuleMervaneDatabase& module = sample.Module();
    TFormMain& form = sample.Form();
    // Start-up ends with the single-product calculation of the first product.
    QVERIFY(sample.Model("DBGridSingleMRPProducts").rowCount() > 0);
    QVERIFY(sample.Model("DBGridSingleMRPComponents").rowCount() > 0);
    // The footer of the single-product calculation is one record.
    QCOMPARE(module.SingleMRPFooter.RecordCount(), 1);

    // A new target and "Recalculate Partially" scale the requirements.
    module.SingleMRPComponents.First();
    const double required =
        module.SingleMRPComponents.FieldByName("ComponentRequiredQuantity").AsFloat();
    module.SingleMRPProducts.Edit();
    // The target becomes twice the base quantity, so each requirement should double: a required 3
    // becomes 6.
    module.SingleMRPProducts.FieldByName("ProductTargetQuantity")
        .SetAsFloat(2 * module.SingleMRPProducts.FieldByName("ProductBaseQuantity").AsFloat());
    module.SingleMRPProducts.Post();
    QVERIFY(form.RunCommand("ButtonRecalculateSingleProductMRPClick"));
    module.SingleMRPComponents.First();
    // Exact equality of the doubles is asserted, with no tolerance.
    QCOMPARE(module.SingleMRPComponents.FieldByName("ComponentRequiredQuantity").AsFloat(),
             2 * required);

    // Appending all orders, then moving the first one to the end renumbers.
    AppendAllOrdersThroughTheWindow(form, sample.Dialogs);
    TNimbQueryDataSet& active = module.MultipleMRPProducts;
    const int count = active.RecordCount();
    QVERIFY(count > 1);
    active.First();
    const std::string firstOrder = active.FieldByName("Order").AsString();
    // Moves the current record, the first active order, to the end of the list.
    QVERIFY(form.RunCommand("BitBtnMoveProductOrderToEndClick"));
    active.Last();
    QCOMPARE(active.FieldByName("Order").AsString(), firstOrder);
    // The moved order now sits last with an Id equal to the count, so the Ids were renumbered.
    QCOMPARE(active.FieldByName("MultipleMRPProductsId").AsInteger(), count);

    // "Validate orders" passes on the sample plant.
    sample.Dialogs.Clear();
    sample.Dialogs.Answers = {TModalResult::OK};
    QVERIFY(form.RunCommand("ButtonValidateMultipleMRPProductsClick"));
    // Exactly these two messages, so validation found no fault in the sample data.
    QCOMPARE(sample.Dialogs.Messages(),
             (std::vector<std::string>{"Validation was successful.", "Finished!"}));
}

void TProgramTest::FirstRunOnAnEmptyFolderShowsNoBox() {
    // An empty temporary folder, removed when the test ends.
    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    // While the scope lives, message boxes and questions go to the scripted dialogs instead of the
    // screen.
    TDialogsScope dialogsScope(dialogs);
    // The data folder is passed with a trailing slash; the layout file lies in a subfolder that
    // does not exist yet.
    TMervaneProgram program(folder.path().toStdString() + "/",
                            folder.filePath("SessionProperties/MainForm.xml").toStdString());
    // A first run on an empty folder shows no box and asks nothing.
    QCOMPARE(dialogs.Messages(), std::vector<std::string>());
    QCOMPARE(dialogs.Questions(), std::vector<std::string>());
    const QStringList lines =
        program.Form().Memo(TLogKind::BackupRestore)->toPlainText().split('\n');
    // Exactly one log line starts the list of tables created empty; the filter matches on its
    // beginning.
    QCOMPARE(lines
                 .filter("Tables created empty, as their files did not exist yet: Products, "
                         "Boms, Stocks, ")
                 .size(),
             1);
    // No table is reported as unreadable.
    QCOMPARE(lines.filter("could not be loaded").size(), 0);
    // Each session table is active and empty, and its file holds just the field names joined by
    // semicolons and a CRLF.
    for (TNimbQueryDataSet* dataset : program.Module().SessionDatasetList) {
        QVERIFY(dataset->Active());
        QCOMPARE(dataset->RecordCount(), 0);
        QString header;
        for (const TFieldDef& def : dataset->FieldDefs().Items())
            header += (header.isEmpty() ? "" : ";") + QString::fromStdString(def.Name);
        QCOMPARE(QString::fromStdString(ReadWholeFile(dataset->TableFilePath())), header + "\r\n");
    }
}

// Writes a file as another program would.
void WriteOutside(const QString& path, const std::string& contents) {
    // Truncate replaces the whole file; QFile writes the bytes as given, so CRLF line ends stay
    // unchanged.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents.data(), static_cast<qint64>(contents.size()));
}

void TProgramTest::UnreadableTablesShowOneBoxAndAreNotWritten() {
    std::string stocks;
    std::string boms;
    // The lambda breaks two files in the copied folder, so the program meets them already damaged
    // when it reads the tables.
    TSampleProgram sample(
        true,
        [&](const QString& folder) {
            stocks = ReadWholeFile((folder + "/Stocks.csv").toStdString());
            // A Stocks record whose Stock column holds "abc" instead of a number.
            stocks += "99;\"X\";\"\";abc;\"pc\"\r\n";
            WriteOutside(folder + "/Stocks.csv", stocks);
            boms = "Product;Component\r\n\"BIKE-MTB\";\"FRAME\"\r\n";
            WriteOutside(folder + "/Boms.csv", boms);
        },
        true);
    const std::vector<std::string> messages = sample.Dialogs.Messages();
    // Both unreadable files are reported in one box.
    QCOMPARE(messages.size(), size_t(1));
    QVERIFY(messages[0].starts_with("These table files could not be read."));
    QVERIFY(messages[0].find("/Boms.csv, line 1, column 2: found \"Component\"; expected "
                             "\"BomsId\".") != std::string::npos);
    QVERIFY(messages[0].find(", column 4 (Stock): \"abc\" is not a valid float; expected a number "
                             "such as 12.5.") != std::string::npos);
    // Stocks is kept empty, while the readable Products table loads as usual.
    QCOMPARE(sample.Module().Stocks.RecordCount(), 0);
    QVERIFY(sample.Module().Products.RecordCount() > 0);

    // Typing into the kept table is refused with the reason; the close
    // writes neither file.
    sample.Dialogs.Clear();
    TDBNavigator* navigator = sample.Form().Navigator("DBGridStocks");
    // Insert into the unreadable table is refused with a box naming it read-only.
    navigator->Press(nbInsert);
    QCOMPARE(sample.Dialogs.Messages().size(), size_t(1));
    QVERIFY(sample.Dialogs.Messages()[0].find("Table Stocks is read-only") != std::string::npos);
    sample.Dialogs.Clear();
    sample.Form().close();
    QCOMPARE(sample.Dialogs.Messages(), std::vector<std::string>());
    // Both files still hold exactly what was written into them before the start.
    QCOMPARE(sample.Table("Stocks"), stocks);
    QCOMPARE(sample.Table("Boms"), boms);
    // "Backup on close" (checked on a first run) takes no backup of the
    // incomplete session.
    const QString log = sample.Form().Memo(TLogKind::BackupRestore)->toPlainText();
    QVERIFY(
        log.contains("No backup on close: table files could not be read, so the session is "
                     "incomplete."));
    QVERIFY(!log.contains("New backup record appended."));
}

void TProgramTest::FailedSaveOnCloseShowsABox() {
    TSampleProgram sample;
    // Appending the orders gives MultipleMRPProducts records to edit and save.
    AppendAllOrdersThroughTheWindow(sample.Form(), sample.Dialogs);
    // The file contents before the edit, which the failed save must leave in place.
    const std::string active = sample.Table("MultipleMRPProducts");
    TNimbQueryDataSet& orders = sample.Module().MultipleMRPProducts;
    orders.First();
    orders.Edit();
    // The comment change is posted to the dataset but not yet written to the file.
    orders.FieldByName("Comment").SetAsString("Rush");
    orders.Post();
    sample.Dialogs.Clear();
    // The hook makes every write to a path ending in this file name fail; it is removed right
    // after the close so other writes and tests are not hit.
    SetWriteFaultHook(
        [](const std::string& path) { return path.ends_with("/MultipleMRPProducts.csv"); });
    sample.Form().close();
    SetWriteFaultHook(nullptr);
    const std::vector<std::string> messages = sample.Dialogs.Messages();
    // One box reports the failed table.
    QCOMPARE(messages.size(), size_t(1));
    QVERIFY(
        messages[0].starts_with("Error while saving datasets to underlying csv tables!\r\nI "
                                "could not save table: MultipleMRPProducts. Could not write "
                                "file"));
    // The failed write left the earlier file contents in place.
    QCOMPARE(sample.Table("MultipleMRPProducts"), active);
}

void TProgramTest::FolderInUseStopsTheStart() {
    QTemporaryDir folder;
    // A header-only Products file that the refused start must leave alone.
    const std::string products = "ProductsId;Product\r\n";
    WriteOutside(folder.filePath("Products.csv"), products);
    // A lock on the folder held for the whole test, as another running program would hold it.
    TDataFolderLock other(folder.path().toStdString() + "/");
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope(dialogs);
    TMervaneProgram program(folder.path().toStdString() + "/",
                            folder.filePath("SessionProperties/MainForm.xml").toStdString());
    // The start is refused and one box names the folder and the other process.
    QVERIFY(!program.Started());
    QCOMPARE(dialogs.Messages().size(), size_t(1));
    QVERIFY(dialogs.Messages()[0].starts_with("The data folder " + folder.path().toStdString() +
                                              "/ is in use by another Mervane program (process "));
    // Closing the window of a program that never started.
    program.Form().close();
    // The products file is unchanged.
    QCOMPARE(ReadWholeFile(folder.filePath("Products.csv").toStdString()), products);
    // Only the lock file and Products.csv are in the folder: no table file was created or saved.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({"Mervane.lock", "Products.csv"}));
}

void TProgramTest::UnfinishedCalculationAndLeftoversAreReported() {
    TSampleProgram sample(
        true,
        [](const QString& folder) {
            // A marker left by a calculation that did not end.
            WriteOutside(folder + "/MervaneCalculationUnfinished.txt", "left by a killed run\r\n");
            // A leftover temporary file of an interrupted save.
            WriteOutside(folder + "/PurchaseList.csv.tmp999-12345", "half a table");
        },
        true);
    // The unfinished calculation is the only box shown.
    QCOMPARE(sample.Dialogs.Messages(),
             std::vector<std::string>{"the last calculation did not finish; its results are "
                                      "incomplete: run it again"});
    // The leftover temporary file is deleted during start-up and listed in the log.
    QVERIFY(!QFile::exists(sample.Folder.filePath("PurchaseList.csv.tmp999-12345")));
    const QString log = sample.Form().Memo(TLogKind::BackupRestore)->toPlainText();
    QVERIFY(log.contains(
        "Temporary files of interrupted saves removed: PurchaseList.csv.tmp999-12345."));
}
