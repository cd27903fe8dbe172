// Stock allocation: the whole stock of each material is handed to the orders
// in priority order (ascending MultipleMRPProductsId); each order sees as
// available what the orders before it left over.

#include <string>
#include <unordered_map>
#include <vector>

#include "mrp/MultipleMRP.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/ScopeExit.h"

using namespace mrp_internal;

namespace {

// The component rows of each material code, in the dataset's order.
using TRowsByComponent = std::unordered_map<std::string, std::vector<TBookmark>>;

// Total stock of every component row, from the grouped stock query (one row
// per material), read in the order of its index on Material. The walk over
// the component rows also notes where each code's rows are (a null code
// reads as an empty text, as a filter on the code reads it).
TRowsByComponent FillAvailableTotals(TNimbQueryDataSet& components, TNimbQueryDataSet& stocks) {
    const std::unordered_map<std::string, double> stockOf = StockByMaterial(stocks);
    TField& component = components.FieldByName("Component");
    TField& availableTotal = components.FieldByName("ComponentAvailableTotalQuantity");
    TRowsByComponent rowsOf;
    components.First();
    while (!components.Eof()) {
        const std::string code = component.AsString();
        rowsOf[code].push_back(components.GetBookmark());
        const auto found = stockOf.find(code);
        components.Edit();
        availableTotal.SetAsFloat(found != stockOf.end() ? found->second : 0);
        components.Post();
        components.Next();
    }
    return rowsOf;
}

// Hands one component's stock to its rows (given in priority order).
void AllocateComponent(TNimbQueryDataSet& components, const std::vector<TBookmark>& rows,
                       double requiredTotal, double availableTotal) {
    TField& required = components.FieldByName("ComponentRequiredQuantity");
    // The written fields, each found by name when first written (in the
    // order of the writes, so a missing field fails where it always did).
    TField* written[6] = {};
    const auto field = [&](int slot, const char* name) -> TField& {
        if (written[slot] == nullptr) written[slot] = &components.FieldByName(name);
        return *written[slot];
    };
    double remaining = availableTotal;
    for (const TBookmark& row : rows) {
        components.GotoBookmark(row);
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
    }
}

// Walks the requirement totals (components in ascending order) and
// allocates each component's stock to the rows holding exactly its code
// (a code ending in "*" is no wildcard). A code listed twice is allocated
// twice, the second time over the first.
void AllocateStock(TNimbQueryDataSet& components, TNimbQueryDataSet& totals,
                   const TRowsByComponent& rowsOf) {
    static const std::vector<TBookmark> kNoRows;
    TField& code = totals.FieldByName("Component");
    TField& requiredTotal = totals.FieldByName("ComponentRequiredTotalQuantity");
    TField& availableTotal = totals.FieldByName("ComponentAvailableTotalQuantity");
    totals.First();
    while (!totals.Eof()) {
        const auto found = rowsOf.find(code.AsString());
        AllocateComponent(components, found != rowsOf.end() ? found->second : kNoRows,
                          requiredTotal.AsFloat(), availableTotal.AsFloat());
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
    const TRowsByComponent rowsOf = FillAvailableTotals(components, stocks);
    components.SaveTable();

    // Also after a failure the component table keeps what the allocation
    // reached.
    TScopeExit save([&] { components.SaveTable(); });
    totals.Close();
    totals.ExecuteQuery();
    RequireOpenResult(totals);
    AllocateStock(components, totals, rowsOf);
    save.Run();
    return components.RecordCount();
}
