#include "mrp/MRPPreparation.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "mrp/internal/MultipleMRPInternal.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/ProductLookup.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/ScopeExit.h"

using mrp_internal::MultipleMRPResultDatasets;

namespace {

const std::string kLineBreak = "\r\n";

// Thrown when the user answers No to a question about one order: that order
// is not appended, and the procedure goes straight to its clean-up.
struct TOrderAbandoned {};

void AskOrAbandon(const std::string& question) {
    if (Dialogs().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes) {
        throw TOrderAbandoned{};
    }
}

// The product is not in Products: confirm, then ask for its base quantity.
double BaseQuantityOfUnknownProduct(const std::string& ordersId, const std::string& product,
                                    double target) {
    AskOrAbandon("In the table \"Orders\", row ID: " + ordersId + "," + " a product: " + product +
                 " is listed." + " However, I could not find corresponding product " + product +
                 " in the table \"Products\". " + kLineBreak +
                 "There must be valid record for the product in the table \"Products\"," +
                 " as well as valid corresponding records in the \"BOMS\" table." +
                 " Otherwise, MRP calculation will fail! " + kLineBreak +
                 "Are you sure you want to append this order?");
    std::string text;
    if (!Dialogs().InputQuery("Enter value for the \"ProductBaseQuantity\" field (the quantity of "
                              "the product, for which the bill of materials is valid)",
                              "Enter value for the \"ProductBaseQuantity\" field:", text)) {
        return 0;
    }
    if (const std::optional<double> value = StrToFloatStrict(text)) return *value;
    Dialogs().ShowMessage(
        "Invalid value! Product base quantity must be valid number. Setting value to be the same "
        "as \"ProductTargetQuantity\": " +
        FloatToStr(target));
    return target;
}

void AskAboutProductBaseQuantity(const std::string& product, const std::string& sentence) {
    AskOrAbandon("In the table \"Products\", for the product: " + product + sentence + kLineBreak +
                 "You should check the corresponding record in the table \"Products\" and "
                 "correct this." +
                 " \"ProductBaseQuantity\" field must be valid numeric value and must not be 0 or "
                 "null." +
                 kLineBreak +
                 "If you correct the value in the table \"Products\", the corresponding value in "
                 "the list of active orders will be automatically updated." +
                 kLineBreak + "Are you sure you want to append this order?");
}

void AskAboutTargetQuantity(const std::string& ordersId, const std::string& product,
                            const std::string& sentence) {
    AskOrAbandon("In the table \"Orders\", row ID: " + ordersId + "," + " a product: " + product +
                 sentence + kLineBreak +
                 "Production target quantity must be valid numeric value and must not be 0 or "
                 "Null." +
                 " Otherwise, MRP calculation will fail! " + kLineBreak +
                 "If you append this production order, you can manually correct the target "
                 "quantity afterwards." +
                 kLineBreak + "Do you want to append this order?");
}

// The order to append, gathered from the current Orders row and Products.
struct TNewOrder {
    std::string Order;
    std::string Product;
    std::string Description;
    double BaseQuantity = 0;
    double TargetQuantity = 0;
    std::string Units;
    std::string Comment;
};

// Answers the product look-up of an order: the data of the product's row in
// the result of the helper statement, or nothing.
using TProductFinder = std::function<std::optional<TProductData>(const std::string&)>;

TNewOrder GatherOrder(TDataModuleMervaneDatabase& module, const TProductFinder& findProduct) {
    TDataSet& orders = module.Orders;
    TNewOrder row;
    row.Product = orders.FieldByName("Product").AsString();
    const TField& target = orders.FieldByName("ProductTargetQuantity");
    row.TargetQuantity = target.AsFloat();
    row.Order = orders.FieldByName("Order").AsString();
    row.Comment = orders.FieldByName("Comment").AsString();
    const std::string ordersId = orders.FieldByName("OrdersId").AsString();

    const std::optional<TProductData> found = findProduct(row.Product);
    if (!found) {
        row.Description = orders.FieldByName("ProductDescription").AsString();
        row.Units = orders.FieldByName("ProductUnits").AsString();
        row.BaseQuantity = BaseQuantityOfUnknownProduct(ordersId, row.Product, row.TargetQuantity);
    } else {
        row.Description = found->Description;
        row.Units = found->Units;
        row.BaseQuantity = found->Base();
        if (found->BaseQuantity.IsNull()) {
            AskAboutProductBaseQuantity(row.Product,
                                        ", field \"ProductBaseQuantity\" is Null. This will cause "
                                        "MRP calculation to fail!");
        } else if (row.BaseQuantity == 0) {
            AskAboutProductBaseQuantity(
                row.Product,
                ", field \"ProductBaseQuantity\" is 0. This will cause MRP calculation to fail!");
        }
    }
    if (target.IsNull()) {
        AskAboutTargetQuantity(ordersId, row.Product,
                               " is listed, with target production quantity set to Null.");
    } else if (row.TargetQuantity == 0) {
        AskAboutTargetQuantity(ordersId, row.Product,
                               " is listed, with target production quantity set to 0.");
    }
    return row;
}

void AppendActiveOrder(TDataSet& active, const TNewOrder& row) {
    active.Append();
    active.FieldByName("Product").SetAsString(row.Product);
    active.FieldByName("ProductDescription").SetAsString(row.Description);
    active.FieldByName("ProductBaseQuantity").SetAsFloat(row.BaseQuantity);
    active.FieldByName("ProductTargetQuantity").SetAsFloat(row.TargetQuantity);
    active.FieldByName("ProductUnits").SetAsString(row.Units);
    active.FieldByName("QuantityCanBeProduced").SetAsBoolean(false);
    active.FieldByName("QuantityThatCanBeProduced").SetAsFloat(0);
    active.FieldByName("Order").SetAsString(row.Order);
    active.FieldByName("Comment").SetAsString(row.Comment);
    active.Post();
}

}  // namespace

