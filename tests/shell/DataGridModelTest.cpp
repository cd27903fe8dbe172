// The grid model and view over an in-memory dataset.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "ShellTests.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "platform/ScriptedDialogs.h"
#include "recordbuffer/NimbBufDataset.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/GuardedCall.h"
#include "shell/MainWindowGrids.h"

namespace {

// prefix followed by the number ("P7").
std::string Numbered(const char* prefix, int number) {
    // Used to give each generated record a distinct product text, such as Numbered("P", 999)
    // giving "P999".
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

// Column positions in the order ProductColumns returns them, so tests can name a column instead of
// using a bare index.
enum { IdColumn, ProductColumn, QtyColumn, ActiveColumn };

// Only the Id column is built with the third flag set. FloatsBooleansAndDisplayFormat expects that
// column to refuse edits.
std::vector<TGridColumn> ProductColumns() {
    TGridColumn id{"Id", "Id", true, false, ""};
    TGridColumn product{"Product", "", false, false, ""};
    TGridColumn qty{"Qty", "Quantity", false, false, ""};
    TGridColumn active{"Active", "", false, false, ""};
    return {id, product, qty, active};
}

// A dataset of products shown by a model, as a grid would.
struct TFixture {
    // DataSet is declared before Model, so the model is destroyed first and never outlives the
    // dataset it is bound to.
    TNimbBufDataset DataSet;
    TDataGridModel Model{ProductColumns()};

    // The constructor only defines the fields and binds the model. Each test calls CreateDataset
    // itself before adding records.
    TFixture() {
        DataSet.SetName("Products");
        DataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
        DataSet.FieldDefs().Add("Product", TFieldType::String, 20);
        DataSet.FieldDefs().Add("Qty", TFieldType::Float);
        DataSet.FieldDefs().Add("Active", TFieldType::Boolean);
        DataSet.SetMaxIndexesCount(12);
        Model.SetDataSet(&DataSet);
    }

    // Id is AutoInc and is not set here. The dataset numbers the records 1, 2, 3 in the order they
    // are added.
    void Add(const std::string& product, double qty) {
        DataSet.Append();
        DataSet.FieldByName("Product").SetAsString(product);
        DataSet.FieldByName("Qty").SetAsFloat(qty);
        DataSet.Post();
    }

    // Reads the display role, which is the text a grid cell shows.
    QString Shown(int row, int column = ProductColumn) const {
        return Model.data(Model.index(row, column)).toString();
    }

    QStringList ShownProducts() const {
        QStringList products;
        for (int row = 0; row < Model.rowCount(); ++row) products << Shown(row);
        return products;
    }
};

// Empty when the model shows exactly the dataset's visible records (and the
// pending one) with the dataset's current row; the difference otherwise.
std::string Mirror(const TFixture& fixture) {
    // A pending row has no dataset record yet, so rows after it map one back. For example, with
    // pending row 2, model row 3 reads dataset row 2. The current row is compared only when
    // nothing is pending.
    const TDataSet& dataSet = fixture.DataSet;
    const TDataGridModel& model = fixture.Model;
    const int pending = model.PendingRow();
    const int expectedRows = dataSet.VisibleRecordCount() + (pending >= 0 ? 1 : 0);
    if (model.rowCount() != expectedRows) {
        return "rows " + std::to_string(model.rowCount()) + " != " + std::to_string(expectedRows);
    }
    const int field = dataSet.FindField("Product")->Index();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (row == pending) continue;
        const int dataSetRow = pending >= 0 && row > pending ? row - 1 : row;
        const std::string expected = dataSet.ReadVisibleField(dataSetRow, field).ToString();
        if (fixture.Shown(row).toStdString() != expected) {
            return "row " + std::to_string(row) + " shows " + fixture.Shown(row).toStdString() +
                   " instead of " + expected;
        }
    }
    if (pending < 0 && model.CurrentRow() != dataSet.CurrentVisibleRow()) {
        return "current row " + std::to_string(model.CurrentRow()) +
               " != " + std::to_string(dataSet.CurrentVisibleRow());
    }
    return std::string();
}

// The do/while(false) makes the macro a single statement after an if. The difference string stays
// alive while QVERIFY2 reads c_str().
#define VERIFY_MIRROR(fixture)                            \
    do {                                                  \
        const std::string difference = Mirror(fixture);   \
        QVERIFY2(difference.empty(), difference.c_str()); \
    } while (false)

}  // namespace

