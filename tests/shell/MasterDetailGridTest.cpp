// The window's grids over real query datasets: a product master with its
// bill-of-materials detail, linked and kept consistent by a referential
// key, saved to their CSV tables after every change.

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QTest>

#include "ShellTests.h"
#include "platform/FileSystem.h"
#include "platform/ScriptedDialogs.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/NimbReferentialKey.h"
#include "shell/DBNavigator.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"

namespace {

// Two CSV tables in a temporary folder, opened through one connection and linked master to detail.
// The members are destroyed in reverse order, so the datasets go before the connection and the
// folder they save into is removed last.
struct TProductsAndBoms {
    QTemporaryDir Folder;
    TNimbConnection Connection;
    TNimbQueryDataSet Products;
    TNimbQueryDataSet Boms;
    TDataSource ProductsSource;
    TDataSource BomsSource;
    TNimbReferentialKey Key;

    // For example, "Boms" maps to "<temporary folder>/Boms.csv".
    std::string FilePath(const char* table) const {
        return Folder.filePath(QString("%1.csv").arg(table)).toStdString();
    }

    TProductsAndBoms() {
        ReplaceFileAtomically(FilePath("Products"),
                              "ProductsId;Product;ProductDescription;ProductBaseQuantity;"
                              "ProductUnits;Comment\r\n"
                              "1;\"A\";\"Bike A\";1;\"pcs\";\"\"\r\n"
                              "2;\"B\";\"Bike B\";1;\"pcs\";\"\"\r\n"
                              "3;\"C\";\"Bike C\";1;\"pcs\";\"\"\r\n");
        ReplaceFileAtomically(FilePath("Boms"),
                              "Product;BomsId;Component;ComponentDescription;"
                              "ComponentBaseQuantity;ComponentUnits;Comment\r\n"
                              "\"B\";1;\"B1\";\"Frame\";1;\"pcs\";\"\"\r\n"
                              "\"A\";2;\"A1\";\"Wheel\";2;\"pcs\";\"\"\r\n"
                              "\"B\";3;\"B2\";\"Chain\";1;\"pcs\";\"\"\r\n"
                              "\"C\";4;\"C1\";\"Saddle\";1;\"pcs\";\"\"\r\n");
        // The connection must point at the folder before the datasets are defined against it and
        // loaded.
        Connection.SetDatabasePath(Folder.path().toStdString());
        Connection.SetConnected(true);
        Define(Products, "Products",
               {"ProductsId", "Product", "ProductDescription", "ProductBaseQuantity",
                "ProductUnits", "Comment"});
        Define(Boms, "Boms",
               {"Product", "BomsId", "Component", "ComponentDescription", "ComponentBaseQuantity",
                "ComponentUnits", "Comment"});
        ProductsSource.SetDataSet(&Products);
        BomsSource.SetDataSet(&Boms);
        // Boms shows only the lines whose Product matches the current Products record, served
        // through ProductsSource.
        Boms.SetMasterFields({"Product"});
        Boms.SetMasterSource(&ProductsSource);
        // Joining Product to Product covers three cases. An update renames a product's bill lines,
        // an insert fills a new line's Product from the master, and a delete applies to the
        // product's lines.
        Key.SetMasterDataSet(&Products);
        Key.SetSlaveDataSet(&Boms);
        Key.SetJoinedFields({"Product=Product"});
        Key.SetReferentialKind(rkInsert | rkUpdate | rkDelete);
        Key.SetEnabled(true);
        // Each posted change is written back to the dataset's CSV file, which the rename test
        // reads afterwards.
        Products.SetPersistentSave(true);
        Boms.SetPersistentSave(true);
        Products.LoadTable();
        Boms.LoadTable();
        // Filtering is turned on only after both tables are loaded. First makes A current, so the
        // bill starts out showing A1 alone.
        Boms.SetMasterDetailFiltration(true);
        Boms.SetFiltered(true);
        Products.First();
    }

    // Both Id fields are AutoInc and the BaseQuantity fields are Float. Every other field is a
    // 50-character String, while non-string types get size 0.
    void Define(TNimbQueryDataSet& dataSet, const char* table,
                const std::vector<const char*>& fields) {
        dataSet.SetName(table);
        dataSet.SetNimbConnection(&Connection);
        dataSet.SetTableName(table);
        for (const char* field : fields) {
            const std::string name = field;
            TFieldType type = TFieldType::String;
            if (name == "ProductsId" || name == "BomsId") type = TFieldType::AutoInc;
            if (name.find("BaseQuantity") != std::string::npos) type = TFieldType::Float;
            dataSet.FieldDefs().Add(name, type, type == TFieldType::String ? 50 : 0);
        }
    }
};

// Reads the shown text of one field down every row of the grid. The cast assumes the grid's model
// is a TDataGridModel.
QStringList ColumnTexts(const TDataGrid* grid, const char* field) {
    const auto* model = static_cast<const TDataGridModel*>(grid->model());
    const int column = model->ColumnOfField(field);
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->data(model->index(row, column)).toString();
    }
    return texts;
}

}  // namespace

