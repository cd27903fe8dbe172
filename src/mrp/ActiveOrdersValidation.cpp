// Validation of the active production orders: every order is checked
// against Products and Boms; what Products can tell (base quantity,
// description, units) is repaired in place, and the first fault that
// cannot be repaired stops the validation with one log line and one
// information box of the same text.

#include "mrp/ActiveOrdersValidation.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mrp/internal/MultipleMRPInternal.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/ProductLookup.h"
#include "planning/QuantityLimit.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Logs.h"
#include "platform/TimeFormat.h"

using mrp_internal::MultipleMRPResultDatasets;

namespace {

const std::string kCrLf = "\r\n";
const std::string kValidBomSentences =
    "Please, review and correct the record in the list of active orders for MRP calculation." +
    kCrLf + "Also, please provide valid records in tables \"Products\" and \"Boms\"." +
    " Valid bill of materials is prerequisite for successful MRP calculation.";

bool IsZeroOrNull(const TField& field) { return field.IsNull() || field.AsFloat() == 0; }

// Logs and shows the fault; returns false for the caller to stop with.
bool ReportFault(const std::string& text) {
    AppendToMRPLog(text);
    Dialogs().ShowMessage(text);
    return false;
}

// The visible rows of the bill-of-materials copy per product, in the copy's
// order (a null product reads as the empty text, as a filter on the code
// reads it). Read once without moving the cursor; the copy does not change
// while the orders are checked.
using TBomRows = std::unordered_map<std::string, std::vector<int>>;

TBomRows BomRowsByProduct(const TNimbQueryDataSet& boms1) {
    TBomRows rows;
    const int product = boms1.FieldByName("Product").Index();
    const int count = boms1.VisibleRecordCount();
    for (int row = 0; row < count; ++row) {
        rows[boms1.ReadVisibleField(row, product).ToString()].push_back(row);
    }
    return rows;
}

// Checks and repairs the current order of MultipleMRPProducts.
class TOrderCheck {
  public:
    TOrderCheck(TDataModuleMervaneDatabase& module, const TProductIndex& products,
                TNimbQueryDataSet& boms1, const TBomRows& bomRows)
        : module_(module),
          products_(products),
          orders_(module.MultipleMRPProducts),
          boms1_(boms1),
          bomRows_(bomRows) {
        product_ = orders_.FieldByName("Product").AsString();
        prefix_ = "Error detected in a record, row Id:" +
                  orders_.FieldByName("MultipleMRPProductsId").AsString() +
                  ", order: " + orders_.FieldByName("Order").AsString();
        named_ = prefix_ + ", product: " + product_ + ".";
    }

    // True when the order passed (after its repairs); false after the fault
    // was reported.
    bool Run() {
        const std::optional<TProductData> found = products_.Find(product_);
        if (product_.empty()) {
            return ReportFault(prefix_ + ", product: ???" + kCrLf +
                               "-->Product name/code is not entered in the field \"Product\"." +
                               " \"Product\" field is obligatory and must not be empty. Please, "
                               "provide unique material code/name for the product.");
        }
        if (IsZeroOrNull(Field("ProductBaseQuantity"))) {
            if (!found) {
                return ReportFault(
                    named_ + kCrLf +
                    "-->Product base quantity was not entered in the field "
                    "\"ProductBaseQuantity\" or it is zero or null." +
                    kCrLf +
                    "-->Mervane can not find corresponding record in the table \"Products\"." +
                    kCrLf +
                    " Please provide corresponding records in tables \"Products\" and \"Boms\", or "
                    "remove the invalid production order.");
            }
            if (found->BaseIsZeroOrNull()) return ReportZeroProductBase();
            Repair("ProductBaseQuantity", TVariant(found->Base()),
                   "-->Product base quantity was not entered in the field \"ProductBaseQuantity\" "
                   "or it was zero or null." +
                       kCrLf +
                       "-->Successfuly corrected by Mervane, since value for base quantity is "
                       "found in the corresponding record in the table \"Products\".");
        }
        if (IsZeroOrNull(Field("ProductTargetQuantity"))) {
            return ReportFault(named_ + kCrLf +
                               "-->Product target quantity was not entered in the field "
                               "\"ProductTargetQuantity\" or it is zero or null." +
                               " Please, provide valid value for production quantity!");
        }
        const double target = Field("ProductTargetQuantity").AsFloat();
        if (QuantityBeyondLimit(target)) {
            return ReportFault(named_ + kCrLf + "-->" +
                               QuantityBeyondLimitText(target, "ProductTargetQuantity") +
                               " Please, provide valid value for production quantity!");
        }
        if (!found) {
            return ReportFault(named_ + "--->There is no corresponding record for the product: " +
                               product_ + ", in the table \"Products\"!" +
                               " MRP calculation will fail if corresponding records are not "
                               "provided in tables \"Products\" and \"Boms\"." +
                               kCrLf + kValidBomSentences);
        }
        return RepairFromProduct(*found) && CheckBillOfMaterials();
    }

