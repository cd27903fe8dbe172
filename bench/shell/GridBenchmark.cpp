// How the grid's cost grows with the table: painting a page of a grid
// scrolled to the end, and reading one page of cells through the model, at
// 10,000 and 100,000 rows. A grid that paints without walking the table
// gives ratios near 1. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen ./bench_shell_grid

#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <string>

#include "recordbuffer/NimbBufDataset.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"

namespace {

using TClock = std::chrono::steady_clock;

// Per-size results: PaintMs is the mean milliseconds of one page paint, ReadUs the mean
// microseconds of one pass over the last page of cells.
struct TFigures {
    double PaintMs = 0;
    double ReadUs = 0;
};

TFigures Measure(int rows) {
    TNimbBufDataset dataSet;
    dataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Product", TFieldType::String, 20);
    dataSet.FieldDefs().Add("Description", TFieldType::String, 50);
    dataSet.FieldDefs().Add("Quantity", TFieldType::Float);
    dataSet.FieldDefs().Add("Enough", TFieldType::Boolean);
    dataSet.CreateDataset();
    // The table is filled with the dataset's controls disabled, and they are enabled again after
    // the last Post and before the model is attached.
    dataSet.DisableControls();
    // Id is AutoInc and left to the dataset; the other fields derive from the row index, so row 7
    // gets "P7", "Part number 7", 1.75 and false.
    for (int row = 0; row < rows; ++row) {
        dataSet.Append();
        const std::string number = std::to_string(row);
        std::string product = "P";
        product += number;
        std::string description = "Part number ";
        description += number;
        dataSet.FieldByName("Product").SetAsString(product);
        dataSet.FieldByName("Description").SetAsString(description);
        dataSet.FieldByName("Quantity").SetAsFloat(row * 0.25);
        dataSet.FieldByName("Enough").SetAsBoolean(row % 2 == 0);
        dataSet.Post();
    }
    dataSet.EnableControls();
    // Quantity is the only column given a format text.
    TDataGridModel model({{"Id", "Id", true, false, ""},
                          {"Product", "", false, false, ""},
                          {"Description", "", false, false, ""},
                          {"Quantity", "", false, false, "#,##0.00"},
                          {"Enough", "", false, false, ""}});
    model.SetDataSet(&dataSet);
    TDataGrid grid("DBGridBench", &model);
    grid.resize(900, 700);
    grid.show();
    // The grid is shown, scrolled to the end and its pending events processed before the timing
    // starts, so that work queued by show and scroll is not timed.
    grid.scrollToBottom();
    QApplication::processEvents();

    TFigures figures;
    constexpr int paints = 40;
    const auto paintStart = TClock::now();
    for (int paint = 0; paint < paints; ++paint) {
        // Each pass moves the scroll bar one more step back from its maximum, so successive grabs
        // paint different positions near the end; grab renders the viewport into a pixmap at once.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() - paint);
        grid.viewport()->grab();
    }
    figures.PaintMs =
        std::chrono::duration<double, std::milli>(TClock::now() - paintStart).count() / paints;

    constexpr int reads = 200;
    const auto readStart = TClock::now();
    size_t sink = 0;
    for (int read = 0; read < reads; ++read) {
        // Reads the last 40 rows, every column, both the display text and the background role, 200
        // times; the total is divided by the pass count.
        for (int row = rows - 40; row < rows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                sink += model.data(model.index(row, column)).toString().size();
                sink += model.data(model.index(row, column), Qt::BackgroundRole).isValid();
            }
        }
    }
    figures.ReadUs =
        std::chrono::duration<double, std::micro>(TClock::now() - readStart).count() / reads;
    // The sink sums text lengths and valid colours so that the reads produce a result that is
    // used.
    if (sink == 0) std::printf("(no cells)\n");
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Each size builds its own dataset, model and grid; the ratios are large over small, so 1.00
    // means no growth with the table.
    const TFigures small = Measure(10000);
    const TFigures large = Measure(100000);
    std::printf(
        "grid page paint at the end: 10,000 rows %.3f ms, 100,000 rows %.3f ms, ratio %.2f\n",
        small.PaintMs, large.PaintMs, large.PaintMs / small.PaintMs);
    std::printf(
        "one page of cells (40 rows x 5 columns, text and colour): 10,000 rows %.1f us, "
        "100,000 rows %.1f us, ratio %.2f\n",
        small.ReadUs, large.ReadUs, large.ReadUs / small.ReadUs);
    return 0;
}