// Runs the dataset through appends, inserts, sorting, edits, deletes, filtering, freezing, closing
// and reopening. The model must mirror it after every step, and the tester checks each signal the
// model sends.
void TDataGridModelTest::ModelStaysConsistentUnderDatasetScript() {
    TFixture fixture;
    QAbstractItemModelTester tester(&fixture.Model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TNimbBufDataset& dataSet = fixture.DataSet;
    dataSet.CreateDataset();
    VERIFY_MIRROR(fixture);
    // The quantity is the letter minus 'A': E is 4, B is 1, D is 3, A is 0 and C is 2. The filter
    // step below relies on these values.
    for (const char* product : {"E", "B", "D", "A", "C"}) fixture.Add(product, product[0] - 'A');
    VERIFY_MIRROR(fixture);
    QCOMPARE(fixture.ShownProducts(), QStringList({"E", "B", "D", "A", "C"}));

    // Insert before the third record, as the navigator's insert does.
    dataSet.SetRecNo(3);
    // With record 3 ("D") current, the insert opens a pending row at zero-based row 2. The posted
    // "X" appears between "B" and "D".
    fixture.Model.InsertRecord();
    QCOMPARE(fixture.Model.PendingRow(), 2);
    VERIFY_MIRROR(fixture);
    dataSet.FieldByName("Product").SetAsString("X");
    dataSet.Post();
    VERIFY_MIRROR(fixture);
    QCOMPARE(fixture.ShownProducts(), QStringList({"E", "B", "X", "D", "A", "C"}));

    // Indexing on Product reorders the rows alphabetically. The model must follow with the new
    // order.
    dataSet.SetIndexFieldNames("Product");
    VERIFY_MIRROR(fixture);
    QCOMPARE(fixture.ShownProducts(), QStringList({"A", "B", "C", "D", "E", "X"}));

    // An edit that moves the record in the sorted order.
    QVERIFY(dataSet.Locate("Product", TVariant("E")));
    // "E" renamed to "AA" jumps from the last row to the second, so the model must move the row
    // and not just repaint it.
    dataSet.Edit();
    dataSet.FieldByName("Product").SetAsString("AA");
    dataSet.Post();
    VERIFY_MIRROR(fixture);
    QCOMPARE(fixture.ShownProducts(), QStringList({"A", "AA", "B", "C", "D", "X"}));

    QVERIFY(dataSet.Locate("Product", TVariant("B")));
    // Deleting "B" leaves A, AA, C, D and X.
    dataSet.Delete();
    VERIFY_MIRROR(fixture);

    // Only AA (4, from E) and D (3) have Qty above 2. X was posted without a quantity, and A (0)
    // and C (2) are filtered out.
    dataSet.SetFilter("Qty > 2");
    dataSet.SetFiltered(true);
    VERIFY_MIRROR(fixture);
    QCOMPARE(fixture.ShownProducts(), QStringList({"AA", "D"}));
    // F has Qty 0 and stays hidden, so it adds no row. G has 9 and appears.
    fixture.Add("F", 0);  // hidden by the filter
    fixture.Add("G", 9);
    VERIFY_MIRROR(fixture);
    dataSet.SetFiltered(false);
    VERIFY_MIRROR(fixture);

    // Changes made while controls are disabled reach the model only when they are enabled again.
    // The mirror is checked once, after the thaw.
    dataSet.DisableControls();
    fixture.Add("H", 1);
    dataSet.First();
    dataSet.Delete();
    dataSet.EnableControls();
    VERIFY_MIRROR(fixture);

    // The same field is sorted twice, and the mirror must hold after each sort.
    dataSet.SortByField("Qty");
    VERIFY_MIRROR(fixture);
    dataSet.SortByField("Qty");
    VERIFY_MIRROR(fixture);

    // An appended pending row that is cancelled must disappear from the model again.
    fixture.Model.AppendRecord();
    VERIFY_MIRROR(fixture);
    dataSet.Cancel();
    VERIFY_MIRROR(fixture);

    // A closed dataset shows no rows. Reopening it must rebuild the model from the records.
    dataSet.Close();
    QCOMPARE(fixture.Model.rowCount(), 0);
    dataSet.Open();
    VERIFY_MIRROR(fixture);
}

// The pending row is appended at the end (row 2) even though the dataset is indexed on Product.
// After the post, "C" moves to its sorted place at row 1 and the current row follows it. Id 3
// comes from AutoInc after two records. The test expects no dialog at any point.
void TDataGridModelTest::PendingInsertRowAndPost() {
    TFixture fixture;
    QAbstractItemModelTester tester(&fixture.Model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.DataSet.CreateDataset();
    fixture.DataSet.SetIndexFieldNames("Product");
    fixture.Add("B", 1);
    fixture.Add("D", 2);
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);

    fixture.Model.AppendRecord();
    QCOMPARE(fixture.Model.rowCount(), 3);
    QCOMPARE(fixture.Model.PendingRow(), 2);
    QCOMPARE(fixture.Model.CurrentRow(), 2);
    QVERIFY(fixture.Model.setData(fixture.Model.index(2, ProductColumn), "C"));
    QCOMPARE(fixture.Shown(2), QString("C"));
    QCOMPARE(fixture.DataSet.State(), TDataSetState::Insert);

    fixture.DataSet.Post();
    QCOMPARE(fixture.Model.PendingRow(), -1);
    QCOMPARE(fixture.ShownProducts(), QStringList({"B", "C", "D"}));
    QCOMPARE(fixture.Model.CurrentRow(), 1);
    QCOMPARE(fixture.Shown(1, IdColumn), QString("3"));
    QVERIFY(dialogs.Events.empty());
}

// The BeforePost rule shows a message, cancels the record and throws EAbort. The test expects
// GuardedCall to return false for that call, and AfterPost counts only the posts that succeed.
void TDataGridModelTest::TypingRunsRecordRulesThroughEditPost() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    fixture.Add("A", 1);
    int posted = 0;
    fixture.DataSet.BeforePost = [](TDataSet& dataSet) {
        if (dataSet.FieldByName("Product").AsString().empty()) {
            Dialogs().ShowMessage("Product code must not be empty!");
            dataSet.Cancel();
            throw EAbort();
        }
    };
    fixture.DataSet.AfterPost = [&posted](TDataSet&) { ++posted; };
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);

    // A new record with an empty code is discarded with the rule's message.
    fixture.Model.AppendRecord();
    // Only Qty is typed, so Product stays empty. LeaveGrid's post then trips the rule, and the new
    // record is dropped.
    QVERIFY(fixture.Model.setData(fixture.Model.index(1, QtyColumn), "5"));
    QVERIFY(!GuardedCall([&]() { fixture.Model.LeaveGrid(); }));
    QCOMPARE(dialogs.Messages(), std::vector<std::string>({"Product code must not be empty!"}));
    QCOMPARE(fixture.Model.rowCount(), 1);
    QCOMPARE(fixture.DataSet.RecordCount(), 1);
    QCOMPARE(posted, 0);

    // Typing over an existing record edits it and posts through the rules.
    QVERIFY(fixture.Model.setData(fixture.Model.index(0, ProductColumn), "Z"));
    // Typing into a browsed record puts the dataset into Edit. The record is posted only when
    // LeaveGrid runs.
    QCOMPARE(fixture.DataSet.State(), TDataSetState::Edit);
    QCOMPARE(fixture.Shown(0), QString("Z"));
    fixture.Model.LeaveGrid();
    QCOMPARE(posted, 1);
    QCOMPARE(fixture.DataSet.FieldByName("Product").AsString(), std::string("Z"));

    // A value the field refuses is reported and changes nothing.
    dialogs.Clear();
    // setData returns false and the field's message is shown. Cancel then drops the edit, so Qty
    // keeps its value of 1.
    QVERIFY(!fixture.Model.setData(fixture.Model.index(0, QtyColumn), "abc"));
    QCOMPARE(dialogs.Messages(), std::vector<std::string>({"\"abc\" is not a valid float"}));
    fixture.DataSet.Cancel();
    QCOMPARE(fixture.DataSet.FieldByName("Qty").AsFloat(), 1.0);

    // A typed text longer than its field (20) is refused with the field's size.
    dialogs.Clear();
    // The text is 25 bytes against a field size of 20. The message gives both numbers and the
    // field name.
    QVERIFY(
        !fixture.Model.setData(fixture.Model.index(0, ProductColumn), "HYDRAULIC-PUMP-ASSEMBLY-A"));
    QCOMPARE(dialogs.Messages(),
             std::vector<std::string>({"The text entered in the field \"Product\" is 25 bytes "
                                       "long, but the field holds at most 20 bytes. Please, "
                                       "shorten it."}));
    fixture.DataSet.Cancel();
    QCOMPARE(fixture.DataSet.FieldByName("Product").AsString(), std::string("Z"));
}

