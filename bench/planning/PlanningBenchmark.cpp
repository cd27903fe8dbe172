// Figures of the planning layer, each measured in one run:
//   - RestoreSession and SaveSession of a generated plant with results
//     (active orders, their component rows, summaries, purchase list and
//     materials usage filled from the plant) at n products and at 10n
//     (linear when the 10n time is about ten times the n time);
//   - posting one record into a table of about 25,000 rows, with the record
//     rule (the duplicate query reads the table file) and the rewrite of
//     the table file: a product into Products, a bill line into Boms, an
//     order into Orders, and a quantity constraint (whose rule copies the
//     bills of materials once).
// Usage: bench_planning [products]   (default 2000, the medium plant)
//        bench_planning --write DIR [products]   writes the plant with its
//        results as a session into DIR (to time `mervane-cli --data DIR
//        session` on it) and measures nothing

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/PlanningLifecycle.h"
#include "planning/Session.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/RecordingLogSink.h"
#include "platform/ScriptedDialogs.h"

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string TempFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
    return pattern + "/";
}

int TotalRecords(TDataModuleMervaneDatabase& module) {
    int records = 0;
    for (TNimbQueryDataSet* dataset : module.SessionDatasetList) records += dataset->RecordCount();
    return records;
}

void Copy(TDataSet& from, TNimbQueryDataSet& to, const std::vector<std::string>& fields) {
    from.First();
    int row = 0;
    while (!from.Eof()) {
        to.Append();
        for (const std::string& field : fields) {
            if (TField* target = to.FindField(field)) {
                if (TField* source = from.FindField(field)) target->SetValue(source->Value());
            }
        }
        if (TField* order = to.FindField("MultipleMRPProductsId")) {
            if (order->DataType() == TFieldType::Integer) order->SetAsInteger(row % 1000 + 1);
        }
        to.Post();
        from.Next();
        ++row;
    }
}

// Fills the result datasets from the plant, so that a session holds results
// of the same order as its inputs, and saves the session.
void AddResults(TDataModuleMervaneDatabase& module) {
    TCalculationInProgressGuard quiet;
    const std::vector<std::string> orderFields = {"Order", "Product", "ProductDescription",
                                                  "ProductTargetQuantity", "ProductUnits"};
    module.Boms.SetDisableMasterDetailFiltration(true);
    for (TNimbQueryDataSet* dataset : module.SessionDatasetList) {
        dataset->DisableControls();
    }
    for (TNimbQueryDataSet* result :
         {&module.MultipleMRPProducts, &module.MultipleMRPComponents,
          &module.MultipleMRPProductsSummary, &module.UniqueComponentsProducts}) {
        result->SetDisableMasterDetailFiltration(true);
        for (TNimbReferentialKey* key : result->SlaveRefKeysList()) key->SetEnabled(false);
        for (TNimbReferentialKey* key : result->MasterRefKeysList()) key->SetEnabled(false);
    }
    Copy(module.Orders, module.MultipleMRPProducts, orderFields);
    const std::vector<std::string> bomFields = {"Product", "Component", "ComponentDescription",
                                                "ComponentBaseQuantity", "ComponentUnits"};
    Copy(module.Boms, module.MultipleMRPComponents, bomFields);
    Copy(module.Boms, module.MultipleMRPProductsSummary, bomFields);
    Copy(module.Boms, module.UniqueComponentsProducts, bomFields);
    Copy(module.Stocks, module.UniqueComponents, {"Stock"});
    Copy(module.Stocks, module.MultipleMRPComponentsSummary, {});
    Copy(module.Stocks, module.PurchaseList, {});
    for (TNimbQueryDataSet* dataset : module.SessionDatasetList) dataset->EnableControls();
}

struct TSessionFigures {
    int Records = 0;
    double Restore = 0;
    double Save = 0;
};

void WriteSessionWithResults(int products, const std::string& folder) {
    WritePlantTables(GeneratePlant(PlantSizeForProducts(products), 42), folder);
    TDataModuleMervaneDatabase module;
    PlanningStartUp(module, folder);
    AddResults(module);
    SaveSession(module);
}

TSessionFigures MeasureSession(int products) {
    const std::string folder = TempFolder("mervane-bench-session");
    WritePlantTables(GeneratePlant(PlantSizeForProducts(products), 42), folder);
    {
        TDataModuleMervaneDatabase module;
        PlanningStartUp(module, folder);
        const double filling = Seconds([&] { AddResults(module); });
        std::printf("  (set-up: results of %d products filled in %.1fs)\n", products, filling);
        SaveSession(module);
    }
    TSessionFigures figures;
    TDataModuleMervaneDatabase module;
    TDataModuleScope scope(module);
    module.NimbConnection1.SetDatabasePath(folder);
    module.NimbConnection1.Reconnect();
    figures.Restore = Seconds([&] { RestoreSession(module); });
    figures.Records = TotalRecords(module);
    figures.Save = Seconds([&] { SaveSession(module); });
    std::filesystem::remove_all(folder);
    return figures;
}

