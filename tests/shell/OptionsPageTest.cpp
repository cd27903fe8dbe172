// The "Global Options" page: its grid and navigator, the first options
// record typed into the empty grid, and "Apply Options" reaching every grid
// (decimal comma, two-decimal display format) and the tables saved
// afterwards.

#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "SampleProgram.h"
#include "ShellTests.h"
#include "platform/NumberFormat.h"
#include "shell/DBNavigator.h"
#include "shell/MainWindowGrids.h"

namespace {

// Object name under which the form registers the options grid and its navigator; every helper and
// test below looks both up by this exact string.
constexpr const char* kOptionsGrid = "DBGridGlobaOptions";

// Types a value into the options record through the grid and posts it.
void TypeOption(TSampleProgram& program, const char* field, const QString& text) {
    TDataGridModel& options = program.Model(kOptionsGrid);
    TDBNavigator* navigator = program.Form().Navigator(kOptionsGrid);
    // Row 0 is the only options record. On a first run it is the pending row opened by the Down
    // key, so the first post appends it and later calls edit that same record in place.
    QVERIFY(options.setData(Cell(options, 0, field), text));
    // Posting commits the typed value to the options dataset; the tests then read the saved table
    // or apply the options, so an unposted value would reach neither.
    navigator->Press(nbPost);
}

void PressApplyOptions(TSampleProgram& program) {
    // Drops earlier dialog records so the comparison below sees only the messages of this one
    // click.
    program.Dialogs.Clear();
    program.Form().Button("ButtonApplyMervaneOptions")->click();
    // The apply step reports once before and once after it runs; exactly these two messages in
    // this order means no error box came between them.
    QCOMPARE(program.Dialogs.Messages(),
             std::vector<std::string>({"Mervane will apply new options!", "New options applied!"}));
}

// Calls check(text, value) for every shown cell of a Float field of every
// grid; returns the number of grids that showed one.
template <typename TCheck>
int ForEveryFloatCell(TFormMain& form, TCheck check) {
    // Counts grids, not cells; a grid with many Float cells still adds one.
    int grids = 0;
    for (const TGridSpec& spec : MainWindowGrids()) {
        TDataGridModel& model = *form.Grid(spec.Name)->GridModel();
        TDataSet* dataSet = model.DataSet();
        // A grid without a dataset, or with a closed one, shows no values and is skipped.
        if (dataSet == nullptr || !dataSet->Active()) continue;
        bool shown = false;
        for (int column = 0; column < model.columnCount(); ++column) {
            const TField* field = dataSet->FindField(model.Columns()[column].Field);
            // Only columns bound to a Float field are checked; unbound columns and other types
            // fall through to the next column.
            if (field == nullptr || field->DataType() != TFieldType::Float) continue;
            for (int row = 0; row < model.rowCount(); ++row) {
                const TVariant value = model.Value(row, column);
                // Null values show as empty text and carry no number format to check.
                if (value.IsNull()) continue;
                const QString text = model.data(model.index(row, column)).toString();
                // The label "grid.field" goes into failure messages; check receives the displayed
                // text and the stored value as a double, so it can compare the two.
                check(spec.Name + "." + field->FieldName(), text, value.ToDouble());
                shown = true;
            }
        }
        // The flag is set only after a real check, so a grid whose Float columns held only nulls
        // does not count.
        if (shown) ++grids;
    }
    return grids;
}

// The bill line of a component of the current product, as the grid shows it.
QString BomQuantity(TSampleProgram& program, const char* product, const char* component) {
    // Moving the Products master makes the Boms detail grid follow, so the rows read next are that
    // product's bill lines.
    program.Module().Products.Locate("Product", TVariant(product));
    TDataGridModel& boms = program.Model("DBGridBoms");
    const int row = RowOf(boms, "Component", component);
    // An empty string when the component is not among the lines, so a comparison fails on a
    // readable value instead of on a bad row index.
    return row < 0 ? QString() : boms.data(Cell(boms, row, "ComponentBaseQuantity")).toString();
}

}  // namespace