// Moving to another row must first post the pending edit, and then find the target by its record
// and not by its old row number.
void TDataGridModelTest::MovingToAnotherRowPostsThePendingEdit() {
    TFixture fixture;
    QAbstractItemModelTester tester(&fixture.Model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.DataSet.CreateDataset();
    fixture.DataSet.SetIndexFieldNames("Product");
    for (const char* product : {"A", "B", "C", "D"}) fixture.Add(product, 1);
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);

    fixture.DataSet.First();
    // Before the post, row 2 is "C". Posting sends "Z" to the end, so "C" ends up at row 1, and
    // the move still lands on it.
    QVERIFY(fixture.Model.setData(fixture.Model.index(0, ProductColumn), "Z"));
    // Row 2 is "C"; posting moves "Z" to the end, and the move still lands on "C".
    fixture.Model.MoveToRow(2);
    QCOMPARE(fixture.DataSet.State(), TDataSetState::Browse);
    QCOMPARE(fixture.ShownProducts(), QStringList({"B", "C", "D", "Z"}));
    QCOMPARE(fixture.DataSet.FieldByName("Product").AsString(), std::string("C"));
    QCOMPARE(fixture.Model.CurrentRow(), 1);
}

// DisableControls counts its calls, so the model wakes only on the second EnableControls. While
// frozen, it keeps its old row count and returns no data. On waking, it resets once instead of
// sending 1000 insertions. FrozenChanged fires twice, once to freeze and once to thaw.
void TDataGridModelTest::FrozenDatasetIsIgnoredAndResetsOnce() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    fixture.Add("A", 1);
    QSignalSpy inserted(&fixture.Model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&fixture.Model, &QAbstractItemModel::modelReset);
    QSignalSpy frozen(&fixture.Model, &TDataGridModel::FrozenChanged);

    fixture.DataSet.DisableControls();
    fixture.DataSet.DisableControls();  // counted
    for (int count = 0; count < 1000; ++count) fixture.Add(Numbered("P", count), count);
    QCOMPARE(fixture.Model.rowCount(), 1);
    QVERIFY(!fixture.Model.data(fixture.Model.index(0, ProductColumn)).isValid());
    fixture.DataSet.EnableControls();
    QCOMPARE(reset.count(), 0);
    fixture.DataSet.EnableControls();

    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(frozen.count(), 2);
    QCOMPARE(fixture.Model.rowCount(), 1001);
    // No index is set, so records stay in append order. The last one, "P999", lands at row 1000
    // after "A".
    QCOMPARE(fixture.Shown(1000), QString("P999"));
}

