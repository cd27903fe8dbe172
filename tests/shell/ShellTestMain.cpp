/*
 * Runs each test class of the window layer in turn under one QApplication, giving every class the
 * same command-line arguments. It exits with 1 if any class reported a failure, otherwise with 0.
 * Each test object lives in its own block, so it is destroyed before the next class starts.
 */
#include <QApplication>
#include <QTest>

#include "ShellTests.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervane"));
    int failures = 0;
    {
        TDataGridModelTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TFormMainTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TMasterDetailGridTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TShellPartsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TProgramTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TOptionsPageTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TReportWindowTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TDatasetDialogsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TImportPageTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TBackupPageTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TExplainWindowTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TScreenshotTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    // qExec returns the number of failed test functions of its class, so failures is their sum
    // over all classes.
    return failures == 0 ? 0 : 1;
}
