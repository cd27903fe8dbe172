// Pictures of every page of the window on the sample plant, written to
// "screenshots" beside the test program, for a person to look at.
//
// Until the planning data module exists, the shown datasets are built here
// from the planning schema (fields, table, design order, master link) and
// filled from a copy of the sample plant's CSV tables.

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ShellTests.h"
#include "planning/PlanningSchema.h"
#include "platform/FileSystem.h"
#include "platform/ScriptedDialogs.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "shell/DataGrid.h"
#include "shell/FormMain.h"

#ifndef MERVANE_SOURCE_DIR
#define MERVANE_SOURCE_DIR "."
#endif

namespace {

TFieldType FieldTypeOf(TSchemaFieldType type) {
    switch (type) {
        case TSchemaFieldType::String:
            return TFieldType::String;
        case TSchemaFieldType::FixedChar:
            return TFieldType::FixedChar;
        case TSchemaFieldType::Integer:
            return TFieldType::Integer;
        case TSchemaFieldType::AutoInc:
            return TFieldType::AutoInc;
        case TSchemaFieldType::Float:
            return TFieldType::Float;
        case TSchemaFieldType::Boolean:
            return TFieldType::Boolean;
        case TSchemaFieldType::DateTime:
            break;
    }
    return TFieldType::DateTime;
}

// The shown datasets of the schema with their data sources and links.
struct TSampleDatasets {
    TNimbConnection Connection;
    std::vector<std::unique_ptr<TNimbQueryDataSet>> DataSets;
    std::map<std::string, std::unique_ptr<TDataSource>> Sources;
    std::vector<std::string> Failures;  // datasets that could not be opened

    explicit TSampleDatasets(const std::string& folder) {
        Connection.SetDatabasePath(folder);
        Connection.SetConnected(true);
        std::map<std::string, TNimbQueryDataSet*> byName;
        for (const TDatasetSchema& schema : PlanningSchema()) {
            if (schema.Group == TDatasetGroup::Working || schema.DataSource.empty()) continue;
            auto dataSet = std::make_unique<TNimbQueryDataSet>();
            dataSet->SetName(schema.Name);
            dataSet->SetNimbConnection(&Connection);
            dataSet->SetTableName(schema.TableName);
            for (const TFieldSchema& field : schema.Fields) {
                dataSet->FieldDefs().Add(field.Name, FieldTypeOf(field.Type), field.Size);
            }
            Sources[schema.DataSource] = std::make_unique<TDataSource>(dataSet.get());
            byName[schema.Name] = dataSet.get();
            DataSets.push_back(std::move(dataSet));
        }
        for (const TDatasetSchema& schema : PlanningSchema()) {
            if (byName.count(schema.Name) == 0 || schema.MasterSource.empty()) continue;
            TNimbQueryDataSet* detail = byName[schema.Name];
            detail->SetMasterFields(schema.MasterFields);
            detail->SetMasterSource(Sources[schema.MasterSource].get());
        }
        for (auto& dataSet : DataSets) {
            const bool hasTable = FileExists(dataSet->TableFilePath());
            if (!(hasTable ? dataSet->LoadTable() : dataSet->OpenEmpty())) {
                Failures.push_back(dataSet->Name() + ": " + dataSet->LastErrorText());
            }
        }
        for (const TDatasetSchema& schema : PlanningSchema()) {
            if (byName.count(schema.Name) == 0) continue;
            TNimbQueryDataSet* dataSet = byName[schema.Name];
            if (dataSet->Active() && !schema.IndexFieldNames.empty()) {
                dataSet->SetIndexFieldNames(schema.IndexFieldNames);
            }
            if (!schema.Filtered) continue;
            byName[schema.Name]->SetMasterDetailFiltration(true);
            byName[schema.Name]->SetFiltered(true);
        }
        for (auto& dataSet : DataSets) {
            if (dataSet->Active()) dataSet->First();
        }
    }

    TDataSource* Source(const std::string& name) {
        const auto found = Sources.find(name);
        return found == Sources.end() ? nullptr : found->second.get();
    }
};

void CopyFolder(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + "/" + name, to + "/" + name);
    }
}

}  // namespace

void TScreenshotTest::EveryPageOnTheSamplePlant() {
    QTemporaryDir folder;
    CopyFolder(QStringLiteral(MERVANE_SOURCE_DIR "/examples/bicycle-workshop"), folder.path());
    TScriptedDialogs dialogs;  // a missing table's message must not block
    TDialogsScope scope(dialogs);
    TSampleDatasets sample(folder.path().toStdString());
    for (const std::string& failure : sample.Failures) qWarning("%s", failure.c_str());
    QVERIFY(sample.Failures.empty());
    TFormMain form;
    form.BindDataSources([&](const std::string& name) { return sample.Source(name); });
    form.resize(1600, 1000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QString outFolder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(outFolder);
    int pictures = 0;
    const auto shoot = [&](const QString& name) {
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(outFolder + "/" + name + ".png"));
        ++pictures;
    };
    QTabWidget* top = form.PageControl("PageControl1");
    QTabWidget* tables = form.PageControl("PageControl2");
    QTabWidget* calculation = form.PageControl("PageControlSingleMRP");
    QTabWidget* multiple = form.PageControl("PageControlMultipleMRP");
    top->setCurrentIndex(0);
    for (int page = 0; page < tables->count(); ++page) {
        tables->setCurrentIndex(page);
        shoot("Tables-" + tables->currentWidget()->objectName());
    }
    top->setCurrentIndex(1);
    calculation->setCurrentIndex(0);
    shoot("MRPCalculation-TabSheetSingleProduct");
    calculation->setCurrentIndex(1);
    for (int page = 0; page < multiple->count(); ++page) {
        multiple->setCurrentIndex(page);
        shoot("MRPCalculation-" + multiple->currentWidget()->objectName());
    }
    top->setCurrentIndex(2);
    shoot("MaterialsUsageList");
    QCOMPARE(pictures, 4 + 1 + 5 + 1);
    // The sample plant fills the master data grids.
    QVERIFY(form.Grid("DBGridProducts")->model()->rowCount() > 0);
    QVERIFY(form.Grid("DBGridBoms")->model()->rowCount() > 0);
}
