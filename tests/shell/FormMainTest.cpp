// The main window without the data module: pages, check boxes, layout file,
// logs, commands and the single instance.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "ShellTests.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/MainWindowSwitches.h"
#include "platform/PropertyStorage.h"
#include "platform/ScriptedDialogs.h"
#include "recordbuffer/NimbBufDataset.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"
#include "shell/UniqueInstance.h"

namespace {

// Gathers the tab captions in page order, so a comparison also checks the order of the pages.
QStringList TabCaptions(const QTabWidget* pages) {
    QStringList captions;
    for (int page = 0; page < pages->count(); ++page) captions << pages->tabText(page);
    return captions;
}

// Gives the object name of the current page rather than its caption, so it stays the same if a tab
// is renamed.
QString ActivePage(const TFormMain& form, const char* pageControl) {
    return form.PageControl(pageControl)->currentWidget()->objectName();
}

// A buffer with the given string fields (the first one numbered).
void DefineFields(TNimbBufDataset& dataSet, const std::vector<const char*>& fields) {
    // The first name becomes an auto-numbered field, so each appended record gets 1, 2, 3 and so
    // on. All other fields are strings of 20 characters. The list must hold at least one name,
    // because fields[0] is read without a check.
    dataSet.FieldDefs().Add(fields[0], TFieldType::AutoInc);
    for (size_t index = 1; index < fields.size(); ++index) {
        dataSet.FieldDefs().Add(fields[index], TFieldType::String, 20);
    }
    dataSet.SetMaxIndexesCount(20);
    dataSet.CreateDataset();
}

// Reads the display text of one column down every row of the grid's model. The rows come in the
// model's own order, so the result shows whichever sort is in effect.
QStringList Column(const TDataGrid* grid, int column) {
    QStringList values;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        values << model->data(model->index(row, column)).toString();
    }
    return values;
}

}  // namespace

void TFormMainTest::PageTreeAndCaptions() {
    TFormMain form;
    QCOMPARE(form.windowTitle(),
             QString("Mervane 2.0.1 - MRP software for production planning and simulation"));
    QCOMPARE(TabCaptions(form.PageControl("PageControl1")),
             QStringList({"Session Administration", "Tables", "MRP Calculation",
                          "Materials Usage List", "Global Options"}));
    QCOMPARE(TabCaptions(form.PageControl("PageControl3")),
             QStringList({"Session Backup And Restore", "Data Import From External Sources"}));
    QCOMPARE(
        TabCaptions(form.PageControl("PageControl2")),
        QStringList({"Products and Boms", "Stocks", "Orders", "Materials Quantity Constraints"}));
    QCOMPARE(TabCaptions(form.PageControl("PageControlSingleMRP")),
             QStringList({"MRP For Single Product", "MRP For Multiple Products"}));
    QCOMPARE(TabCaptions(form.PageControl("PageControlMultipleMRP")),
             QStringList({"MRP Preparation", "MRP Results By Products", "MRP Results By Components",
                          "Purchase List", "MRP Log"}));

    const QAbstractItemModel* products = form.Grid("DBGridProducts")->model();
    QStringList titles;
    for (int column = 0; column < products->columnCount(); ++column) {
        titles << products->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, QStringList({"Id", "Product", "Product Description", "Base Quantity", "Units",
                                  "Comment"}));
    // The hidden Component column of the materials usage detail.
    QVERIFY(form.Grid("DBGridUniqueComponentsProducts")->isColumnHidden(1));

    // Counts the buttons by their caption across the whole form, not by object name.
    int calculateButtons = 0;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->text() == "CALCULATE MRP") ++calculateButtons;
    }
    QCOMPARE(calculateButtons, 8);
}