namespace {

// Steps 3 to 8 of appending the current Orders row, with the product data
// from findProduct. A No to a question abandons the order quietly.
void AppendOrderUsing(TDataModuleMervaneDatabase& module, const TProductFinder& findProduct) {
    try {
        AppendActiveOrder(module.MultipleMRPProducts, GatherOrder(module, findProduct));
    } catch (const TOrderAbandoned&) {
        // No to a question: this order is not appended.
    }
}

// The helper statement for all products at once: its text without the
// closing WHERE line, or nothing when the text is not of that form.
std::optional<std::vector<std::string>> AllProductsStatement(const std::vector<std::string>& sql) {
    if (sql.size() < 2 || sql.back() != "WHERE Product=':pProduct';") return std::nullopt;
    std::vector<std::string> lines(sql.begin(), sql.end() - 1);
    lines.back() += ";";
    return lines;
}

// The result of the helper statement over all products, with the helper's
// own fields and order, so that its rows are those that the statement for
// one product returns. Products is not written while orders are appended,
// so one run answers every order.
class TAllProducts {
  public:
    explicit TAllProducts(TDataModuleMervaneDatabase& module) {
        TNimbQueryDataSet& helper = module.NimbQueryDataSetQryProductToMultipleMRPProducts;
        const std::optional<std::vector<std::string>> statement =
            AllProductsStatement(helper.SQL());
        if (!statement) return;
        dataset_.SetName(helper.Name());
        dataset_.SetNimbConnection(helper.NimbConnection());
        for (const TFieldDef& def : helper.FieldDefs().Items()) {
            dataset_.FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required, def.Precision);
        }
        dataset_.SetSQL(*statement);
        dataset_.ExecuteQuery();
        mrp_internal::RequireOpenResult(dataset_);
        index_.emplace(dataset_);
    }

