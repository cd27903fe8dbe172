// Pictures of every page of the window and of the filter, find and export
// dialogs on the sample plant, written to "screenshots" beside the test
// program, for a person to look at.
//
// The program runs on a copy of the sample plant, as a planner starts it.

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ShellTests.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/ScriptedDialogs.h"
#include "shell/DBMemo.h"
#include "shell/DataGrid.h"
#include "shell/FormExportToCSV.h"
#include "shell/FormFilters.h"
#include "shell/FormFind.h"
#include "shell/FormMain.h"
#include "shell/MervaneProgram.h"

#ifndef MERVANE_SOURCE_DIR
// The fallback source folder is the current directory, so the sample plant path below becomes
// relative when the build gives no source folder.
#define MERVANE_SOURCE_DIR "."
#endif

namespace {

// Copies only the plain files at the top level of from into to; subfolders are left behind.
void CopyFolder(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + "/" + name, to + "/" + name);
    }
}

}  // namespace

void TScreenshotTest::EveryPageOnTheSamplePlant() {
    QTemporaryDir folder;
    CopyFolder(QStringLiteral(MERVANE_SOURCE_DIR "/examples/bicycle-workshop"), folder.path());
    TScriptedDialogs dialogs;  // a message box must not block the test
    TDialogsScope scope(dialogs);
    // The data folder is given with a trailing slash, and the layout path points into the same
    // temporary copy, so the run reads its layout from there.
    TMervaneProgram program(folder.path().toStdString() + "/",
                            folder.filePath("MainForm.xml").toStdString());
    TFormMain& form = program.Form();
    // A fixed size keeps the pictures the same size from run to run.
    form.resize(1600, 1000);
    form.show();
    // Waits until the window is on screen, so grab() renders the painted widgets.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A calculation fills the result pages.
    AppendAllOrdersThroughTheWindow(form, dialogs);
    // One scripted OK answers the question the calculation asks, so the calculation goes ahead.
    dialogs.Answers = {TModalResult::OK};
    QVERIFY(form.RunCommand("ButtonCalculateMRPClick"));
    QVERIFY(form.RunCommand("ButtonRecalculateUniqueComponentsClick"));
    // The messages gathered from the start and the calculation go to the test log only; none of
    // them is checked.
    for (const std::string& message : dialogs.Messages()) qDebug("%s", message.c_str());

    const QString outFolder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(outFolder);
    int pictures = 0;
    // Each picture first lets pending events run, so the page just selected is laid out and
    // painted. A failing QVERIFY returns from this lambda only and skips ++pictures, so the count
    // check at the end fails as well.
    const auto shoot = [&](const QString& name) {
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(outFolder + "/" + name + ".png"));
        ++pictures;
    };
    QTabWidget* top = form.PageControl("PageControl1");
    QTabWidget* tables = form.PageControl("PageControl2");
    QTabWidget* calculation = form.PageControl("PageControlSingleMRP");
    QTabWidget* multiple = form.PageControl("PageControlMultipleMRP");
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetTables"));
    // Starts on the first tables page before the grid checks.
    tables->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // The sample plant fills the shown grids.
    QVERIFY(form.Grid("DBGridProducts")->model()->rowCount() > 0);
    QVERIFY(form.Grid("DBGridBoms")->model()->rowCount() > 0);
    // Takes one picture per page of the tables control, named after the page's object name.
    for (int page = 0; page < tables->count(); ++page) {
        tables->setCurrentIndex(page);
        shoot("Tables-" + tables->currentWidget()->objectName());
    }
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetMRPCalculation"));
    // Index 0 is the single product page. Index 1 holds the multiple-calculation pages, which are
    // shot one by one below.
    calculation->setCurrentIndex(0);
    shoot("MRPCalculation-TabSheetSingleProduct");
    calculation->setCurrentIndex(1);
    for (int page = 0; page < multiple->count(); ++page) {
        multiple->setCurrentIndex(page);
        shoot("MRPCalculation-" + multiple->currentWidget()->objectName());
    }
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetMaterialsUsage"));
    shoot("MaterialsUsageList");
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetGlobalOptions"));
    shoot("GlobalOptions");

    // The dialogs as a grid's buttons open them (shown without a modal loop).
    const auto shootDialog = [&](TDatasetDialog& dialog, const QString& name) {
        // show() instead of a modal exec() keeps the test from being held in the dialog's own
        // loop.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        QVERIFY(dialog.grab().save(outFolder + "/" + name + ".png"));
        dialog.hide();
        ++pictures;
    };
    TDataModuleMervaneDatabase& module = program.Module();
    // A saved filter record is appended and posted before the filters dialog is prepared, so it
    // exists when the dialog is shown.
    module.Filters.Append();
    module.Filters.FieldByName("FilterName").SetAsString("Frames");
    module.Filters.FieldByName("FilterText")
        .SetAsString("Product = 'FRAME-CITY' OR Product = 'FRAME-MTB'");
    module.Filters.FieldByName("FilterComment").SetAsString("frames made in the workshop");
    module.Filters.Post();
    TFormFilters& filters = program.FormFilters();
    filters.Prepare(module.Products);
    filters.ComboBoxFilterFields()->setCurrentIndex(1);
    shootDialog(filters, "Dialog-FormFilters");
    TFormFind& find = program.FormFind();
    find.Prepare(module.Products);
    find.ComboBoxFindFields()->setCurrentIndex(1);
    // A short prefix is typed so the find dialog appears filled in.
    find.EditFindValue()->setText("fr");
    shootDialog(find, "Dialog-FormFind");
    TFormExportToCSV& exportToCSV = program.FormExportToCSV();
    exportToCSV.Prepare(module.Boms);
    shootDialog(exportToCSV, "Dialog-FormExportToCSV");
    // The total is 4 tables pages, 1 single product page, 5 multiple-calculation pages, materials
    // usage, global options and 3 dialogs, which makes 15. A page added to or removed from any of
    // these controls changes the total and fails this check.
    QCOMPARE(pictures, 4 + 1 + 5 + 1 + 1 + 3);
}