// Each row gives the starting state of both boxes, the box that is clicked and its new value, and
// the state both boxes and the global switches must reach. For example, the first row starts with
// both boxes unticked; ticking auto-correct must tick validation too.
void TFormMainTest::ValidationCheckBoxCoupling_data() {
    QTest::addColumn<bool>("validateBefore");
    QTest::addColumn<bool>("autoCorrectBefore");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("validateAfter");
    QTest::addColumn<bool>("autoCorrectAfter");
    QTest::newRow("ticking auto-correct ticks validation")
        << false << false << "CheckBoxAutoCorrectData" << true << true << true;
    QTest::newRow("unticking auto-correct unticks validation")
        << true << true << "CheckBoxAutoCorrectData" << false << false << false;
    QTest::newRow("unticking validation unticks auto-correct")
        << true << true << "CheckBoxValidateData" << false << false << false;
    QTest::newRow("ticking validation changes nothing else")
        << false << false << "CheckBoxValidateData" << true << true << false;
}

void TFormMainTest::ValidationCheckBoxCoupling() {
    QFETCH(bool, validateBefore);
    QFETCH(bool, autoCorrectBefore);
    QFETCH(QString, box);
    QFETCH(bool, checked);
    QFETCH(bool, validateAfter);
    QFETCH(bool, autoCorrectAfter);
    TFormMain form;
    QCheckBox* validate = form.CheckBox("CheckBoxValidateData");
    QCheckBox* autoCorrect = form.CheckBox("CheckBoxAutoCorrectData");
    {
        // Signals are blocked while the starting state is set, so the coupling under test does not
        // fire early. The blockers go out of scope before the one real change below.
        const QSignalBlocker blockValidate(validate);
        const QSignalBlocker blockAutoCorrect(autoCorrect);
        validate->setChecked(validateBefore);
        autoCorrect->setChecked(autoCorrectBefore);
    }
    // With the signals blocked, the global switches did not follow the boxes, so they are set by
    // hand to the same starting state.
    MainWindowSwitches().CheckBoxValidateData = validateBefore;
    MainWindowSwitches().CheckBoxAutoCorrectData = autoCorrectBefore;
    // This is the only change made with signals live. Everything checked afterwards comes from the
    // box handlers.
    form.CheckBox(box.toStdString())->setChecked(checked);
    QCOMPARE(validate->isChecked(), validateAfter);
    QCOMPARE(autoCorrect->isChecked(), autoCorrectAfter);
    // The global switches must follow the boxes, not only the widgets.
    QCOMPARE(MainWindowSwitches().CheckBoxValidateData, validateAfter);
    QCOMPARE(MainWindowSwitches().CheckBoxAutoCorrectData, autoCorrectAfter);
}

