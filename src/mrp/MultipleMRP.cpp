// The full and partial multiple-product calculation: the frame with its log
// lines, the passes of the full variant, the order results and the final
// saves. Stock allocation and the dependent-order explosion live in
// MultipleMRPAllocation.cpp and MultipleMRPExplosion.cpp.

#include "mrp/MultipleMRP.h"

#include "mrp/ActiveOrdersValidation.h"
#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/MRPSummaries.h"
#include "mrp/PurchaseList.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "planning/InterruptedWork.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Logs.h"
#include "platform/MainWindowSwitches.h"
#include "platform/NumberText.h"
#include "platform/TimeFormat.h"
#include "sql/qelTableCache.h"

using namespace mrp_internal;

namespace {

// The clean-up of both calculation frames: the flag cleared, the working
// queries closed, the five result datasets on their first rows and their
// grids released, also after a failure.
class TCalculationFrame {
  public:
    explicit TCalculationFrame(TDataModuleMervaneDatabase& module)
        : module_(module), freeze_(MultipleMRPResultDatasets(module)) {
        CalculationInProgress = true;
    }
    ~TCalculationFrame() {
        CalculationInProgress = false;
        for (TDataSet* dataset :
             {static_cast<TDataSet*>(&module_.NimbQueryDataSetQrySummaryRequirements),
              static_cast<TDataSet*>(&module_.NimbQueryDataSetQryAppendMultipleMRPComponents),
              static_cast<TDataSet*>(&module_.NimbQueryDataSetQryStocks1),
              static_cast<TDataSet*>(&module_.MultipleMRPComponents1)}) {
            try {
                dataset->Close();
            } catch (...) {
            }
        }
        for (TDataSet* dataset : MultipleMRPResultDatasets(module_)) {
            try {
                if (dataset->Active()) dataset->First();
            } catch (...) {
            }
        }
    }
    TCalculationFrame(const TCalculationFrame&) = delete;
    TCalculationFrame& operator=(const TCalculationFrame&) = delete;

  private:
    TDataModuleMervaneDatabase& module_;
    TControlsGuard freeze_;  // released last, after the moves above
};

void LogFinish(const char* finishedText, TClockReading start) {
    AppendToMRPLog(finishedText + NowLongTime());
    AppendToMRPLog("Time used for MRP calculation: " + FormatElapsed(start, ClockNow()));
}

// The order's name for error messages: order, row Id and product.
std::string DescribeOrder(TDataSet& orders) {
    return orders.FieldByName("Order").AsString() +
           ", row Id: " + orders.FieldByName("MultipleMRPProductsId").AsString() +
           ", product: " + orders.FieldByName("Product").AsString();
}

// A zero or empty base quantity would make the component statement divide
// by zero; the calculation stops with a message naming the order before any
// statement runs, so no result is ever computed from such an order.
void CheckOrderBaseQuantities(TNimbQueryDataSet& orders) {
    const int orderField = orders.FieldByName("Order").Index();
    const int idField = orders.FieldByName("MultipleMRPProductsId").Index();
    const int productField = orders.FieldByName("Product").Index();
    const int baseField = orders.FieldByName("ProductBaseQuantity").Index();
    const int rows = orders.VisibleRecordCount();
    for (int row = 0; row < rows; ++row) {
        const TVariant base = orders.ReadVisibleField(row, baseField);
        if (!base.IsNull() && base.ToDouble() != 0) continue;
        throw EMervaneError(
            "The active production order: " + orders.ReadVisibleField(row, orderField).ToString() +
            ", row Id: " + orders.ReadVisibleField(row, idField).ToString() +
            ", product: " + orders.ReadVisibleField(row, productField).ToString() +
            ", has no valid base quantity (\"ProductBaseQuantity\" is 0 or empty), so the "
            "requirements of its components cannot be calculated. Please, correct the base "
            "quantity in the list of active orders or in the table \"Products\", or switch on "
            "the validation before calculation.");
    }
}

}  // namespace

