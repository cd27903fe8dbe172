// Stock allocation: the whole stock of each material is handed to the orders
// in priority order (ascending MultipleMRPProductsId); each order sees as
// available what the orders before it left over.

#include <string>
#include <unordered_map>

#include "mrp/MultipleMRP.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/ScopeExit.h"

using namespace mrp_internal;

namespace {

// Total stock of every component row, from the grouped stock query (one row
// per material). The stock rows are read once, in the order of their index
// on Material, and each component finds its material's first row there.
void FillAvailableTotals(TNimbQueryDataSet& components, TNimbQueryDataSet& stocks) {
    TField& material = stocks.FieldByName("Material");
    TField& stock = stocks.FieldByName("Stock");
    std::unordered_map<std::string, double> stockOf;
    stocks.First();
    while (!stocks.Eof()) {
        if (!material.IsNull()) stockOf.try_emplace(material.AsString(), stock.AsFloat());
        stocks.Next();
    }

    TField& component = components.FieldByName("Component");
    TField& availableTotal = components.FieldByName("ComponentAvailableTotalQuantity");
    components.First();
    while (!components.Eof()) {
        const auto found = stockOf.find(component.AsString());
        components.Edit();
        availableTotal.SetAsFloat(found != stockOf.end() ? found->second : 0);
        components.Post();
        components.Next();
    }
}

// Hands one component's stock to its rows (the filtered view holds exactly
// that component's rows, in priority order).
void AllocateComponent(TNimbQueryDataSet& components, const std::string& code, double requiredTotal,
                       double availableTotal) {
    TField& component = components.FieldByName("Component");
    TField& required = components.FieldByName("ComponentRequiredQuantity");
    // The written fields, each found by name when first written (in the
    // order of the writes, so a missing field fails where it always did).
    TField* written[6] = {};
    const auto field = [&](int slot, const char* name) -> TField& {
        if (written[slot] == nullptr) written[slot] = &components.FieldByName(name);
        return *written[slot];
    };
    double remaining = availableTotal;
    components.First();
    while (component.AsString() == code && !components.Eof()) {
        double shortageTotal = requiredTotal - availableTotal;
        if (!(shortageTotal > 0)) shortageTotal = 0;
        const bool enoughTotal = !(shortageTotal > 0);
        const double available = remaining;
        const double requirement = required.AsFloat();
        const double shortage = requirement > available ? requirement - available : 0;
        const bool enough = !(shortage > 0);
        components.Edit();
        field(0, "ComponentRequiredTotalQuantity").SetAsFloat(requiredTotal);
        field(1, "ComponentShortageQuantity").SetAsFloat(shortage);
        field(2, "ComponentShortageTotalQuantity").SetAsFloat(shortageTotal);
        field(3, "ComponentAvailableQuantity").SetAsFloat(available);
        field(4, "Enough").SetAsBoolean(enough);
        field(5, "EnoughTotal").SetAsBoolean(enoughTotal);
        components.Post();
        remaining -= requirement;
        if (!(remaining > 0)) remaining = 0;
        components.Next();
    }
}

// Walks the requirement totals (components in ascending order) and
// allocates each component through a whole-text filter on its code.
void AllocateStock(TNimbQueryDataSet& components, TNimbQueryDataSet& totals) {
    TField& code = totals.FieldByName("Component");
    TField& requiredTotal = totals.FieldByName("ComponentRequiredTotalQuantity");
    TField& availableTotal = totals.FieldByName("ComponentAvailableTotalQuantity");
    totals.First();
    while (!totals.Eof()) {
        const std::string component = code.AsString();
        components.SetFilter("Component=" + QuotedFilterText(component));
        components.SetFiltered(true);
        AllocateComponent(components, component, requiredTotal.AsFloat(), availableTotal.AsFloat());
        totals.Next();
    }
}

}  // namespace

int CalculateComponentAvailability() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& components = module.MultipleMRPComponents1;
    TNimbQueryDataSet& stocks = module.NimbQueryDataSetQryStocks2;
    TNimbQueryDataSet& totals = module.NimbQueryDataSetQrySummaryRequirements;
    TCloseGuard closeStocks(stocks);
    TCloseGuard closeTotals(totals);
    TCloseGuard closeComponents(components);

    stocks.Close();
    stocks.ExecuteQuery();
    RequireOpenResult(stocks);
    stocks.SetIndexFieldNames("Material");
    if (!components.LoadTable()) {
        throw EMervaneError("Dataset " + components.Name() +
                            " could not be loaded: " + components.LastErrorText());
    }
    FillAvailableTotals(components, stocks);
    components.SaveTable();

    // Codes are matched as whole texts: a code ending in "*" is no wildcard.
    const TFilterOptions savedOptions = components.FilterOptions();
    components.SetFilterOptions(savedOptions | foNoPartialCompare);
    // Also after a failure the component table keeps what the allocation
    // reached.
    TScopeExit releaseAndSave([&] {
        components.SetFilter(std::string());
        components.SetFiltered(false);
        components.SetFilterOptions(savedOptions);
        components.SaveTable();
    });
    totals.Close();
    totals.ExecuteQuery();
    RequireOpenResult(totals);
    AllocateStock(components, totals);
    releaseAndSave.Run();
    return components.RecordCount();
}