  private:
    TField& Field(const char* name) { return orders_.FieldByName(name); }

    void Repair(const char* field, const TVariant& value, const std::string& logText) {
        orders_.Edit();
        Field(field).SetValue(value);
        orders_.Post();
        AppendToMRPLog(named_ + kCrLf + logText);
    }

    // The repairs that Products allows; false after reporting a product
    // whose own base quantity is zero or empty.
    bool RepairFromProduct(const TProductData& found) {
        if (Field("ProductDescription").AsString().empty()) {
            Repair("ProductDescription", TVariant(found.Description),
                   "-->Product description was not entered in the field \"ProductDescription\"." +
                       kCrLf +
                       "-->Successfuly corrected by Mervane, since value for product description "
                       "is found in the corresponding record in the table \"Products\".");
        }
        // A zero base quantity in Products cannot repair anything: the order
        // would be "corrected" to 0 and the calculation divide by it.
        if (found.BaseIsZeroOrNull()) return ReportZeroProductBase();
        if (QuantityBeyondLimit(found.Base())) {
            ReportFault(named_ + kCrLf + "-->" +
                        QuantityBeyondLimitText(found.Base(), "ProductBaseQuantity") +
                        " Please, correct the field \"ProductBaseQuantity\" of the product in "
                        "the table \"Products\"!");
            module_.Products.Locate("Product", TVariant(product_));
            return false;
        }
        const TField& base = Field("ProductBaseQuantity");
        if (found.Base() != base.AsFloat() || IsZeroOrNull(base)) {
            Repair("ProductBaseQuantity", TVariant(found.Base()),
                   "-->Product base quantity differs from the corresponding record in the table "
                   "\"Products\"." +
                       kCrLf +
                       "-->Successfuly corrected by Mervane, value for the base quantity is "
                       "updated, according to value in the table \"Products\".");
        }
        if (Field("ProductUnits").AsString().empty()) {
            Repair("ProductUnits", TVariant(found.Units),
                   "-->Product units was not entered in the field \"ProductUnits\"." + kCrLf +
                       "-->Successfuly corrected by Mervane, since value for product units is "
                       "found in the corresponding record in the table \"Products\".");
        }
        return true;
    }

    bool ReportZeroProductBase() {
        ReportFault(named_ + kCrLf +
                    "-->Product base quantity is zero or null in the corresponding record in the "
                    "table \"Products\", so Mervane can not correct it. MRP calculation would "
                    "fail." +
                    kCrLf +
                    "Please, correct the field \"ProductBaseQuantity\" of the product in the "
                    "table \"Products\"!");
        module_.Products.Locate("Product", TVariant(product_));
        return false;
    }

    // The product's lines are visited in the copy's order, each made the
    // current record as a walk over them would.
    bool CheckBillOfMaterials() {
        const auto lines = bomRows_.find(product_);
        if (lines == bomRows_.end()) {
            ReportFault(named_ + "--->There are no corresponding records for the product: " +
                        product_ + ", in the table \"Boms\" (Bills of materials)!" +
                        " MRP calculation will fail if corresponding records are not provided "
                        "in the table \"Boms\"." +
                        kCrLf + kValidBomSentences);
            module_.Products.Locate("Product", TVariant(product_));
            return false;
        }
        for (const int row : lines->second) {
            boms1_.MoveToVisibleRow(row);
            if (IsZeroOrNull(boms1_.FieldByName("ComponentBaseQuantity"))) {
                ReportFaultyLine();
                return false;
            }
        }
        return true;
    }