// The first click on a title sorts ascending through an index named after the field. A second
// click on the same title sorts descending. After SetSortable(false), clicks change nothing.
void TDataGridModelTest::TitleClickSortsAscendingThenDescending() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    for (const char* product : {"B", "C", "A"}) fixture.Add(product, 1);
    TDataGrid grid("DBGridTest", &fixture.Model);
    QHeaderView* header = grid.horizontalHeader();

    emit header->sectionClicked(ProductColumn);
    QCOMPARE(fixture.ShownProducts(), QStringList({"A", "B", "C"}));
    QCOMPARE(fixture.DataSet.IndexName(), std::string("Product__IdxA"));
    emit header->sectionClicked(ProductColumn);
    QCOMPARE(fixture.ShownProducts(), QStringList({"C", "B", "A"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    fixture.Model.SetSortable(false);
    emit header->sectionClicked(IdColumn);
    QCOMPARE(fixture.ShownProducts(), QStringList({"C", "B", "A"}));
}

// The filter Qty >= 5 leaves P5 to P9, so Last puts the view on row 4. Row 1 is therefore "P6".
void TDataGridModelTest::ViewFollowsCursorAndMovesItUnderFilter() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    for (int count = 0; count < 10; ++count) fixture.Add(Numbered("P", count), count);
    fixture.DataSet.SetFilter("Qty >= 5");
    fixture.DataSet.SetFiltered(true);
    TDataGrid grid("DBGridTest", &fixture.Model);
    int scrolls = 0;
    fixture.DataSet.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };

    fixture.DataSet.Last();
    QCOMPARE(grid.currentIndex().row(), 4);
    scrolls = 0;
    grid.setCurrentIndex(fixture.Model.index(1, ProductColumn));
    QCOMPARE(fixture.DataSet.FieldByName("Product").AsString(), std::string("P6"));
    // Selecting a row moves the dataset straight to that record, so AfterScroll fires exactly
    // once.
    QCOMPARE(scrolls, 1);  // one move, not a walk
    // Another column of the same row does not move the dataset.
    grid.setCurrentIndex(fixture.Model.index(1, QtyColumn));
    // The row has not changed, so no scroll happens.
    QCOMPARE(scrolls, 1);
}