// Median milliseconds of `count` posts made by `post`.
double MedianPost(int count, const std::function<void(int)>& post) {
    std::vector<double> times;
    for (int index = 0; index < count; ++index) {
        times.push_back(1000 * Seconds([&] { post(index); }));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void MeasurePosts() {
    const std::string folder = TempFolder("mervane-bench-post");
    // 2,000 products give about 25,000 bill lines; Products is filled up to
    // 25,000 rows separately.
    WritePlantTables(GeneratePlant(PlantSizeForProducts(2000), 7), folder);
    TDataModuleMervaneDatabase module;
    TDataModuleScope scope(module);
    PlanningStartUp(module, folder);
    const auto fillStart = std::chrono::steady_clock::now();
    {
        TCalculationInProgressGuard quiet;
        // As an import does: no file rewrite per row and no detail refresh of
        // the bills of materials each time a product is appended.
        module.Products.SetPersistentSave(false);
        module.Boms.SetDisableMasterDetailFiltration(true);
        for (int index = module.Products.RecordCount(); index < 25000; ++index) {
            module.Products.Append();
            module.Products.FieldByName("Product").SetAsString("FILL" + std::to_string(index));
            module.Products.FieldByName("ProductBaseQuantity").SetAsFloat(1);
            module.Products.Post();
        }
        module.Products.SetPersistentSave(true);
        module.Boms.SetDisableMasterDetailFiltration(false);
        module.Products.SaveTable();
    }
    std::printf(
        "  (set-up: Products filled to 25,000 rows in %.1fs)\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count());
    std::printf(
        "Posting one record with its rule and the rewrite of the table file "
        "(median of 15):\n");
    const double product = MedianPost(15, [&](int index) {
        module.Products.Append();
        module.Products.FieldByName("Product").SetAsString("NEW" + std::to_string(index));
        module.Products.FieldByName("ProductBaseQuantity").SetAsFloat(1);
        module.Products.Post();
    });
    std::printf("  Products, %d rows: %.1f ms\n", module.Products.RecordCount(), product);

    module.Products.First();
    module.Boms.SetDisableMasterDetailFiltration(true);
    const double bom = MedianPost(15, [&](int index) {
        module.Boms.Append();
        module.Boms.FieldByName("Component").SetAsString("NEWC" + std::to_string(index));
        module.Boms.FieldByName("ComponentBaseQuantity").SetAsFloat(2);
        module.Boms.Post();
    });
    std::printf("  Boms, %d rows: %.1f ms\n", module.Boms.RecordCount(), bom);

    const double order = MedianPost(15, [&](int index) {
        module.Orders.Append();
        module.Orders.FieldByName("Order").SetAsString("NEWO" + std::to_string(index));
        module.Orders.FieldByName("Product").SetAsString("NEW1");
        module.Orders.FieldByName("ProductTargetQuantity").SetAsFloat(3);
        module.Orders.Post();
    });
    std::printf("  Orders, %d rows (product look-up in %d products): %.1f ms\n",
                module.Orders.RecordCount(), module.Products.RecordCount(), order);

    const double constraint = MedianPost(15, [&](int index) {
        module.QuantityConstraints.Append();
        module.QuantityConstraints.FieldByName("Material")
            .SetAsString("NEWC" + std::to_string(index));
        module.QuantityConstraints.FieldByName("MinQuantity").SetAsFloat(1);
        module.QuantityConstraints.Post();
    });
    std::printf("  QuantityConstraints, %d rows (its rule copies %d bill lines): %.1f ms\n",
                module.QuantityConstraints.RecordCount(), module.Boms.RecordCount(), constraint);
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope(dialogs);
    TRecordingLogSink log;
    TLogSinkScope logScope(log);
    if (argc > 2 && std::string(argv[1]) == "--write") {
        const int products = argc > 3 ? std::max(10, std::atoi(argv[3])) : 2000;
        std::filesystem::create_directories(argv[2]);
        WriteSessionWithResults(products, std::string(argv[2]) + "/");
        return 0;
    }
    const int products = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    const TSessionFigures small = MeasureSession(products);
    const TSessionFigures large = MeasureSession(10 * products);
    std::printf("Session of a plant with results (%d and %d products):\n", products, 10 * products);
    std::printf("  records:        %9d %9d   ratio %.1f\n", small.Records, large.Records,
                static_cast<double>(large.Records) / small.Records);
    std::printf("  RestoreSession: %8.3fs %8.3fs   ratio %.1f\n", small.Restore, large.Restore,
                large.Restore / small.Restore);
    std::printf("  SaveSession:    %8.3fs %8.3fs   ratio %.1f\n", small.Save, large.Save,
                large.Save / small.Save);
    MeasurePosts();
    return 0;
}