void TFormMainTest::UseIndexesSwitchesOrderAndMirrors() {
    TNimbBufDataset boms;
    boms.SetName("Boms");
    DefineFields(boms, {"BomsId", "Product", "Component", "ComponentDescription",
                        "ComponentBaseQuantity", "ComponentUnits"});
    // The auto-numbered BomsId gives B=1, A=2 and C=3.
    for (const char* product : {"B", "A", "C"}) {
        boms.Append();
        boms.FieldByName("Product").SetAsString(product);
        boms.Post();
    }
    TNimbBufDataset active;
    active.SetName("MultipleMRPProducts");
    DefineFields(active, {"MultipleMRPProductsId", "Order"});
    TDataSource bomsSource(&boms);
    TDataSource activeSource(&active);
    // The index leads with Product, so the rows come out in the order A, B, C, which shows as ids
    // 2, 1, 3 in column 0.
    boms.SetIndexFieldNames(
        "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;"
        "ComponentUnits");
    TFormMain form;
    // The resolver hands out only the two sources the test built. Any other data source name gets
    // nullptr and stays unbound.
    form.BindDataSources([&](const std::string& name) -> TDataSource* {
        if (name == "DatasourceBoms") return &bomsSource;
        if (name == "DatasourceMultipleMRPProducts") return &activeSource;
        return nullptr;
    });
    const TDataGrid* grid = form.Grid("DBGridBoms");
    const int product = 1;  // Id, then Component... the grid shows no Product column
    Q_UNUSED(product);
    QCOMPARE(Column(grid, 0), QStringList({"2", "1", "3"}));  // sorted by product A, B, C

    // Unticking the box drops the index, and the rows fall back to the order in which they were
    // appended.
    form.CheckBox("CheckBoxUseIndexesBoms")->setChecked(false);
    QCOMPARE(Column(grid, 0), QStringList({"1", "2", "3"}));  // insertion order
    form.CheckBox("CheckBoxUseIndexesBoms")->setChecked(true);
    QCOMPARE(Column(grid, 0), QStringList({"2", "1", "3"}));

    QCheckBox* preparation = form.CheckBox("CheckBoxUseIndexesMultipleMRPProducts");
    QCheckBox* results = form.CheckBox("CheckBoxUseIndexesMultipleMRPProducts1");
    // The preparation box and the results box mirror each other for the same dataset. Unticking
    // one unticks the other and selects the DEFAULT_ORDER index.
    results->setChecked(false);
    QVERIFY(!preparation->isChecked());
    QCOMPARE(active.IndexName(), std::string("DEFAULT_ORDER"));
    preparation->setChecked(true);
    QVERIFY(results->isChecked());
    // Ticking again indexes on the id field; the stored field list ends with a semicolon.
    QCOMPARE(active.IndexFieldNames(), std::string("MultipleMRPProductsId;"));

    // A box saved unchecked puts its dataset in insertion order when bound.
    TFormMain second;
    // The box is unticked before any data is bound. Binding then applies it and puts the shared
    // Boms dataset back into insertion order.
    second.CheckBox("CheckBoxUseIndexesBoms")->setChecked(false);
    second.BindDataSources([&](const std::string& name) -> TDataSource* {
        return name == "DatasourceBoms" ? &bomsSource : nullptr;
    });
    QCOMPARE(boms.IndexName(), std::string("DEFAULT_ORDER"));
}

void TFormMainTest::LayoutFileRestoresPagesBoxesAndColumns() {
    // The SessionProperties subfolder does not exist yet in the fresh temporary folder, so
    // SaveLayout has to create it for the load below to succeed.
    QTemporaryDir folder;
    const std::string path = folder.filePath("SessionProperties/MainForm.xml").toStdString();
    // The global switches are reset so that values from an earlier test cannot leak into the saved
    // file.
    MainWindowSwitches() = TMainWindowSwitches();
    {
        TFormMain form;
        form.PageControl("PageControl1")->setCurrentIndex(2);
        form.PageControl("PageControl3")->setCurrentIndex(1);
        form.PageControl("PageControlSingleMRP")->setCurrentIndex(0);
        form.PageControl("PageControlMultipleMRP")->setCurrentIndex(3);
        form.CheckBox("CheckBoxExplodeDependent")->setChecked(false);
        form.CheckBox("CheckBoxUseIndexesStocks")->setChecked(false);
        TDataGrid* products = form.Grid("DBGridProducts");
        products->setColumnWidth(2, 333);
        // Moving logical column 5 to the first visual place gives logicalIndex(0)==5 and
        // logicalIndex(1)==0 after the restore.
        products->horizontalHeader()->moveSection(5, 0);  // Comment first
        form.SaveLayout(path);
    }
    TPropertyStorage stored;
    QVERIFY(stored.LoadFromFile(path));
    // The stored names come in a fixed order: the check boxes, from ApplyQuantityConstraints
    // through to SaveBackupsOnClose.
    QCOMPARE(stored.Names().front(), std::string("CheckBoxApplyQuantityConstraints.Checked"));
    QCOMPARE(stored.Names().back(), std::string("CheckBoxSaveBackupsOnClose.Checked"));
    // The command-line front end reads the same switches from the file.
    TMainWindowSwitches switches;
    // Reads the same switches from the stored properties with no form at all.
    switches.ReadFrom(stored);
    QVERIFY(!switches.CheckBoxExplodeDependent);
    QVERIFY(switches.CheckBoxValidateData);
    QVERIFY(switches.CheckBoxSaveBackupsOnClose);

    // Another reset, so that the values checked after RestoreLayout can only have come from the
    // file.
    MainWindowSwitches() = TMainWindowSwitches();
    TFormMain restored;
    restored.RestoreLayout(path);
    QCOMPARE(ActivePage(restored, "PageControl1"), QString("TabSheetMRPCalculation"));
    QCOMPARE(ActivePage(restored, "PageControl3"), QString("TabSheetDataImport"));
    QCOMPARE(ActivePage(restored, "PageControlSingleMRP"), QString("TabSheetSingleProduct"));
    QCOMPARE(ActivePage(restored, "PageControlMultipleMRP"), QString("TabSheetPurchaseList"));
    QVERIFY(!restored.CheckBox("CheckBoxExplodeDependent")->isChecked());
    QVERIFY(!MainWindowSwitches().CheckBoxExplodeDependent);
    QVERIFY(!restored.CheckBox("CheckBoxUseIndexesStocks")->isChecked());
    // The Orders box was never changed, so it keeps its design value of ticked.
    QVERIFY(restored.CheckBox("CheckBoxUseIndexesOrders")->isChecked());
    TDataGrid* products = restored.Grid("DBGridProducts");
    QCOMPARE(products->columnWidth(2), 333);
    QCOMPARE(products->horizontalHeader()->logicalIndex(0), 5);
    QCOMPARE(products->horizontalHeader()->logicalIndex(1), 0);
    // Reset once more, so the unticked ExplodeDependent does not leak into later tests.
    MainWindowSwitches() = TMainWindowSwitches();
}