    // Nothing when the helper's statement is not of the expected form: the
    // caller then runs it per order.
    bool Ready() const { return index_.has_value(); }
    std::optional<TProductData> Find(const std::string& product) const {
        return index_->Find(product);
    }

  private:
    TNimbQueryDataSet dataset_;
    std::optional<TProductIndex> index_;
};

}  // namespace

void AppendOrderToCalculation(const std::string& product) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& helper = module.NimbQueryDataSetQryProductToMultipleMRPProducts;
    TControlsGuard grids(MultipleMRPResultDatasets(module));
    TCloseGuard closeHelper(helper);
    helper.ParamByName("pProduct").SetAsString(product);
    helper.ExecuteQuery();
    mrp_internal::RequireOpenResult(helper);
    AppendOrderUsing(
        module, [&helper](const std::string& code) { return LookupProductData(helper, code); });
}

void AppendCurrentOrderToCalculation() {
    AppendOrderToCalculation(DataModuleMervaneDatabase().Orders.FieldByName("Product").AsString());
}

void AppendAllOrdersToCalculation() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TDataSet& orders = module.Orders;
    CalculationInProgress = true;
    TBookmark bookmark;
    TScopeExit finish([&] {
        CalculationInProgress = false;
        orders.FreeBookmark(bookmark);
        Dialogs().ShowMessage("Appending finished. Review the list of active orders.");
    });
    {
        Dialogs().ShowMessage(
            "I will append all orders to the list of active productions orders." + kLineBreak +
            "In order to prevent invalid data that could crash application, Mervane will "
            "validate data during appending." +
            kLineBreak + "Please, be patient...");
        std::vector<TDataSet*> grids = MultipleMRPResultDatasets(module);
        grids.push_back(&orders);
        TControlsGuard freeze(std::move(grids));
        bookmark = orders.GetBookmark();
        // One statement over all products answers every order's look-up, the
        // same rows that one statement per order would return.
        const TAllProducts products(module);
        orders.First();
        while (!orders.Eof()) {
            if (products.Ready()) {
                TControlsGuard appending(MultipleMRPResultDatasets(module));
                AppendOrderUsing(
                    module, [&products](const std::string& code) { return products.Find(code); });
            } else {
                AppendOrderToCalculation(orders.FieldByName("Product").AsString());
            }
            orders.Next();
        }
        if (orders.BookmarkValid(bookmark)) orders.GotoBookmark(bookmark);
    }
    finish.Run();
}

bool RunAppendAllOrdersCommand() {
    if (!IsAffirmative(Dialogs().MessageDlg("Are you sure you want to append all listed orders to "
                                            "the list of active production orders?",
                                            TMsgDlgType::Warning, mbOK | mbCancel))) {
        return false;
    }
    AppendAllOrdersToCalculation();
    return true;
}

void AppendProductToCalculation() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TControlsGuard grids(MultipleMRPResultDatasets(module));
    const TDataSet& products = module.Products;
    TNewOrder row;
    row.Product = products.FieldByName("Product").AsString();
    row.Description = products.FieldByName("ProductDescription").AsString();
    row.BaseQuantity = products.FieldByName("ProductBaseQuantity").AsFloat();
    row.TargetQuantity = row.BaseQuantity;
    row.Units = products.FieldByName("ProductUnits").AsString();
    AppendActiveOrder(module.MultipleMRPProducts, row);
}

// ---- moving an order -----------------------------------------------------------------

