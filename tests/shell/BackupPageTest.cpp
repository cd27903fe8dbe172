// The "Session Backup And Restore" page: its grid, buttons, check boxes,
// log and splitter, and a planner's round on the sample plant: a backup
// taken with the button, renamed and commented in the grid, a product
// changed and the backup restored, the backup deleted with the navigator,
// the log cleared. A picture of the page goes to "screenshots" beside the
// test program.

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include "IndependentDbfReader.h"
#include "SampleProgram.h"
#include "ShellTests.h"
#include "platform/MainWindowSwitches.h"
#include "shell/DBNavigator.h"

namespace {

// Collects the header text of each column from left to right, so one QCOMPARE can check a grid's
// titles and their order.
QStringList Titles(const TDataGrid* grid) {
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    return titles;
}

// Fails with the button's object name as the message when the button is missing or disabled, and
// clicks it otherwise. QVERIFY2 returns only from this helper, so the calling test records the
// failure but keeps running.
void Press(TFormMain& form, const char* button) {
    QPushButton* pushButton = form.Button(button);
    QVERIFY2(pushButton != nullptr && pushButton->isEnabled(), button);
    pushButton->click();
}

}  // namespace

// Runs on a bare TFormMain with no program bound. It checks what the backup page holds and its
// starting state.
void TBackupPageTest::PageShowsItsGridButtonsBoxesAndLog() {
    TFormMain form;
    // Each widget found below is checked with isAncestorOf on this page, so a widget with the
    // right name placed on another page still fails.
    QWidget* page = form.findChild<QWidget*>("TabSheetSessionBackupAndRestore");
    QVERIFY(page != nullptr);
    TDataGrid* grid = form.Grid("DBGridBackups");
    QVERIFY(grid != nullptr && page->isAncestorOf(grid));
    // The column order counts here, not just the set of titles.
    QCOMPARE(Titles(grid), QStringList({"BACKUPSID", "BACKUPNAME", "TIMESTAMP", "COMMENT"}));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxBackups")->title(),
             QString(" Saved persistent backups"));
    // Insert is hidden while delete, edit and post are shown. A backup row can be changed or
    // removed from the navigator, but not created there.
    const TNavigateButtons buttons = form.Navigator("DBGridBackups")->VisibleButtons();
    QVERIFY((buttons & nbInsert) == 0);
    QVERIFY((buttons & nbDelete) != 0 && (buttons & nbEdit) != 0 && (buttons & nbPost) != 0);
    // Each pair is an object name and its expected caption. The name is passed to QVERIFY2 so a
    // failure says which button is wrong.
    for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
             {"ButtonRestoreSession", "Restore previous session"},
             {"ButtonSaveSession", "Save session"},
             {"ButtonBackupDataSets", "Backup datasets"},
             {"ButtonRestoreBackup", "Restore Backup"},
             {"ButtonClearBackups", "Clear backups"},
             {"ButtonClearBackupLog", "Clear backup/restore log"},
             {"ButtonInitialDBFExport", "Perform Initial DBF Export"},
             {"ButtonApplyDataDictionary", "Apply Data dictionary to TDBF files"}}) {
        QPushButton* button = form.Button(name);
        QVERIFY2(button != nullptr && page->isAncestorOf(button), name);
        QCOMPARE(button->text(), QString(caption));
    }
    // Unbound until a program binds the backup module; the log's own button
    // belongs to the window.
    QVERIFY(!form.Button("ButtonBackupDataSets")->isEnabled());
    // Backing up stays disabled until a program binds the backup module. Clearing the log works on
    // the bare window.
    QVERIFY(form.Button("ButtonClearBackupLog")->isEnabled());
    // Both boxes must start checked.
    for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
             {"CheckBoxDoBackupBeforeRestore", "Backup before restoring"},
             {"CheckBoxSaveBackupsOnClose", "Backup on close"}}) {
        QCheckBox* box = form.CheckBox(name);
        QVERIFY2(box != nullptr && page->isAncestorOf(box), name);
        QCOMPARE(box->text(), QString(caption));
        QVERIFY(box->isChecked());
    }
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxBackupRestoreLog")->title(),
             QString("Backup/Restore log record"));
    // The backup/restore log is read-only and sits on this page.
    QVERIFY(page->isAncestorOf(form.Memo(TLogKind::BackupRestore)));
    QVERIFY(form.Memo(TLogKind::BackupRestore)->isReadOnly());
    QSplitter* splitter = form.Splitter("PairSplitter9");
    QVERIFY(splitter != nullptr && page->isAncestorOf(splitter));
    // The switches follow the boxes.
    form.CheckBox("CheckBoxDoBackupBeforeRestore")->setChecked(false);
    // MainWindowSwitches reflects the box, so unchecking it clears the switch.
    QVERIFY(!MainWindowSwitches().CheckBoxDoBackupBeforeRestore);
    // Checks the box again, so the switch goes back to the checked state it started in.
    form.CheckBox("CheckBoxDoBackupBeforeRestore")->setChecked(true);
    QVERIFY(MainWindowSwitches().CheckBoxDoBackupBeforeRestore);
}