// Cancel keeps both records. The question is asked as a Confirmation. After the OK answer, only
// the current record ("B", the last one added) is deleted.
void TDataGridModelTest::DeleteAsksFirst() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    fixture.Add("A", 1);
    fixture.Add("B", 1);
    TDataGrid grid("DBGridTest", &fixture.Model);
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);

    dialogs.Answers = {TModalResult::Cancel};
    grid.ConfirmAndDeleteCurrent();
    QCOMPARE(fixture.DataSet.RecordCount(), 2);
    QCOMPARE(dialogs.Questions(), std::vector<std::string>({"Delete record?"}));
    QCOMPARE(dialogs.Events[0].Type, TMsgDlgType::Confirmation);

    dialogs.Answers = {TModalResult::OK};
    grid.ConfirmAndDeleteCurrent();
    QCOMPARE(fixture.DataSet.RecordCount(), 1);
    QCOMPARE(fixture.ShownProducts(), QStringList({"A"}));
}

// Focus changes arrive through the event loop, which is why QTRY_ waits for them. A grid that
// loses focus drops a pending record nobody typed into, and posts one that was changed.
void TDataGridModelTest::LeavingTheGridDropsAnUnchangedRecord() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    fixture.Add("A", 1);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TDataGrid("DBGridTest", &fixture.Model, &window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());

    fixture.Model.AppendRecord();
    QCOMPARE(fixture.Model.rowCount(), 2);
    other->setFocus();
    QTRY_COMPARE(fixture.DataSet.State(), TDataSetState::Browse);
    QCOMPARE(fixture.Model.rowCount(), 1);
    QCOMPARE(fixture.DataSet.RecordCount(), 1);

    // A changed record is posted, not lost.
    grid->setFocus();
    // Focus must be back on the grid before appending again, or the next focus change would not
    // count as leaving the grid.
    QTRY_VERIFY(grid->hasFocus());
    fixture.Model.AppendRecord();
    QVERIFY(fixture.Model.setData(fixture.Model.index(1, ProductColumn), "B"));
    other->setFocus();
    QTRY_COMPARE(fixture.DataSet.State(), TDataSetState::Browse);
    QCOMPARE(fixture.DataSet.RecordCount(), 2);
    QCOMPARE(fixture.ShownProducts(), QStringList({"A", "B"}));
}