void TMasterDetailGridTest::ScrollingProductsFiltersBoms() {
    TProductsAndBoms data;
    QVERIFY(data.Products.TableLoaded());
    QVERIFY(data.Boms.TableLoaded());
    TFormMain form;
    // Binds the two grids to this fixture's sources. Any other data source name resolves to null
    // and stays unbound.
    form.BindDataSources([&](const std::string& name) -> TDataSource* {
        if (name == "DatasourceProducts") return &data.ProductsSource;
        if (name == "DatasourceBoms") return &data.BomsSource;
        return nullptr;
    });
    TDataGrid* products = form.Grid("DBGridProducts");
    TDataGrid* boms = form.Grid("DBGridBoms");
    // Each tester watches its model for the whole test and turns any inconsistent signal or index
    // into a QtTest failure.
    QAbstractItemModelTester productsTester(products->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester bomsTester(boms->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(ColumnTexts(products, "Product"), QStringList({"A", "B", "C"}));
    QCOMPARE(ColumnTexts(boms, "Component"), QStringList({"A1"}));

    // The user picks product B in the grid: the bill shows B's lines.
    products->setCurrentIndex(products->model()->index(1, 1));
    QCOMPARE(data.Products.FieldByName("Product").AsString(), std::string("B"));
    QCOMPARE(ColumnTexts(boms, "Component"), QStringList({"B1", "B2"}));
    // Pressing Last moves the dataset to C, and the grid's current row follows it to 2.
    form.Navigator("DBGridProducts")->Press(nbLast);
    QCOMPARE(products->currentIndex().row(), 2);
    QCOMPARE(ColumnTexts(boms, "Component"), QStringList({"C1"}));
}

void TMasterDetailGridTest::RenamingAProductInTheGridRenamesItsBillAndSaves() {
    TProductsAndBoms data;
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    TFormMain form;
    form.BindDataSources([&](const std::string& name) -> TDataSource* {
        if (name == "DatasourceProducts") return &data.ProductsSource;
        if (name == "DatasourceBoms") return &data.BomsSource;
        return nullptr;
    });
    TDataGrid* products = form.Grid("DBGridProducts");
    TDataGrid* boms = form.Grid("DBGridBoms");
    auto* model = static_cast<TDataGridModel*>(products->model());
    QAbstractItemModelTester productsTester(model,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester bomsTester(boms->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

    products->setCurrentIndex(model->index(1, 1));
    // The edit stays open in the dataset until the current row changes.
    QVERIFY(model->setData(model->index(1, model->ColumnOfField("Product")), "Z"));
    // Moving to another row posts the edit: the key renames B's bill lines.
    products->setCurrentIndex(model->index(0, 1));
    QCOMPARE(data.Products.State(), TDataSetState::Browse);
    QCOMPARE(ColumnTexts(products, "Product"), QStringList({"A", "Z", "C"}));
    // Back on the renamed product, its bill still shows B1 and B2, now stored under Z.
    products->setCurrentIndex(model->index(1, 1));
    QCOMPARE(ColumnTexts(boms, "Component"), QStringList({"B1", "B2"}));
    QVERIFY(ReadWholeFile(data.FilePath("Products")).find("\"Z\"") != std::string::npos);
    const std::string bomsFile = ReadWholeFile(data.FilePath("Boms"));
    QVERIFY(bomsFile.find("\"B\"") == std::string::npos);
    QVERIFY(bomsFile.find("\"Z\";1;\"B1\"") != std::string::npos);
    QVERIFY(dialogs.Events.empty());

    // A new bill line typed for Z is filled in with the product (insert key).
    form.Navigator("DBGridBoms")->Press(nbInsert);
    auto* bomsModel = static_cast<TDataGridModel*>(boms->model());
    QCOMPARE(bomsModel->rowCount(), 3);
    const int pending = bomsModel->PendingRow();
    QVERIFY(
        bomsModel->setData(bomsModel->index(pending, bomsModel->ColumnOfField("Component")), "Z3"));
    // After Post the pending row is gone. BomsId takes 5, the next after 4, and the insert key
    // fills Product with "Z".
    form.Navigator("DBGridBoms")->Press(nbPost);
    QCOMPARE(bomsModel->PendingRow(), -1);
    QCOMPARE(ColumnTexts(boms, "Component").size(), 3);
    QVERIFY(ReadWholeFile(data.FilePath("Boms")).find("\"Z\";5;\"Z3\"") != std::string::npos);
}