void TOptionsPageTest::PageGridAndNavigator() {
    TFormMain form;
    QTabWidget* top = form.PageControl("PageControl1");
    // The options page is the last tab of the top page control.
    QCOMPARE(top->tabText(top->count() - 1), QString("Global Options"));
    QCOMPARE(top->widget(top->count() - 1)->objectName(), QString("TabSheetGlobalOptions"));
    const QAbstractItemModel* grid = form.Grid(kOptionsGrid)->model();
    QStringList titles;
    for (int column = 0; column < grid->columnCount(); ++column) {
        titles << grid->headerData(column, Qt::Horizontal).toString();
    }
    // Column titles in grid order; a renamed or reordered field changes this list.
    QCOMPARE(titles, QStringList({"Precision Of Float Fields. (0 is default)",
                                  "Display Format For Float Fields", "Maximum String Size",
                                  "Default String Size", "Decimal Separator",
                                  "Refresh Calculated Datasets On Startup"}));
    // Only edit, post, cancel and refresh are visible; the insert and delete buttons are absent
    // from the options navigator.
    QCOMPARE(form.Navigator(kOptionsGrid)->VisibleButtons(),
             TNavigateButtons(nbEdit | nbPost | nbCancel | nbRefresh));
    QCOMPARE(form.Button("ButtonApplyMervaneOptions")->text(), QString("Apply Options"));
    // Sorting is off on the options grid.
    QVERIFY(!form.Grid(kOptionsGrid)->GridModel()->Sortable());
}

void TOptionsPageTest::FirstRunRecordIsAppendedInTheGrid() {
    // Fixes the program's decimal separator at the point, so the checks below start from a known
    // format on any machine.
    const TNumberFormatScope numbers('.');
    // Started so that the options table is empty, as the zero row count next confirms.
    TSampleProgram firstRun(false);
    TDataGrid* grid = firstRun.Form().Grid(kOptionsGrid);
    TDataGridModel& options = *grid->GridModel();
    QCOMPARE(options.rowCount(), 0);

    // On the empty grid the Down key opens a pending row at index 0 instead of moving a cursor.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(options.PendingRow(), 0);
    TypeOption(firstRun, "DecimalSeparator", ",");
    TypeOption(firstRun, "FloatDisplayFormat", "0.00");
    // After the post no row is pending any more and the record is a real dataset row.
    QCOMPARE(options.PendingRow(), -1);
    QCOMPARE(options.rowCount(), 1);
    // The saved file holds the header and one record: unset options stay empty, strings are
    // quoted, the flag reads False, and lines end in CRLF.
    QCOMPARE(
        firstRun.Table("MervaneOptions"),
        std::string("FloatPrecision;FloatDisplayFormat;MaxStringSize;DefaultStringSize;"
                    "DecimalSeparator;RefreshCalculatedDatasets\r\n;\"0.00\";;;\",\";False\r\n"));
    // Stored, not yet applied.
    QCOMPARE(ProgramNumberFormat().DecimalSeparator, '.');
    // Applying the comma as decimal separator also turns the thousands separator into the point,
    // so the two never coincide.
    PressApplyOptions(firstRun);
    QCOMPARE(ProgramNumberFormat().DecimalSeparator, ',');
    QCOMPARE(ProgramNumberFormat().ThousandSeparator, '.');
    // The display format reaches the connection as well as the grids.
    QCOMPARE(firstRun.Module().NimbConnection1.FloatDisplayFormat(), std::string("0.00"));
}

