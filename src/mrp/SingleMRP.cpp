#include "mrp/SingleMRP.h"

#include "mrp/internal/MultipleMRPInternal.h"
#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

using mrp_internal::RequireOpenResult;

namespace {

// A product whose base quantity is zero or empty: the required quantity of
// each component is divided by it, so nothing can be calculated. Told to the
// user by name instead of ending in a bare arithmetic error.
class EZeroBaseQuantity : public EMervaneError {
  public:
    explicit EZeroBaseQuantity(const std::string& product)
        : EMervaneError("The product base quantity of the product: " + product +
                        " is zero or empty, so the required quantities of its components can "
                        "not be calculated.\r\nPlease, correct the \"ProductBaseQuantity\" "
                        "field of the product in the table \"Products\".") {}
};

struct TSingleDatasets {
    TNimbQueryDataSet& Products;
    TNimbQueryDataSet& Components;
    TNimbQueryDataSet& Footer;
    TNimbQueryDataSet& Stocks;
};

TSingleDatasets SingleDatasets() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    return {module.SingleMRPProducts, module.SingleMRPComponents, module.SingleMRPFooter,
            module.NimbQueryDataSetQryStocks1};
}

std::vector<TDataSet*> Grids(const TSingleDatasets& data) {
    return {&data.Products, &data.Components, &data.Footer};
}

double FloatOf(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsFloat();
}

std::string TextOf(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsString();
}

void RequireProduct(const TDataSet& products) {
    if (!products.Active() || products.IsEmpty()) {
        throw EMervaneError("There is no product to calculate.");
    }
}

// The base quantity of the current product; raises EZeroBaseQuantity when
// it is zero or empty.
double RequireBaseQuantity(const TDataSet& products) {
    const TField& base = products.FieldByName("ProductBaseQuantity");
    if (base.IsNull() || base.AsFloat() == 0) {
        throw EZeroBaseQuantity(TextOf(products, "Product"));
    }
    return base.AsFloat();
}

// The total stock of one material: the sum of its Stocks rows, 0 when it has
// none. A stock statement that fails raises instead of reading as "no stock".
double StockOf(TNimbQueryDataSet& stocks, const std::string& material) {
    stocks.Close();
    stocks.ParamByName("pMaterial").SetAsString(material);
    stocks.ExecuteQuery();
    RequireOpenResult(stocks);
    if (stocks.RecordCount() <= 0) return 0;
    const TField& stock = stocks.FieldByName("Stock");
    return stock.IsNull() ? 0 : stock.AsFloat();
}

// Availability, shortage and Enough of the component row being edited.
void SetAvailability(TDataSet& components, double available) {
    components.FieldByName("ComponentAvailableQuantity").SetAsFloat(available);
    const double availableQuantity = FloatOf(components, "ComponentAvailableQuantity");
    const double required = FloatOf(components, "ComponentRequiredQuantity");
    const double shortage = availableQuantity < required ? required - availableQuantity : 0;
    components.FieldByName("ComponentShortageQuantity").SetAsFloat(shortage);
    components.FieldByName("Enough").SetAsBoolean(shortage <= 0);
}

// target × available ÷ required of the current component row: the quantity
// of product that this component's stock allows.
double AllowedQuantity(const TDataSet& components, const std::string& product, double target) {
    const double required = FloatOf(components, "ComponentRequiredQuantity");
    if (required == 0) {
        throw EMervaneError("The required quantity of the component: " +
                            TextOf(components, "Component") + " of the product: " + product +
                            " is 0, so the quantity that can be produced can not be calculated.");
    }
    return CheckedDivide(target * FloatOf(components, "ComponentAvailableQuantity"), required);
}

// The footer row of the current product: can the target be produced, and
// how much the scarcest component allows. The footer must be open and
// empty; Product and ProductUnits come from the master row through the
// referential key.
void AppendFooter(const TSingleDatasets& data) {
    const std::string product = TextOf(data.Products, "Product");
    const double target = FloatOf(data.Products, "ProductTargetQuantity");
    data.Components.First();
    if (data.Components.IsEmpty()) {
        throw EMervaneError("The product: " + product +
                            " has no bill-of-materials lines in the table \"Boms\".");
    }
    bool canProduce = true;
    double minimum = AllowedQuantity(data.Components, product, target);
    while (!data.Components.Eof()) {
        if (FloatOf(data.Components, "ComponentShortageQuantity") > 0) canProduce = false;
        const double allowed = AllowedQuantity(data.Components, product, target);
        if (!(allowed >= minimum)) minimum = allowed;
        data.Components.Next();
    }
    data.Footer.Append();
    data.Footer.FieldByName("QuantityCanBeProduced").SetAsBoolean(canProduce);
    data.Footer.FieldByName("QuantityThatCanBeProduced").SetAsFloat(minimum);
    data.Footer.Post();
}