bool DoFullMRPCalculation() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    ClearLog(TLogKind::MRP);
    const TClockReading start = ClockNow();
    AppendToMRPLog("Full MRP calculation started at: " + FormatLongTime(start));
    TCalculationFrame frame(module);
    const bool calculated = CalculateMultipleMRPFull();
    LogFinish("Full MRP calculation finished at: ", start);
    return calculated;
}

void DoPartialMRPCalculation() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    ClearLog(TLogKind::MRP);
    const TClockReading start = ClockNow();
    AppendToMRPLog("Partial MRP calculation started at: " + FormatLongTime(start));
    TCalculationFrame frame(module);
    CalculateMultipleMRPPartial();
    LogFinish("Partial MRP calculation finished at: ", start);
}

namespace {

// The steps after the materials, shared by the full and the partial
// calculation: the production orders, the summary tables, the saves.
void CalculateOrdersSummariesAndSave() {
    AppendToMRPLog(
        "Calculating production orders: Is there enough materials for required quantity, what "
        "is the quantity that can be produced?");
    CalculateProductionOrders();
    AppendToMRPLog(
        "Calculating summary tables: cummulative information about components and production "
        "orders...");
    // The engine's table store is emptied on both sides of the summary
    // tables, which is where the calculation's memory peaks: the summaries
    // read only the component and order tables (whatever else an engine
    // kept would sit beside the summary's join result and its copy), and
    // after them no statement reads a table before the saves.
    ClearTableFileCache();
    CalculateSummaryTables();
    ClearTableFileCache();
    SaveMultipleMRPDatasets();
}

// The marker of a calculation run on the program's data module.
TCalculationMarker MarkCalculation(TDataModuleMervaneDatabase& module) {
    std::vector<std::string> resultFiles;
    for (TDataSet* dataset : MultipleMRPResultDatasets(module))
        resultFiles.push_back(static_cast<TNimbQueryDataSet*>(dataset)->TableFilePath());
    return TCalculationMarker(module.NimbConnection1.DataFolder(), std::move(resultFiles));
}

}  // namespace

bool CalculateMultipleMRPFull() {
    AppendToMRPLog("Calculating materials: requirements, availability on stock, shortages...");
    AppendToMRPLog(
        "Note: This is full MRP calculation, so components list will be refreshed ---> the "
        "existing component requirements list is going to be deleted, and new list will be "
        "appended from the bills of materials.");
    if (MainWindowSwitches().CheckBoxValidateData && !ValidateActiveOrders()) {
        Dialogs().ShowMessage("Validation failed! Exiting...");
        return false;
    }
    // From here on the result tables change; a run that does not reach the
    // end of its saves leaves the marker behind for the next start.
    TCalculationMarker marker = MarkCalculation(DataModuleMervaneDatabase());
    CalculateMaterialsFull();
    CalculateOrdersSummariesAndSave();
    marker.Finish();
    return true;
}

void CalculateMultipleMRPPartial() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TCalculationMarker marker = MarkCalculation(module);
    // Edits made in the grids reach the engine through the table files.
    SaveIfNotPersistent(module.MultipleMRPProducts);
    SaveIfNotPersistent(module.MultipleMRPComponents);
    AppendToMRPLog("Calculating material requirements, availabilities and shortages...");
    AppendToMRPLog(
        "Note: This is partial MRP calculation, so components list is not going to be "
        "refreshed from the bills of materials ---> the existing component requirements list "
        "is going to be used.");
    CalculateMaterialsPartial();
    CalculateOrdersSummariesAndSave();
    marker.Finish();
}

void CalculateMaterialsFull() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    const TMainWindowSwitches& switches = MainWindowSwitches();
    bool firstPass = true;
    for (;;) {
        if (switches.CheckBoxConsolidateOrdersBefore) ConsolidateOrders();
        if (switches.CheckBoxApplyQuantityConstraints) ApplyQuantityConstraintsToOrders();
        if (switches.CheckBoxConsolidateOrdersAfter) ConsolidateOrders();
        AppendComponentsFromBoms();
        const bool anyComponentRow = CalculateComponentAvailability() > 0;
        if (!switches.CheckBoxExplodeDependent) break;
        bool added = false;
        {
            TCloseGuard closeExplodable(module.NimbQueryDataSetFindExplodable);
            TCloseGuard closeExploded(module.NimbQueryDataSetFindExploded);
            added = ExplodeDependentRequirements(firstPass, anyComponentRow);
        }
        firstPass = false;
        if (!added) break;
    }
    ReloadMultipleMRPComponents();
}