void TOptionsPageTest::DecimalCommaInEveryGridAndInSavedTables() {
    const TNumberFormatScope numbers('.');
    TSampleProgram sample;
    // The calculations fill the result grids, so Float cells exist in many grids for the loop
    // below.
    CalculateEverything(sample);
    // The sample's format "#,##0.###" with the decimal point.
    QCOMPARE(BomQuantity(sample, "FRAME-CITY", "TUBING-STEEL"), QString("3.2"));

    // Only the separator changes; the display format stays the sample's.
    TypeOption(sample, "DecimalSeparator", ",");
    PressApplyOptions(sample);
    // Same value as before, 3.2, now shown as "3,2".
    QCOMPARE(BomQuantity(sample, "FRAME-CITY", "TUBING-STEEL"), QString("3,2"));
    // A fraction below one keeps its leading zero: 0.06 shows as "0,06".
    QCOMPARE(BomQuantity(sample, "FRAME-CITY", "BRAZE-ROD"), QString("0,06"));
    // Every fraction of every grid shows the comma; the point now only
    // groups thousands.
    int fractions = 0;
    const int grids = ForEveryFloatCell(
        sample.Form(), [&](const std::string& where, const QString& text, double value) {
            // Whole numbers are skipped: with "#,##0.###" a value such as 72 shows "72" with no
            // decimal separator at all.
            if (value == std::floor(value)) return;
            ++fractions;
            // A comma must appear and the part after the last comma must hold no point: "1.234,5"
            // passes, "1,234.5" fails.
            QVERIFY2(text.contains(',') && !text.section(',', -1).contains('.'),
                     qPrintable(QString::fromStdString(where) + ": " + text));
        });
    // At least eight grids showed a Float value, so the check covered the result grids and not
    // only Boms.
    QVERIFY2(grids >= 8, qPrintable(QString::number(grids)));
    // Without this the lambda could have skipped every cell and the test would still pass.
    QVERIFY(fractions > 0);

    // Tables saved afterwards hold the comma.
    QVERIFY(sample.Form().RunCommand("ButtonSaveBomsClick"));
    // The quantity is written unquoted with the comma, while the description keeps its point as
    // quoted text; fields stay split by semicolons, so the comma does not clash with them.
    QVERIFY(sample.Table("Boms").find("\"TUBING-STEEL\";\"Steel tubing 28.6x1.2 mm\";3,2;\"m\"") !=
            std::string::npos);
}

void TOptionsPageTest::TwoDecimalDisplayFormatAndNullKeepsIt() {
    const TNumberFormatScope numbers('.');
    TSampleProgram sample;
    CalculateEverything(sample);
    TypeOption(sample, "FloatDisplayFormat", "0.00");
    PressApplyOptions(sample);
    // With "0.00" 3.2 shows as "3.20" and whole numbers get decimals too: 72 shows as "72.00".
    QCOMPARE(BomQuantity(sample, "FRAME-CITY", "TUBING-STEEL"), QString("3.20"));
    QCOMPARE(BomQuantity(sample, "FRAME-CITY", "BRAZE-ROD"), QString("0.06"));
    QCOMPARE(BomQuantity(sample, "WHEELSET-28", "SPOKE-292"), QString("72.00"));
    // Optional minus, digits, a point and exactly two digits; no thousands grouping fits, as
    // "0.00" has none.
    const QRegularExpression twoDecimals(QStringLiteral("^-?[0-9]+\\.[0-9][0-9]$"));
    const auto checkTwoDecimals = [&](const std::string& where, const QString& text, double) {
        QVERIFY2(twoDecimals.match(text).hasMatch(),
                 qPrintable(QString::fromStdString(where) + ": " + text));
    };
    // Every non-null Float cell in at least eight grids has to match.
    QVERIFY(ForEveryFloatCell(sample.Form(), checkTwoDecimals) >= 8);

    // Deleting the format in the grid keeps the one applied before.
    TypeOption(sample, "FloatDisplayFormat", "");
    PressApplyOptions(sample);
    // The grid still shows "3.20", so the empty value did not replace the format applied before.
    QCOMPARE(BomQuantity(sample, "FRAME-CITY", "TUBING-STEEL"), QString("3.20"));
    QVERIFY(ForEveryFloatCell(sample.Form(), checkTwoDecimals) >= 8);
}
