// Opening the main window on a generated plant and showing every page: the
// program's creation step (window, data module, start-up with the session
// restore, binding), the first paint, and the visit of each page, at the
// small and the medium plant (about 25,000 bill lines). Run on the
// offscreen platform:
//   QT_QPA_PLATFORM=offscreen ./bench_shell_window

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/ScriptedDialogs.h"
#include "shell/DataGrid.h"
#include "shell/FormMain.h"
#include "shell/MervaneProgram.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Shows every page of the window once, painting it.
void VisitEveryPage(TFormMain& form) {
    const auto show = [&form]() {
        QApplication::processEvents();
        form.grab();
    };
    QTabWidget* top = form.PageControl("PageControl1");
    QTabWidget* tables = form.PageControl("PageControl2");
    QTabWidget* calculation = form.PageControl("PageControlSingleMRP");
    QTabWidget* multiple = form.PageControl("PageControlMultipleMRP");
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetTables"));
    for (int page = 0; page < tables->count(); ++page) {
        tables->setCurrentIndex(page);
        show();
    }
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetMRPCalculation"));
    calculation->setCurrentIndex(0);
    show();
    calculation->setCurrentIndex(1);
    for (int page = 0; page < multiple->count(); ++page) {
        multiple->setCurrentIndex(page);
        show();
    }
    top->setCurrentWidget(top->findChild<QWidget*>("TabSheetMaterialsUsage"));
    show();
}

// Every order becomes an active production order.
void AppendAllOrders(TDataModuleMervaneDatabase& module) {
    TNimbQueryDataSet& orders = module.Orders;
    TNimbQueryDataSet& active = module.MultipleMRPProducts;
    active.DisableControls();
    for (orders.First(); !orders.Eof(); orders.Next()) {
        active.Append();
        for (const char* field :
             {"Order", "Product", "ProductDescription", "ProductTargetQuantity", "ProductUnits"}) {
            active.FieldByName(field).SetValue(orders.FieldByName(field).Value());
        }
        active.FieldByName("ProductBaseQuantity").SetAsFloat(1);
        active.Post();
    }
    active.EnableControls();
}

void Measure(const char* sizeName) {
    QTemporaryDir folder;
    const TPlant plant = GeneratePlant(PlantSizeNamed(sizeName), 1);
    WritePlantTables(plant, folder.path().toStdString());
    TScriptedDialogs dialogs;
    TDialogsScope scope(dialogs);

    const auto openStart = TClock::now();
    TMervaneProgram program(folder.path().toStdString() + "/",
                            folder.filePath("MainForm.xml").toStdString());
    TFormMain& form = program.Form();
    form.resize(1600, 1000);
    form.show();
    QApplication::processEvents();
    const double opened = Seconds(openStart);
    const int bills = program.Module().Boms.RecordCount();
    const auto pagesStart = TClock::now();
    VisitEveryPage(form);
    const double pages = Seconds(pagesStart);
    std::printf(
        "%-6s plant: %zu bill lines generated, %d loaded; window opened with its session "
        "in %.3f s; every page shown in %.3f s (%.3f s per page)\n",
        sizeName, plant.BomLines.size(), bills, opened, pages, pages / 11);

    // The full calculation with the grids bound against the same run with no
    // grid attached (what mervane-cli does): after one warm-up run, bare,
    // with grids, bare again.
    AppendAllOrders(program.Module());
    const auto calculate = [&form]() {
        const auto start = TClock::now();
        form.RunCommand("ButtonCalculateMRPClick");
        return Seconds(start);
    };
    const auto unbind = [&form]() { form.BindDataSources(nullptr); };
    const auto bind = [&form, &program]() { BindFormMainToModule(form, program.Module()); };
    unbind();
    calculate();  // the first run explodes and consolidates the orders; later runs repeat the same
                  // work
    const double bare1 = calculate();
    bind();
    form.PageControl("PageControlMultipleMRP")->setCurrentIndex(1);
    const double windowed = calculate();
    unbind();
    const double bare2 = calculate();
    const double bare = (bare1 + bare2) / 2;
    std::printf(
        "%-6s plant: full calculation of %d orders without grids %.3f s, with the window's "
        "grids %.3f s, ratio %.2f (%zu messages)\n",
        sizeName, program.Module().MultipleMRPProducts.RecordCount(), bare, windowed,
        windowed / bare, dialogs.Messages().size());
    std::printf("        runs: %.3f s bare, %.3f s with grids, %.3f s bare; %d MRP log lines\n",
                bare1, windowed, bare2, form.Memo(TLogKind::MRP)->blockCount());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Measure("small");
    Measure("medium");
    return 0;
}