void CalculateMaterialsPartial() {
    CalculateComponentAvailability();
    ReloadMultipleMRPComponents();
}

void AppendComponentsFromBoms() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    SaveIfNotPersistent(module.MultipleMRPProducts);
    CheckOrderBaseQuantities(module.MultipleMRPProducts);
    TCloseGuard closeAppend(module.NimbQueryDataSetQryAppendMultipleMRPComponents);
    module.NimbQueryDataSetQryDeleteMultipleMRPComponents.ExecuteQuery();
    // The insert joins the orders with the bills of materials; the engine
    // refuses a join with an empty table, and without orders there is
    // nothing to insert.
    if (module.MultipleMRPProducts.RecordCount() == 0) return;
    module.NimbQueryDataSetQryAppendMultipleMRPComponents.ExecuteQuery();
}

void ReloadMultipleMRPComponents() {
    TNimbQueryDataSet& components = DataModuleMervaneDatabase().MultipleMRPComponents;
    // The last allocation pass is over: no statement reads the bill of
    // materials, the stocks or the component table kept by its saves until
    // the summaries, so the engine's table store is emptied before the
    // reload builds the dataset's records beside them (on the large plant
    // the two together set the job's highest memory use).
    ClearTableFileCache();
    TCalculationInProgressGuard quiet;
    if (!components.LoadTable()) {
        throw EMervaneError("Dataset " + components.Name() +
                            " could not be loaded: " + components.LastErrorText());
    }
}

void CalculateProductionOrders() {
    TNimbQueryDataSet& orders = DataModuleMervaneDatabase().MultipleMRPProducts;
    orders.First();
    while (!orders.Eof()) {
        CalculateProductionOrder();
        orders.Next();
    }
    SaveIfNotPersistent(orders);
}

void CalculateProductionOrder() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& orders = module.MultipleMRPProducts;
    TNimbQueryDataSet& components = module.MultipleMRPComponents;
    double minimum = 0;
    try {
        const double target = orders.FieldByName("ProductTargetQuantity").AsFloat();
        TField& available = components.FieldByName("ComponentAvailableQuantity");
        TField& required = components.FieldByName("ComponentRequiredQuantity");
        components.First();
        minimum = CheckedDivide(target * available.AsFloat(), required.AsFloat());
        while (!components.Eof()) {
            const double quantity = CheckedDivide(target * available.AsFloat(), required.AsFloat());
            if (!(quantity >= minimum)) minimum = quantity;
            components.Next();
        }
    } catch (const EAbort&) {
        throw;
    } catch (const EMervaneError& error) {
        const std::string reason =
            components.Active() && components.IsEmpty()
                ? "The order has no component rows (its product has no bill of materials, or "
                  "the component list is out of date). "
                : std::string();
        throw EMervaneError("Error in the calculation of the production order: " +
                            DescribeOrder(orders) + ". " + reason + error.Message());
    }
    TCalculationInProgressGuard quiet;
    orders.Edit();
    orders.FieldByName("QuantityCanBeProduced")
        .SetAsBoolean(orders.FieldByName("ProductTargetQuantity").AsFloat() <= minimum);
    orders.FieldByName("QuantityThatCanBeProduced").SetAsFloat(minimum);
    orders.Post();
}

void CalculateSummaryTables() {
    CalculateMultipleMRPComponentsSummary();
    CalculateMultipleMRPProductsSummary();
    CalculatePurchaseList();
}

void SaveMultipleMRPDatasets() {
    for (TDataSet* dataset : MultipleMRPResultDatasets(DataModuleMervaneDatabase())) {
        static_cast<TNimbQueryDataSet*>(dataset)->SaveTable();
    }
}