// The body of the calculation: statement, availability, footer.
void CalculateCurrentProduct(const TSingleDatasets& data) {
    RequireProduct(data.Products);
    const std::string product = TextOf(data.Products, "Product");
    RequireBaseQuantity(data.Products);
    data.Components.ParamByName("pProduct").SetAsString(product);
    data.Components.ParamByName("pTargetQuantity")
        .SetAsFloat(FloatOf(data.Products, "ProductTargetQuantity"));
    data.Components.ExecuteQuery();
    RequireOpenResult(data.Components);
    data.Components.First();
    while (!data.Components.Eof()) {
        // The statement leaves the requirement empty when its division failed.
        if (data.Components.FieldByName("ComponentRequiredQuantity").IsNull()) {
            throw EZeroBaseQuantity(product);
        }
        const double available = StockOf(data.Stocks, TextOf(data.Components, "Component"));
        data.Components.Edit();
        SetAvailability(data.Components, available);
        data.Components.Post();
        data.Components.Next();
    }
    if (data.Footer.Active()) {
        if (data.Footer.FieldCount() > 0) data.Footer.EmptyDataset();
    } else {
        data.Footer.OpenEmpty();
    }
    AppendFooter(data);
}

// The closing steps of both calculations, run when it goes out of scope,
// also after an error: it is declared before the frozen grids, so the
// controls are enabled first; then the flag is cleared, the component (and
// footer) rows go to their first row and the stock query is closed.
class TSingleCleanup {
  public:
    TSingleCleanup(const TSingleDatasets& data, bool footerToFirst)
        : data_(data), footerToFirst_(footerToFirst) {
        CalculationInProgress = true;
    }
    ~TSingleCleanup() {
        CalculationInProgress = false;
        try {
            if (data_.Components.Active()) data_.Components.First();
            if (footerToFirst_ && data_.Footer.Active()) data_.Footer.First();
            data_.Stocks.Close();
        } catch (...) {
            // repositioning after another failure: the first error is reported
        }
    }
    TSingleCleanup(const TSingleCleanup&) = delete;
    TSingleCleanup& operator=(const TSingleCleanup&) = delete;

  private:
    const TSingleDatasets& data_;
    bool footerToFirst_;
};

}  // namespace

void AppendProductsToSingleMRPProducts() {
    const TSingleDatasets data = SingleDatasets();
    bool failed = false;
    CalculationInProgress = true;
    try {
        TControlsGuard grids(Grids(data));
        data.Products.ExecuteQuery();
        data.Products.Refresh();
    } catch (const std::exception&) {
        failed = true;
    }
    CalculationInProgress = false;
    if (failed) Dialogs().ShowMessage("Error in procedure AppendProductsToSingleMRPProducts.");
}

TSingleMRPOutcome RunSingleMRPCalculation() {
    TSingleMRPOutcome outcome;
    if (CalculationInProgress) return outcome;
    outcome.Ran = true;
    const TSingleDatasets data = SingleDatasets();
    TSingleCleanup cleanup(data, true);
    TControlsGuard grids(Grids(data));
    try {
        CalculateCurrentProduct(data);
    } catch (const std::exception& error) {
        outcome.Failed = true;
        outcome.Error = error.what();
        if (dynamic_cast<const EZeroBaseQuantity*>(&error) != nullptr) {
            Dialogs().ShowMessage(outcome.Error);
            outcome.MessageShown = true;
        }
        // Re-created while the flag is still set: opening the product list
        // fires its after-scroll rule, which must not calculate.
        data.Products.OpenEmpty();
        data.Components.OpenEmpty();
        data.Footer.OpenEmpty();
    }
    return outcome;
}

void CalculateSingleMRP() { (void)RunSingleMRPCalculation(); }

void RecalculateSingleMRP() {
    if (CalculationInProgress) return;
    const TSingleDatasets data = SingleDatasets();
    TSingleCleanup cleanup(data, false);
    TControlsGuard grids(Grids(data));
    RequireProduct(data.Products);
    const double base = RequireBaseQuantity(data.Products);
    const double target = FloatOf(data.Products, "ProductTargetQuantity");
    data.Components.First();
    while (!data.Components.Eof()) {
        const double available = StockOf(data.Stocks, TextOf(data.Components, "Component"));
        data.Components.Edit();
        const double componentBase = FloatOf(data.Components, "ComponentBaseQuantity");
        data.Components.FieldByName("ComponentRequiredQuantity")
            .SetAsFloat(CheckedDivide(componentBase * target, base));
        SetAvailability(data.Components, available);
        data.Components.Post();
        data.Components.Next();
    }
    data.Footer.EmptyDataset();
    AppendFooter(data);
}

void DoSingleMRPCalculation() {
    try {
        AppendProductsToSingleMRPProducts();
        CalculateSingleMRP();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(std::string("Error in procedure DoSingleMRPCalculation. ") +
                              error.what());
    }
}

void InstallSingleMRPHooks() {
    TCalculationHooks& hooks = CalculationHooks();
    hooks.DoSingleMRPCalculation = DoSingleMRPCalculation;
    hooks.CalculateSingleMRP = CalculateSingleMRP;
    hooks.RecalculateSingleMRP = RecalculateSingleMRP;
}