namespace {

const char* const kKeptFields[] = {"Order",
                                   "Product",
                                   "ProductDescription",
                                   "ProductBaseQuantity",
                                   "ProductTargetQuantity",
                                   "ProductUnits",
                                   "QuantityCanBeProduced",
                                   "QuantityThatCanBeProduced",
                                   "Comment"};

std::vector<TVariant> KeepFields(const TDataSet& dataset) {
    std::vector<TVariant> values;
    for (const char* name : kKeptFields) values.push_back(dataset.FieldByName(name).Value());
    return values;
}

void RestoreFields(TDataSet& dataset, const std::vector<TVariant>& values) {
    size_t index = 0;
    for (const char* name : kKeptFields) dataset.FieldByName(name).SetValue(values[index++]);
}

// The datasets whose rows link to the order identifiers: closed while the
// orders are renumbered and opened again (empty) afterwards.
std::vector<TNimbQueryDataSet*> LinkedResults(TDataModuleMervaneDatabase& module) {
    return {&module.MultipleMRPComponents, &module.MultipleMRPComponentsSummary,
            &module.MultipleMRPProductsSummary, &module.PurchaseList};
}

void ReopenEmpty(TNimbQueryDataSet& dataset) {
    try {
        if (!dataset.Active()) dataset.Open();
    } catch (const std::exception&) {
        // without field objects a plain open cannot work; start it afresh
        dataset.OpenEmpty();
    }
}

// The clean-up of a move, also after an error: clears the flag, closes the
// working copy and opens the result datasets again, empty. Declared before
// the frozen grids, so it runs after their controls are enabled.
class TMoveCleanup {
  public:
    TMoveCleanup(TNimbQueryDataSet& copy, std::vector<TNimbQueryDataSet*> linked)
        : copy_(copy), linked_(std::move(linked)) {
        CalculationInProgress = true;
    }
    ~TMoveCleanup() {
        CalculationInProgress = false;
        try {
            copy_.Close();
            for (TNimbQueryDataSet* dataset : linked_) ReopenEmpty(*dataset);
        } catch (...) {
            // clean-up after another failure: the first error is the one reported
        }
    }
    TMoveCleanup(const TMoveCleanup&) = delete;
    TMoveCleanup& operator=(const TMoveCleanup&) = delete;

  private:
    TNimbQueryDataSet& copy_;
    std::vector<TNimbQueryDataSet*> linked_;
};

// Rebuilds the list in the copy with the order at its new place and copies
// it back, which numbers the rows from 1 in their new order.
void ReorderThroughCopy(TNimbQueryDataSet& active, TNimbQueryDataSet& copy, int recNo,
                        int position) {
    copy.CopyFromDataset(active);
    copy.SetRecNo(recNo);
    const std::vector<TVariant> kept = KeepFields(copy);
    copy.Delete();
    if (copy.RecordCount() < position) {
        copy.Append();
    } else {
        copy.SetRecNo(std::max(position, 1));
        copy.Insert();
    }
    RestoreFields(copy, kept);
    copy.Post();
    active.CopyFromDataset(copy);
    // A position beyond the last row leaves the order last: go there.
    active.SetRecNo(std::clamp(position, 1, std::max(active.RecordCount(), 1)));
}

}  // namespace

void MoveProductOrder(int position) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& active = module.MultipleMRPProducts;
    if (!active.Active() || active.RecNo() <= 0) return;
    const std::vector<TNimbQueryDataSet*> linked = LinkedResults(module);
    TMoveCleanup cleanup(module.MultipleMRPProducts1, linked);
    TControlsGuard grids(MultipleMRPResultDatasets(module));
    for (TNimbQueryDataSet* dataset : linked) dataset->Close();
    ReorderThroughCopy(active, module.MultipleMRPProducts1, active.RecNo(), position);
}

void MoveProductOrderToBeginning() { MoveProductOrder(1); }

void MoveProductOrderUpwards() {
    MoveProductOrder(DataModuleMervaneDatabase().MultipleMRPProducts.RecNo() - 1);
}

void MoveProductOrderDownwards() {
    MoveProductOrder(DataModuleMervaneDatabase().MultipleMRPProducts.RecNo() + 1);
}

void MoveProductOrderToEnd() {
    MoveProductOrder(DataModuleMervaneDatabase().MultipleMRPProducts.RecordCount());
}
