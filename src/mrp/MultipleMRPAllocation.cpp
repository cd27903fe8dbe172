// Stock allocation: the whole stock of each material is handed to the orders
// in priority order (ascending MultipleMRPProductsId); each order sees as
// available what the orders before it left over.
//
// The component table is walked in its own order only: the large plans hold
// hundreds of thousands of component rows, and visiting each material's
// rows where they lie (rows of one material are spread over the whole
// table) touched a far record for every row. The first walk writes the
// total stock and notes each row's material and requirement; a second walk
// works out each row's share from those notes and writes it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mrp/MultipleMRP.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/ScopeExit.h"
#include "platform/TextNumbering.h"

using namespace mrp_internal;

namespace {

// The material codes met by the allocation, numbered (a code's number
// indexes the vectors below instead of a map per code).
using TCodes = TOwnedTextNumbering;

// The component rows by their place in the dataset's order (0 = first):
// the material code's number and the required quantity of each.
struct TComponentRows {
    TCodes Codes;
    std::vector<size_t> CodeOf;
    std::vector<double> Required;
};

// One material's stock totals as the requirement totals list them, and
// what is left of its stock while its rows are handed their shares.
struct TMaterialTotals {
    bool Listed = false;
    double RequiredTotal = 0;
    double AvailableTotal = 0;
    double Remaining = 0;
};

// The stock of each material by its code's number (the first row of a
// material counts; a null material is no code), from the grouped stock
// query read in the order of its index on Material.
std::vector<std::optional<double>> StockByCode(const TNimbQueryDataSet& stocks, TCodes& codes) {
    std::vector<std::optional<double>> stockOf;
    ForEachStockRow(stocks, [&](const TVariant& code, double stock) {
        const size_t number = codes.Number(code.ToString());
        if (number >= stockOf.size()) stockOf.resize(number + 1);
        if (!stockOf[number]) stockOf[number] = stock;
    });
    return stockOf;
}

// Writes the total stock into every component row and notes each row's
// code and requirement. A null code reads as an empty text, as a filter on
// the code reads it.
TComponentRows FillAvailableTotals(TNimbQueryDataSet& components, TNimbQueryDataSet& stocks) {
    TComponentRows rows;
    const std::vector<std::optional<double>> stockOf = StockByCode(stocks, rows.Codes);
    // The schema defines every field the allocation reads or writes, so they
    // are all found before the first walk.
    TField& component = components.FieldByName("Component");
    TFieldWriter availableTotal(components,
                                {&components.FieldByName("ComponentAvailableTotalQuantity")});
    TField& required = components.FieldByName("ComponentRequiredQuantity");
    rows.CodeOf.reserve(static_cast<size_t>(components.RecordCount()));
    rows.Required.reserve(static_cast<size_t>(components.RecordCount()));
    components.First();
    while (!components.Eof()) {
        const size_t code = rows.Codes.Number(component.AsString());
        rows.CodeOf.push_back(code);
        rows.Required.push_back(required.AsFloat());
        const bool stocked = code < stockOf.size() && stockOf[code];
        availableTotal[0] = TVariant(stocked ? *stockOf[code] : 0.0);
        availableTotal.Write();
        components.Next();
    }
    return rows;
}

// The requirement totals by code number. A code listed twice keeps its last listing: allocating it
// twice would leave the second allocation in every one of its rows.
std::vector<TMaterialTotals> TotalsByCode(TNimbQueryDataSet& totals, const TCodes& codes) {
    TField& code = totals.FieldByName("Component");
    TField& requiredTotal = totals.FieldByName("ComponentRequiredTotalQuantity");
    TField& availableTotal = totals.FieldByName("ComponentAvailableTotalQuantity");
    std::vector<TMaterialTotals> totalsOf(codes.Size());
    totals.First();
    while (!totals.Eof()) {
        const size_t found = codes.Find(code.AsString());
        if (found < totalsOf.size()) {
            TMaterialTotals& material = totalsOf[found];
            material.Listed = true;
            material.RequiredTotal = requiredTotal.AsFloat();
            material.AvailableTotal = availableTotal.AsFloat();
            material.Remaining = material.AvailableTotal;
        }
        totals.Next();
    }
    return totalsOf;
}

// Hands each material's stock to its rows in priority order, which is the
// table's own order: one walk writes every row's share, taking from its
// material what the rows before it left over. The walk visits the rows in
// the order the first walk read them (the allocation moves no row: it
// writes no key field); rows of a material the totals do not list keep
// their fields.
void AllocateStock(TNimbQueryDataSet& components, const TComponentRows& rows,
                   std::vector<TMaterialTotals>& totalsOf) {
    TFieldWriter share(components,
                       {&components.FieldByName("ComponentRequiredTotalQuantity"),
                        &components.FieldByName("ComponentShortageQuantity"),
                        &components.FieldByName("ComponentShortageTotalQuantity"),
                        &components.FieldByName("ComponentAvailableQuantity"),
                        &components.FieldByName("Enough"), &components.FieldByName("EnoughTotal")});
    static const char* const kRowsMoved =
        "Internal error: the component rows changed while the stock was allocated.";
    components.First();
    for (size_t row = 0; row < rows.CodeOf.size(); ++row) {
        if (components.Eof()) throw EMervaneError(kRowsMoved);
        TMaterialTotals& material = totalsOf[rows.CodeOf[row]];
        if (material.Listed) {
            double shortageTotal = material.RequiredTotal - material.AvailableTotal;
            if (!(shortageTotal > 0)) shortageTotal = 0;
            const double available = material.Remaining;
            const double requirement = rows.Required[row];
            const double shortage = requirement > available ? requirement - available : 0;
            share[0] = TVariant(material.RequiredTotal);
            share[1] = TVariant(shortage);
            share[2] = TVariant(shortageTotal);
            share[3] = TVariant(available);
            share[4] = TVariant(!(shortage > 0));
            share[5] = TVariant(!(shortageTotal > 0));
            share.Write();
            material.Remaining -= requirement;
            if (!(material.Remaining > 0)) material.Remaining = 0;
        }
        components.Next();
    }
    if (!components.Eof()) throw EMervaneError(kRowsMoved);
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
    const TComponentRows rows = FillAvailableTotals(components, stocks);
    components.SaveTable();

    // Also after a failure the component table keeps what the allocation
    // reached.
    TScopeExit save([&] { components.SaveTable(); });
    totals.Close();
    totals.ExecuteQuery();
    RequireOpenResult(totals);
    std::vector<TMaterialTotals> totalsOf = TotalsByCode(totals, rows.Codes);
    AllocateStock(components, rows, totalsOf);
    save.Run();
    return components.RecordCount();
}
