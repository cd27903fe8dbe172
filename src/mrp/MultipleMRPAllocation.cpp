// Stock allocation: the whole stock of each material is handed to the orders
// in priority order (ascending MultipleMRPProductsId); each order sees as
// available what the orders before it left over.
//
// The component table is walked in its own order only: the large plans hold
// hundreds of thousands of component rows, and visiting each material's
// rows where they lie (rows of one material are spread over the whole
// table) touched a far record for every row. The first walk writes the
// total stock and notes each row's material and requirement; the shares are
// worked out on those notes; a second walk writes them.

#include <deque>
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
class TCodes {
  public:
    size_t Number(std::string code) {
        bool added = false;
        const size_t number = numbers_.Find(code, added);
        if (added) numbers_.Rekey(number, texts_.emplace_back(std::move(code)));
        return number;
    }
    size_t Find(std::string_view code) const { return numbers_.Find(code); }

  private:
    TTextNumbering numbers_;
    std::deque<std::string> texts_;  // never moves its elements
};

// The component rows by their place in the dataset's order (0 = first): the
// required quantity of each, and for each material code its rows in that
// order, as a chain (first row, then NextOfSameCode; -1 ends it).
struct TComponentRows {
    struct TChain {
        int First = -1;
        int Last = -1;
    };
    TCodes Codes;
    std::vector<double> Required;
    std::vector<int> NextOfSameCode;
    std::vector<TChain> ChainOf;  // by code number

    void Add(size_t code, double required) {
        const int row = static_cast<int>(Required.size());
        Required.push_back(required);
        NextOfSameCode.push_back(-1);
        if (code >= ChainOf.size()) ChainOf.resize(code + 1);
        TChain& chain = ChainOf[code];
        if (chain.Last >= 0) {
            NextOfSameCode[static_cast<size_t>(chain.Last)] = row;
        } else {
            chain.First = row;
        }
        chain.Last = row;
    }
};

// What the allocation writes into one component row.
struct TShare {
    bool Allocated = false;
    bool Enough = false;
    bool EnoughTotal = false;
    double RequiredTotal = 0;
    double Shortage = 0;
    double ShortageTotal = 0;
    double Available = 0;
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
    rows.Required.reserve(static_cast<size_t>(components.RecordCount()));
    rows.NextOfSameCode.reserve(static_cast<size_t>(components.RecordCount()));
    components.First();
    while (!components.Eof()) {
        const size_t code = rows.Codes.Number(component.AsString());
        rows.Add(code, required.AsFloat());
        const bool stocked = code < stockOf.size() && stockOf[code];
        availableTotal[0] = TVariant(stocked ? *stockOf[code] : 0.0);
        availableTotal.Write();
        components.Next();
    }
    return rows;
}

// Hands one component's stock to its rows, in priority order.
void AllocateComponent(const TComponentRows& rows, const TComponentRows::TChain& chain,
                       double requiredTotal, double availableTotal, std::vector<TShare>& shares) {
    double remaining = availableTotal;
    for (int row = chain.First; row >= 0; row = rows.NextOfSameCode[static_cast<size_t>(row)]) {
        TShare& share = shares[static_cast<size_t>(row)];
        double shortageTotal = requiredTotal - availableTotal;
        if (!(shortageTotal > 0)) shortageTotal = 0;
        const double available = remaining;
        const double requirement = rows.Required[static_cast<size_t>(row)];
        const double shortage = requirement > available ? requirement - available : 0;
        share.Allocated = true;
        share.RequiredTotal = requiredTotal;
        share.Shortage = shortage;
        share.ShortageTotal = shortageTotal;
        share.Available = available;
        share.Enough = !(shortage > 0);
        share.EnoughTotal = !(shortageTotal > 0);
        remaining -= requirement;
        if (!(remaining > 0)) remaining = 0;
    }
}

// Walks the requirement totals (components in ascending order) and
// allocates each component's stock to the rows holding exactly its code
// (a code ending in "*" is no wildcard). A code listed twice is allocated
// twice, the second time over the first.
std::vector<TShare> AllocateStock(TNimbQueryDataSet& totals, const TComponentRows& rows) {
    TField& code = totals.FieldByName("Component");
    TField& requiredTotal = totals.FieldByName("ComponentRequiredTotalQuantity");
    TField& availableTotal = totals.FieldByName("ComponentAvailableTotalQuantity");
    std::vector<TShare> shares(rows.Required.size());
    totals.First();
    while (!totals.Eof()) {
        const size_t found = rows.Codes.Find(code.AsString());
        const double required = requiredTotal.AsFloat();
        const double available = availableTotal.AsFloat();
        if (found < rows.ChainOf.size())
            AllocateComponent(rows, rows.ChainOf[found], required, available, shares);
        totals.Next();
    }
    return shares;
}

// Writes the shares into their rows, walking the table in the order the
// first walk read it (the allocation moves no row: it writes no key field).
void WriteShares(TNimbQueryDataSet& components, const std::vector<TShare>& shares) {
    TFieldWriter share(components,
                       {&components.FieldByName("ComponentRequiredTotalQuantity"),
                        &components.FieldByName("ComponentShortageQuantity"),
                        &components.FieldByName("ComponentShortageTotalQuantity"),
                        &components.FieldByName("ComponentAvailableQuantity"),
                        &components.FieldByName("Enough"), &components.FieldByName("EnoughTotal")});
    static const char* const kRowsMoved =
        "Internal error: the component rows changed while the stock was allocated.";
    components.First();
    for (const TShare& row : shares) {
        if (components.Eof()) throw EMervaneError(kRowsMoved);
        if (row.Allocated) {
            share[0] = TVariant(row.RequiredTotal);
            share[1] = TVariant(row.Shortage);
            share[2] = TVariant(row.ShortageTotal);
            share[3] = TVariant(row.Available);
            share[4] = TVariant(row.Enough);
            share[5] = TVariant(row.EnoughTotal);
            share.Write();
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
    WriteShares(components, AllocateStock(totals, rows));
    save.Run();
    return components.RecordCount();
}