// Runs one planner's round on the sample program. The backup grid and files are checked after each
// step.
void TBackupPageTest::BackupRenameRestoreDeleteAndTheLog() {
    TSampleProgram sample;
    TFormMain& form = sample.Form();
    // Selects the outer tab, then the inner one, so the backup page is on screen when the window
    // is grabbed.
    QTabWidget* top = form.PageControl("PageControl1");
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetSessionAdministration"));
    QTabWidget* session = form.PageControl("PageControl3");
    session->setCurrentWidget(session->findChild<QWidget*>("TabSheetSessionBackupAndRestore"));
    // A fixed size gives the screenshot the same dimensions on every run.
    form.resize(1600, 1000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TDataGridModel& backups = sample.Model("DBGridBackups");
    // The sample starts with no backups, so the first one gets id 1.
    QCOMPARE(backups.rowCount(), 0);

    // The one scripted OK answers the confirmation question asked before the backup.
    sample.Dialogs.Answers = {TModalResult::OK};
    Press(form, "ButtonBackupDataSets");
    QCOMPARE(sample.Dialogs.Questions(),
             (std::vector<std::string>{"Are you sure you want to backup datasets?"}));
    QCOMPARE(sample.Dialogs.Messages().back(), std::string("Backup finished!"));
    // The test expects the generated name to begin with "Backup_1_", the prefix followed by the
    // new id.
    QCOMPARE(Texts(backups, "BACKUPSID"), QStringList({"1"}));
    QVERIFY(Texts(backups, "BACKUPNAME").at(0).startsWith("Backup_1_"));
    // The time stamp shows as a date and a time, not as a number of days.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
    // The pattern accepts a date such as 2024-01-31, optionally followed by a time. A bare day
    // count would not match.
    QVERIFY2(stamp.match(Texts(backups, "TIMESTAMP").at(0)).hasMatch(),
             qPrintable(Texts(backups, "TIMESTAMP").at(0)));
    // The identifier and the time stamp are read-only, name and comment not.
    QVERIFY(!(backups.flags(Cell(backups, 0, "BACKUPSID")) & Qt::ItemIsEditable));
    // Only the name and the comment are typed in. Posting through the navigator writes them to
    // Backups.dbf.
    QVERIFY(!(backups.flags(Cell(backups, 0, "TIMESTAMP")) & Qt::ItemIsEditable));
    QVERIFY(backups.setData(Cell(backups, 0, "BACKUPNAME"), "Before the new frame"));
    QVERIFY(backups.setData(Cell(backups, 0, "COMMENT"), "sample plant as delivered"));
    form.Navigator("DBGridBackups")->Press(nbPost);
    // The file is read with an independent reader, so the check sees what reached the disk and not
    // the dataset's buffer. The test expects the name in the first value and the comment in the
    // third.
    const TIndependentTable listed =
        ReadIndependently(sample.Folder.filePath("Backups.dbf").toStdString());
    QCOMPARE(listed.Records.size(), size_t(1));
    QCOMPARE(listed.Records[0].Values[0], std::string("Before the new frame"));
    QCOMPARE(listed.Records[0].Values[2], std::string("sample plant as delivered"));

    // A change, then the restore (without the backup before it).
    TNimbQueryDataSet& products = sample.Module().Products;
    // Remembers the first product's description before overwriting it, so the restore can be shown
    // to bring it back.
    products.First();
    const std::string product = products.FieldByName("ProductDescription").AsString();
    products.Edit();
    products.FieldByName("ProductDescription").SetAsString("changed");
    products.Post();
    // With the box unchecked, the restore takes no new backup first. That is why the grid still
    // holds one row afterwards.
    form.CheckBox("CheckBoxDoBackupBeforeRestore")->setChecked(false);
    // Clearing the recorded dialogs makes Messages().back() refer to the restore and not to the
    // earlier backup.
    sample.Dialogs.Clear();
    sample.Dialogs.Answers = {TModalResult::OK};
    Press(form, "ButtonRestoreBackup");
    QCOMPARE(sample.Dialogs.Messages().back(), std::string("Restore finished!"));
    products.First();
    QCOMPARE(products.FieldByName("ProductDescription").AsString(), product);
    QCOMPARE(backups.rowCount(), 1);
    // The log names the backup by id and by its new name. It must contain no "Error".
    const QString log = form.Memo(TLogKind::BackupRestore)->toPlainText();
    QVERIFY(
        log.contains("Restoring backup from the backup record: Id= 1, backup name = Before "
                     "the new frame"));
    QVERIFY(!log.contains("Error"));

    // Lets pending paint events run so the grab shows the finished page.
    QCoreApplication::processEvents();
    const QString outFolder = QCoreApplication::applicationDirPath() + "/screenshots";
    // mkpath succeeds when the folder already exists, so repeated runs overwrite the picture.
    QDir().mkpath(outFolder);
    QVERIFY(
        form.grab().save(outFolder + "/SessionAdministration-TabSheetSessionBackupAndRestore.png"));

    // The navigator's delete asks and removes the backup from every table.
    form.Grid("DBGridBackups")->setCurrentIndex(Cell(backups, 0, "BACKUPNAME"));
    // Selects the backup row first, so the navigator's delete acts on it.
    sample.Dialogs.Clear();
    sample.Dialogs.Answers = {TModalResult::OK};
    form.Navigator("DBGridBackups")->Press(nbDelete);
    QCOMPARE(sample.Dialogs.Questions(), (std::vector<std::string>{"Delete record?"}));
    QCOMPARE(backups.rowCount(), 0);
    // After the cascade delete, the test expects Products.dbf in the sample folder to hold no
    // records.
    QVERIFY(
        ReadIndependently(sample.Folder.filePath("Products.dbf").toStdString()).Records.empty());
    QVERIFY(
        form.Memo(TLogKind::BackupRestore)
            ->toPlainText()
            .contains("Starting cascade delete in backup tables, for the backup record: Id= 1"));

    // Clearing the log empties the memo entirely.
    Press(form, "ButtonClearBackupLog");
    QVERIFY(form.Memo(TLogKind::BackupRestore)->toPlainText().isEmpty());
    // The switch follows the box, so checking it again leaves the checked state the page starts
    // with.
    form.CheckBox("CheckBoxDoBackupBeforeRestore")->setChecked(true);
}