void TFormMainTest::FirstRunAndMalformedLayoutKeepDesignValues() {
    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    const std::string missing = folder.filePath("none/MainForm.xml").toStdString();
    const std::string malformed = folder.filePath("MainForm.xml").toStdString();
    {
        // The property element is left unclosed, so the file is not well-formed XML.
        std::ofstream file(malformed);
        file << "<CONFIG><Property Name=\"CheckBoxValidateData.Checked\" Value=\"False\"";
    }
    // Both the missing file and the malformed one must leave every check box ticked and every page
    // control on its design page.
    for (const std::string& path : {missing, malformed}) {
        TFormMain form;
        form.RestoreLayout(path);
        for (const QCheckBox* box : form.findChildren<QCheckBox*>()) {
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        }
        QCOMPARE(ActivePage(form, "PageControl1"), QString("TabSheetSessionAdministration"));
        QCOMPARE(ActivePage(form, "PageControl3"), QString("TabSheetSessionBackupAndRestore"));
        QCOMPARE(ActivePage(form, "PageControl2"), QString("TabSheetProductsBoms"));
        QCOMPARE(ActivePage(form, "PageControlSingleMRP"), QString("TabSheetMultipleProducts"));
        QCOMPARE(ActivePage(form, "PageControlMultipleMRP"), QString("TabSheetMRPPreparation"));
    }
    // Only one message for two paths: the malformed file is reported, while the missing file, as
    // on a first run, is not.
    QCOMPARE(dialogs.Messages().size(), size_t(1));
    QVERIFY(dialogs.Messages()[0].find("could not be read") != std::string::npos);
}