    // The working copy numbers its rows afresh, so its BomsId need not be the
    // line's own: the line is found among the product's lines in Boms, in
    // the same order, and reported and shown by its own identifier.
    void ReportFaultyLine() {
        module_.Products.Locate("Product", TVariant(product_));
        TDataSet& boms = module_.Boms;
        TVariant bomsId = boms1_.FieldByName("BomsId").Value();
        std::string component = boms1_.FieldByName("Component").AsString();
        const int row = FirstZeroLine(boms);
        if (row >= 0) {
            bomsId = boms.ReadVisibleField(row, boms.FieldByName("BomsId").Index());
            component =
                boms.ReadVisibleField(row, boms.FieldByName("Component").Index()).ToString();
        }
        ReportFault(named_ + kCrLf +
                    "-->There is an error in corresponding record in the table \"BOMS\" (Bill of "
                    "materials)" +
                    ", row ID: " + bomsId.ToString() + ", Component: " + component + "!" +
                    " ComponentBaseQuantity is null or 0, which is invalid. MRP calculation "
                    "would fail." +
                    kCrLf +
                    "Please, correct the corresponding bill of materials, in the table "
                    "\"BOMS\"!");
        if (row >= 0) boms.MoveToVisibleRow(row);
    }

    // The first visible line of the dataset whose component base quantity is
    // null or 0, or -1.
    static int FirstZeroLine(const TDataSet& boms) {
        const int quantity = boms.FieldByName("ComponentBaseQuantity").Index();
        for (int row = 0; row < boms.VisibleRecordCount(); ++row) {
            const TVariant value = boms.ReadVisibleField(row, quantity);
            if (value.IsNull() || value.ToDouble() == 0) return row;
        }
        return -1;
    }

    TDataModuleMervaneDatabase& module_;
    const TProductIndex& products_;
    TNimbQueryDataSet& orders_;
    TNimbQueryDataSet& boms1_;
    const TBomRows& bomRows_;
    std::string product_;
    std::string prefix_;
    std::string named_;
};

bool CheckCurrentOrder(TDataModuleMervaneDatabase& module, const TProductIndex& products,
                       TNimbQueryDataSet& boms1, const TBomRows& bomRows) {
    return TOrderCheck(module, products, boms1, bomRows).Run();
}

// The clean-up of the validation, also after an error: the working copy's
// filter is cleared and it is closed, and the flag cleared.
class TValidationCleanup {
  public:
    explicit TValidationCleanup(TNimbQueryDataSet& boms1) : boms1_(boms1) {
        CalculationInProgress = true;
    }
    ~TValidationCleanup() { Finish(); }
    TValidationCleanup(const TValidationCleanup&) = delete;
    TValidationCleanup& operator=(const TValidationCleanup&) = delete;

    void Finish() {
        if (finished_) return;
        finished_ = true;
        try {
            boms1_.SetFilter(std::string());
            boms1_.SetFiltered(false);
            boms1_.Close();
        } catch (...) {
            // clean-up after another failure: the first error is the one reported
        }
        CalculationInProgress = false;
    }

  private:
    TNimbQueryDataSet& boms1_;
    bool finished_ = false;
};

}  // namespace

bool ValidateActiveOrders() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& orders = module.MultipleMRPProducts;
    bool result = true;
    const TClockReading start = ClockNow();
    AppendToMRPLog("Validation of active production orders started at: " + FormatLongTime(start) +
                   ".");
    TControlsGuard grids(MultipleMRPResultDatasets(module));
    TBookmark bookmark;
    {
        TValidationCleanup cleanup(module.Boms1);
        module.Boms1.CopyFromDataset(module.Boms);
        // Every line of the copy is visible to the per-product look-ups.
        module.Boms1.SetFilter(std::string());
        module.Boms1.SetFiltered(false);
        const TBomRows bomRows = BomRowsByProduct(module.Boms1);
        // Products does not change while the orders are checked: one pass
        // over it answers every order's look-up.
        const TProductIndex products(module.Products);
        bookmark = orders.GetBookmark();
        orders.First();
        while (!orders.Eof()) {
            if (!CheckCurrentOrder(module, products, module.Boms1, bomRows)) {
                result = false;
                break;
            }
            orders.Next();
        }
    }
    const std::string elapsed = FormatElapsed(start, ClockNow());
    if (!result) {
        AppendToMRPLog(
            "Validation of active production orders was unsuccessful! Validation stopped at: " +
            NowLongTime() + ".");
    } else {
        AppendToMRPLog("Validation of active production orders successfuly finished at: " +
                       NowLongTime() + ".");
        if (orders.BookmarkValid(bookmark)) orders.GotoBookmark(bookmark);
    }
    AppendToMRPLog("Time used for validation of production orders: " + elapsed + ".");
    orders.FreeBookmark(bookmark);
    return result;
}
