/*
 * Turns the multiple-product calculation and the order-list procedures into commands that ask a
 * question, run the work and report "Finished!". The full and partial commands call
 * DoFullMRPCalculation and DoPartialMRPCalculation between their messages. The consolidation and
 * constraint commands share RunOrderListCommand, which clears the MRP log, freezes the result
 * datasets' controls, marks the calculation busy and logs the elapsed time. The materials-usage
 * command turns off master-detail filtration and the referential key while
 * CalculateUniqueComponents runs, then puts both back as they were.
 */
#include "mrp/MultipleMRPCommands.h"

#include <functional>

#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/MaterialsUsageList.h"
#include "mrp/MultipleMRP.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Dialogs.h"
#include "platform/Logs.h"
#include "platform/ScopeExit.h"
#include "platform/TimeFormat.h"

using namespace mrp_internal;

namespace {

const char* const kPartialMessage =
    "I am going to recalculate MRP partially. Partially means that component rows are not "
    "deleted and reappended from scratch, but only quantities are recalculated. Please, be "
    "patient...";

bool Confirm(const std::string& question) {
    // Only an affirmative answer to the OK/Cancel warning counts, so closing the dialog cancels
    // the command.
    return IsAffirmative(Dialogs().MessageDlg(question, TMsgDlgType::Warning, mbOK | mbCancel));
}

// The pattern shared by the consolidation and constraint commands.
TCommandOutcome RunOrderListCommand(const std::string& question, const std::string& elapsedLine,
                                    const std::function<void()>& procedure) {
    if (!Confirm(question)) return TCommandOutcome::Cancelled;
    ClearLog(TLogKind::MRP);
    const TClockReading start = ClockNow();
    {
        TControlsGuard freeze(MultipleMRPResultDatasets(DataModuleMervaneDatabase()));
        TCalculationInProgressGuard busy;
        procedure();
        // An exception from the procedure skips this line and the final message, so only runs that
        // reach the end log their elapsed time.
        AppendToMRPLog(elapsedLine + FormatElapsed(start, ClockNow()));
    }
    Dialogs().ShowMessage("Finished!");
    return TCommandOutcome::Completed;
}

}  // namespace

TCommandOutcome RunFullMRPCommand() {
    if (!Confirm("This action might irreversibly change production orders and quantities and "
                 "you will loose original values, unless you make backup.\r\nAre you sure you "
                 "want to start full MRP calculation?")) {
        return TCommandOutcome::Cancelled;
    }
    Dialogs().ShowMessage(
        "I am going to calculate full MRP for enlisted products. Please, be patient...");
    // A false result means the validation before the calculation failed and nothing was
    // calculated, yet "Finished!" still follows.
    const bool calculated = DoFullMRPCalculation();
    Dialogs().ShowMessage("Finished!");
    return calculated ? TCommandOutcome::Completed : TCommandOutcome::Failed;
}

TCommandOutcome RunPartialMRPCommand(bool askFirst) {
    // With askFirst false, the command starts without asking.
    if (askFirst && !Confirm("Are you sure you want to start partial MRP calculation?")) {
        return TCommandOutcome::Cancelled;
    }
    Dialogs().ShowMessage(kPartialMessage);
    DoPartialMRPCalculation();
    Dialogs().ShowMessage("Finished!");
    return TCommandOutcome::Completed;
}

TCommandOutcome RunConsolidateOrdersCommand() {
    return RunOrderListCommand(
        "This action will irreversibly change production orders and quantities and you will "
        "loose original values, unless you make backup.\r\nAre you sure you want to "
        "consolidate production orders?",
        "Time used for production orders consolidation: ", ConsolidateOrders);
}

TCommandOutcome RunApplyQuantityConstraintsCommand() {
    return RunOrderListCommand(
        "This action will irreversibly change production orders and quantities and you will "
        "loose original values, unless you make backup.\r\nAre you sure you want to start "
        "applying quantity constraints to the listed orders?",
        "Time used for applying quantity constraints to production orders: ",
        ApplyQuantityConstraintsToOrders);
}

TCommandOutcome RunConsolidatePurchaseListCommand() {
    return RunOrderListCommand(
        "This action will irreversibly change purchasing orders and you will loose original "
        "values, unless you make backup.\r\nAre you sure you want to consolidate purchasing "
        "list?",
        "Time used for purchasing orders consolidation: ", ConsolidatePurchaseList);
}

void RunUniqueComponentsCommand() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& components = module.UniqueComponents;
    TNimbQueryDataSet& products = module.UniqueComponentsProducts;
    TNimbReferentialKey& key = module.NimbReferentialKey_UniqueComponents_UniqueComponentsProducts;
    TCalculationInProgressGuard busy;
    Dialogs().ShowMessage("I am going to calculate materials usage list. Please, be patient...");
    TControlsGuard freeze({&components, &products});
    components.Close();
    products.Close();
    // The saved filtration and key states are what the clean-up below restores, whatever they were
    // before.
    const bool savedDisable = components.DisableMasterDetailFiltration();
    const bool savedKey = key.Enabled();
    components.SetDisableMasterDetailFiltration(true);
    key.SetEnabled(false);
    // The scope exit also runs when CalculateUniqueComponents throws, so filtration and the key
    // are restored on failure too. Only active datasets are refreshed, because both were closed
    // above.
    TScopeExit resume([&] {
        CalculationInProgress = false;
        components.SetDisableMasterDetailFiltration(savedDisable);
        key.SetEnabled(savedKey);
        if (components.Active()) components.Refresh();
        if (products.Active()) products.Refresh();
    });
    CalculateUniqueComponents();
    // Runs the clean-up at once on the normal path instead of waiting for the end of the scope.
    resume.Run();
}
