// What the buildable quantity reads from the data module: every
// bill-of-materials line, the products' base quantities and units, and the
// stock totals.

#include "mrp/BuildableQuantity.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"

using namespace mrp_internal;

namespace {

// Reads each visible record of the copied table as one line: product, component, component base
// quantity and component units. The field positions are looked up once, before the loop, and every
// row is read through them.
std::vector<TBuildableLine> ReadLines(TDataModuleMervaneDatabase& module) {
    // Boms shows only the current product's lines; its private copy holds
    // them all.
    TFlagGuard quiet(CalculationInProgress, true);
    // The guard is created before the copy is filled. It is therefore in place on every way out of
    // this function, including a raise while the rows are read.
    TCloseGuard closeCopy(module.Boms1);
    module.Boms1.CopyFromDataset(module.Boms);
    const TDataSet& boms = module.Boms1;
    const int product = boms.FieldByName("Product").Index();
    const int component = boms.FieldByName("Component").Index();
    const int quantity = boms.FieldByName("ComponentBaseQuantity").Index();
    const int units = boms.FieldByName("ComponentUnits").Index();
    std::vector<TBuildableLine> lines;
    lines.reserve(static_cast<size_t>(boms.VisibleRecordCount()));
    for (int row = 0; row < boms.VisibleRecordCount(); ++row) {
        lines.push_back({boms.ReadVisibleField(row, product).ToString(),
                         boms.ReadVisibleField(row, component).ToString(),
                         boms.ReadVisibleField(row, quantity).ToDouble(),
                         boms.ReadVisibleField(row, units).ToString()});
    }
    return lines;
}

// Fills the base quantities and units by product code. A later record with a code already seen is
// skipped, so both maps take their values from the same record. For example, records X with base
// 10 and X with base 20 give X the base 10.
void ReadProducts(const TDataSet& products, TBuildableInputs& inputs) {
    const int product = products.FieldByName("Product").Index();
    const int base = products.FieldByName("ProductBaseQuantity").Index();
    const int units = products.FieldByName("ProductUnits").Index();
    for (int row = 0; row < products.VisibleRecordCount(); ++row) {
        const std::string code = products.ReadVisibleField(row, product).ToString();
        // The first record of a code counts, as a look-up finds it.
        if (inputs.BaseQuantities.count(code) != 0) continue;
        inputs.BaseQuantities.emplace(code, products.ReadVisibleField(row, base).ToDouble());
        inputs.ProductUnits.emplace(code, products.ReadVisibleField(row, units).ToString());
    }
}

// Runs the stock query afresh on every call. The totals by material are taken only after the query
// is required to have an open result.
void ReadStock(TNimbQueryDataSet& stocks, TBuildableInputs& inputs) {
    TCloseGuard close(stocks);
    stocks.Close();
    stocks.ExecuteQuery();
    RequireOpenResult(stocks);
    inputs.Stock = StockByMaterial(stocks);
}

}  // namespace

// Reads the lines, then the products, then the stock, always from the module's current data and
// never from a cache.
TBuildableInputs ReadBuildableInputs(TDataModuleMervaneDatabase& module) {
    TBuildableInputs inputs;
    inputs.Lines = ReadLines(module);
    ReadProducts(module.Products, inputs);
    ReadStock(module.NimbQueryDataSetQryStocks2, inputs);
    return inputs;
}

// Compares the file stamps of the tables Boms, Products and Stocks with those of the last read. It
// reads again when nothing is cached yet or when any stamp differs, including a file appearing or
// disappearing. The old inputs are reset before the read, so a raise leaves the cache empty and
// the next call reads again instead of returning outdated inputs.
const TBuildableInputs& TBuildableInputsCache::Inputs(TDataModuleMervaneDatabase& module) {
    std::vector<std::optional<TFileStamp>> stamps;
    for (const TNimbQueryDataSet* table : {&module.Boms, &module.Products, &module.Stocks}) {
        stamps.push_back(FileStampOf(table->TableFilePath()));
    }
    if (!inputs_ || stamps != stamps_) {
        inputs_.reset();
        inputs_ = ReadBuildableInputs(module);
        stamps_ = std::move(stamps);
    }
    return *inputs_;
}

// Reads fresh inputs on every call, bypassing the cache.
TBuildableQuantity CalculateBuildableQuantity(TDataModuleMervaneDatabase& module,
                                              const std::string& product) {
    return CalculateBuildableQuantity(ReadBuildableInputs(module), product);
}