void TFormMainTest::LogLinesReachTheirMemos() {
    // The form installs its own log sink. Once the form is destroyed, the sink that was current
    // before must be current again.
    ILogSink* before = CurrentLogSink();
    {
        TFormMain form;
        // Starting on the preparation page shows that an MRP log line switches to the MRP Log
        // page.
        form.PageControl("PageControlMultipleMRP")->setCurrentIndex(0);
        AppendToMRPLog("MRP calculation started at: 10:00:00.");
        AppendToMRPLog("second line");
        AppendToBackupLog("backup line");
        AppendToImportLog("import line");
        // Each appended line becomes its own line in the memo, joined by a newline.
        QCOMPARE(form.Memo(TLogKind::MRP)->toPlainText(),
                 QString("MRP calculation started at: 10:00:00.\nsecond line"));
        QCOMPARE(ActivePage(form, "PageControlMultipleMRP"), QString("TabSheetMRPLog"));
        QCOMPARE(form.Memo(TLogKind::BackupRestore)->toPlainText(), QString("backup line"));
        QCOMPARE(form.Memo(TLogKind::DataImport)->toPlainText(), QString("import line"));

        form.Button("ButtonGotoMRPByComponents")->click();
        QCOMPARE(ActivePage(form, "PageControlMultipleMRP"),
                 QString("TabSheetMRPResultsByComponents"));
        form.Button("ButtonGotoMRPPreparation")->click();
        QCOMPARE(ActivePage(form, "PageControlMultipleMRP"), QString("TabSheetMRPPreparation"));
        // Clearing affects only the MRP log memo; the backup memo keeps its line.
        form.Button("ButtonClearMRPLog")->click();
        QVERIFY(form.Memo(TLogKind::MRP)->toPlainText().isEmpty());
        QCOMPARE(form.Memo(TLogKind::BackupRestore)->toPlainText(), QString("backup line"));
    }
    QCOMPARE(CurrentLogSink(), before);
}

void TFormMainTest::CommandsAreDisabledUntilBoundAndErrorsAreShown() {
    TFormMain form;
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    // A button stays disabled until a handler is bound to its command name.
    QPushButton* save = form.Button("ButtonSaveProducts");
    QVERIFY(save != nullptr);
    QVERIFY(!save->isEnabled());
    int saved = 0;
    form.SetCommand("ButtonSaveProductsClick", [&saved]() { ++saved; });
    QVERIFY(save->isEnabled());
    save->click();
    QCOMPARE(saved, 1);

    // ButtonCalculateMRP5 is one of the buttons sharing the ButtonCalculateMRPClick handler. An
    // EMervaneError thrown by the handler is shown through the dialogs with its text.
    form.SetCommand("ButtonCalculateMRPClick", []() { throw EMervaneError("Error: no orders"); });
    QVERIFY(form.Button("ButtonCalculateMRP5")->isEnabled());
    form.Button("ButtonCalculateMRP5")->click();
    QCOMPARE(dialogs.Messages(), std::vector<std::string>({"Error: no orders"}));
    // An EAbort makes RunCommand return false and shows no message, so the count stays at the one
    // earlier error.
    form.SetCommand("ButtonCalculateMRPClick", []() { throw EAbort(); });
    QVERIFY(!form.RunCommand("ButtonCalculateMRPClick"));
    QCOMPARE(dialogs.Messages().size(), size_t(1));  // an abort is silent
}

void TFormMainTest::SecondInstanceIsRefused() {
    // The process id makes the instance name unique to this test process.
    const QString name = QString("MervaneTest-%1").arg(QCoreApplication::applicationPid());
    TUniqueInstance first(name);
    QVERIFY(first.Start({}));
    QSignalSpy other(&first, &TUniqueInstance::OtherInstance);
    TUniqueInstance second(name);
    // The refused instance forwards its arguments to the first one, including the argument that
    // contains a blank. The first value of the signal is 2 here, with two arguments passed.
    QVERIFY(!second.Start({"--data", "two words"}));
    // QTRY_COMPARE keeps processing events until the count matches, because the notice reaches the
    // first instance only after Start has returned.
    QTRY_COMPARE(other.count(), 1);
    QCOMPARE(other[0][0].toInt(), 2);
    QCOMPARE(other[0][1].toStringList(), QStringList({"--data", "two words"}));

    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    TFormMain form;
    // Once the form's handler is connected, a later refused start is reported as a message rather
    // than only as a signal.
    QObject::connect(&first, &TUniqueInstance::OtherInstance, &form,
                     &TFormMain::UniqueInstance1OtherInstance);
    TUniqueInstance third(name);
    QVERIFY(!third.Start({}));
    QTRY_COMPARE(dialogs.Messages().size(), size_t(1));
    QCOMPARE(dialogs.Messages()[0],
             std::string("You tried to open another instance of the running application. Mervane "
                         "is already opened.\r\nTerminating new instance."));
}