// TNumberFormatScope(',') makes the comma the decimal separator. The display format adds two
// decimals and a thousands separator, so 1234.5 shows as "1.234,50". The edit role keeps the plain
// "1,5" for typing.
void TDataGridModelTest::FloatsBooleansAndDisplayFormat() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    fixture.Add("A", 1.5);
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);
    TNumberFormatScope comma(',');

    QCOMPARE(fixture.Shown(0, QtyColumn), QString("1,5"));
    fixture.DataSet.FieldByName("Qty").Display().DisplayFormat = "#,##0.00";
    QCOMPARE(fixture.Shown(0, QtyColumn), QString("1,50"));
    QCOMPARE(fixture.Model.data(fixture.Model.index(0, QtyColumn), Qt::EditRole).toString(),
             QString("1,5"));
    QVERIFY(fixture.Model.setData(fixture.Model.index(0, QtyColumn), "1234,5"));
    fixture.DataSet.Post();
    QCOMPARE(fixture.DataSet.FieldByName("Qty").AsFloat(), 1234.5);
    QCOMPARE(fixture.Shown(0, QtyColumn), QString("1.234,50"));

    // A Boolean column is a check box: it is checkable but not editable, and it shows no text. Its
    // value comes through CheckStateRole.
    const QModelIndex active = fixture.Model.index(0, ActiveColumn);
    QVERIFY(fixture.Model.flags(active) & Qt::ItemIsUserCheckable);
    QVERIFY(!(fixture.Model.flags(active) & Qt::ItemIsEditable));
    QVERIFY(!fixture.Model.data(active).isValid());
    QCOMPARE(fixture.Model.data(active, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(fixture.Model.setData(active, Qt::Checked, Qt::CheckStateRole));
    fixture.DataSet.Post();
    QVERIFY(fixture.DataSet.FieldByName("Active").AsBoolean());
    QCOMPARE(fixture.Model.data(active, Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Shaded and read-only columns refuse edits.
    QVERIFY(!(fixture.Model.flags(fixture.Model.index(0, IdColumn)) & Qt::ItemIsEditable));
    // A read-only model refuses the edit silently. No dialog is recorded and the text is
    // unchanged.
    fixture.Model.SetReadOnly(true);
    QVERIFY(!fixture.Model.setData(fixture.Model.index(0, ProductColumn), "Q"));
    QCOMPARE(fixture.Shown(0), QString("A"));
    QVERIFY(dialogs.Events.empty());
}

// The row colours come from the main window's style rule for DBGridSingleMRPComponents. The first
// row has a shortage of 5 and the second has none.
void TDataGridModelTest::ShadingAndRowColouring() {
    TNimbBufDataset dataSet;
    dataSet.SetName("SingleMRPComponents");
    for (const char* name : {"SingleMRPComponentsId"})
        dataSet.FieldDefs().Add(name, TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Component", TFieldType::String, 20);
    dataSet.FieldDefs().Add("ComponentRequiredQuantity", TFieldType::Float);
    dataSet.FieldDefs().Add("ComponentShortageQuantity", TFieldType::Float);
    dataSet.CreateDataset();
    // Both rows require 10, and only the shortage differs.
    for (double shortage : {5.0, 0.0}) {
        dataSet.Append();
        dataSet.FieldByName("Component").SetAsString("C");
        dataSet.FieldByName("ComponentRequiredQuantity").SetAsFloat(10);
        dataSet.FieldByName("ComponentShortageQuantity").SetAsFloat(shortage);
        dataSet.Post();
    }
    const TGridSpec& spec = MainWindowGrid("DBGridSingleMRPComponents");
    TDataGridModel model(spec.Columns);
    model.SetStyleRule(MainWindowStyleRule(spec.Name));
    model.SetDataSet(&dataSet);
    const int component = model.ColumnOfField("Component");
    const int required = model.ColumnOfField("ComponentRequiredQuantity");
    const int shortage = model.ColumnOfField("ComponentShortageQuantity");
    const auto background = [&](int row, int column) {
        return model.data(model.index(row, column), Qt::BackgroundRole);
    };

    // The short row is yellow with its shortage in red bold; the editable
    // required quantity keeps the window colour.
    QCOMPARE(background(0, component).value<QColor>(), YellowColor());
    // The required quantity keeps the window colour on both rows, while the other columns change
    // with the row's state.
    QCOMPARE(background(0, required).value<QColor>(), WindowColor());
    QCOMPARE(model.data(model.index(0, shortage), Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::red));
    QVERIFY(model.data(model.index(0, shortage), Qt::FontRole).value<QFont>().bold());
    // The other row: shaded columns sky blue, nothing emphasised.
    QCOMPARE(background(1, component).value<QColor>(), SkyBlueColor());
    // In the row without a shortage, the shaded columns are sky blue and the shortage gets no
    // foreground colour.
    QCOMPARE(background(1, required).value<QColor>(), WindowColor());
    QVERIFY(!model.data(model.index(1, shortage), Qt::ForegroundRole).isValid());
}

// The fixture, and with it the dataset, is destroyed while this second model is still bound to it.
// The model must drop the pointer, return no data, and accept MoveToRow and rebinding to nullptr.
void TDataGridModelTest::DatasetDestroyedFirstShowsNothing() {
    auto fixture = std::make_unique<TFixture>();
    fixture->DataSet.CreateDataset();
    fixture->Add("A", 1);
    TDataGridModel model(ProductColumns());
    model.SetDataSet(&fixture->DataSet);
    QCOMPARE(model.data(model.index(0, ProductColumn)).toString(), QString("A"));
    fixture.reset();
    QVERIFY(model.DataSet() == nullptr);
    QVERIFY(!model.data(model.index(0, ProductColumn)).isValid());
    model.MoveToRow(0);
    model.SetDataSet(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

// A grid on a background tab goes dormant after UpdateDormancy and shows no rows. Changes made
// meanwhile send no signals. Bringing the tab forward resets the model once, restores all 51 rows,
// and puts the view on the row Last chose (50).
void TDataGridModelTest::GridsOnHiddenPagesSleepAndWake() {
    TFixture fixture;
    fixture.DataSet.CreateDataset();
    fixture.Add("A", 1);
    QTabWidget pages;
    auto* grid = new TDataGrid("DBGridTest", &fixture.Model);
    pages.addTab(new QWidget(), "First");
    pages.addTab(grid, "Second");
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    grid->UpdateDormancy();            // as the main window does when it is shown
    QVERIFY(fixture.Model.Dormant());  // its page is in the background
    QCOMPARE(fixture.Model.rowCount(), 0);

    QSignalSpy reset(&fixture.Model, &QAbstractItemModel::modelReset);
    for (int count = 0; count < 50; ++count) fixture.Add(Numbered("P", count), count);
    fixture.DataSet.Last();
    QCOMPARE(reset.count(), 0);  // nothing reaches a sleeping grid

    pages.setCurrentIndex(1);
    QVERIFY(!fixture.Model.Dormant());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(fixture.Model.rowCount(), 51);
    QCOMPARE(grid->currentIndex().row(), 50);
    VERIFY_MIRROR(fixture);
    // Switching back to the first tab puts the grid to sleep again.
    pages.setCurrentIndex(0);
    QVERIFY(fixture.Model.Dormant());
}
