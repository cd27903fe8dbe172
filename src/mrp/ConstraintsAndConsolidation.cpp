// Quantity constraints and consolidation applied to the active orders and to
// the purchase list, each through its working copy.

#include "mrp/ConstraintsAndConsolidation.h"

#include <functional>
#include <vector>

#include "mrp/internal/CalculationNotes.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "platform/Error.h"
#include "platform/Logs.h"
#include "platform/NumberText.h"
#include "platform/TimeFormat.h"

using namespace mrp_internal;

// Walks the visible rows by index without moving the cursor; a closed dataset leaves the table
// empty, so every material then keeps its quantity unchanged.
TQuantityConstraintTable::TQuantityConstraintTable(const TDataSet& constraints) {
    if (!constraints.Active()) return;
    const int material = constraints.FieldByName("Material").Index();
    const int discrete = constraints.FieldByName("Discrete").Index();
    const int minimum = constraints.FieldByName("MinQuantity").Index();
    const int maximum = constraints.FieldByName("MaxQuantity").Index();
    const int multiple = constraints.FieldByName("MultipleQuantity").Index();
    const int rows = constraints.VisibleRecordCount();
    for (int row = 0; row < rows; ++row) {
        const std::string code = constraints.ReadVisibleField(row, material).ToString();
        // Only the first visible row of a code makes its rule; later rows with the same exact code
        // are skipped, not merged.
        if (rules_.count(code) != 0) continue;
        TQuantityConstraint rule;
        // Any non-zero value of Discrete counts as true.
        rule.Discrete = constraints.ReadVisibleField(row, discrete).ToDouble() != 0;
        rule.MinQuantity = constraints.ReadVisibleField(row, minimum).ToDouble();
        rule.MaxQuantity = constraints.ReadVisibleField(row, maximum).ToDouble();
        rule.MultipleQuantity = constraints.ReadVisibleField(row, multiple).ToDouble();
        rules_.emplace(code, rule);
    }
}

// The pointer points into rules_, which is never changed after construction, so it stays valid for
// as long as the table lives.
const TQuantityConstraint* TQuantityConstraintTable::Find(const std::string& material) const {
    const auto found = rules_.find(material);
    return found == rules_.end() ? nullptr : &found->second;
}

std::vector<double> TQuantityConstraintTable::Constrain(const std::string& material,
                                                        double quantity) const {
    const TQuantityConstraint* rule = Find(material);
    if (rule == nullptr) return {quantity};
    return ConstrainQuantityByRule(*rule, quantity);
}

namespace {

// Resets the working copy at the end: physical order, no filter, closed.
class TWorkingCopy {
  public:
    // Sets the physical order as soon as the copy is wrapped; the destructor restores that order,
    // clears the filter and closes the copy, swallowing any failure so that unwinding after an
    // error is not interrupted and the first error stays the one that propagates.
    explicit TWorkingCopy(TNimbQueryDataSet& copy) : copy_(copy) {
        copy_.SetIndexName("DEFAULT_ORDER");
    }
    ~TWorkingCopy() {
        try {
            copy_.SetIndexName("DEFAULT_ORDER");
            copy_.SetFilter(std::string());
            copy_.SetFiltered(false);
            copy_.Close();
        } catch (...) {
        }
    }
    TWorkingCopy(const TWorkingCopy&) = delete;
    TWorkingCopy& operator=(const TWorkingCopy&) = delete;

  private:
    TNimbQueryDataSet& copy_;
};

std::string Text(double value) { return FloatToStr(value); }

// What differs between the orders and the purchase list.
struct TConstraintTarget {
    // The dataset the rows are read from at the start and written back to at the end.
    TNimbQueryDataSet* Live;
    // The working dataset all edits and inserts are made on.
    TNimbQueryDataSet* Copy;
    const char* MaterialField;
    const char* QuantityField;
    // Fields copied from the original row onto every extra lot row it is split into; the material
    // and quantity fields are set separately.
    std::vector<std::string> KeptFields;
    // Writes the comment and the log line of a changed row.
    std::function<void(TDataSet&, double oldQuantity, double newQuantity, bool split)> Changed;
    // Fills a new row (kept fields already copied) and logs it.
    std::function<void(TDataSet&, double quantity)> NewRow;
    // Called once per original row that was split, after all of its new rows are posted.
    std::function<void(TDataSet&)> AfterNewRows;
};

// Moves to the place directly after the current row and starts a new row
// there (appended when the current row is the last).
void InsertAfterCurrent(TDataSet& copy) {
    // Insert places the new row before the current one, so stepping forward first puts it directly
    // after the original row; at the end of the data there is nothing to insert before, so it
    // appends.
    copy.Next();
    if (copy.Eof()) {
        copy.Append();
    } else {
        copy.Insert();
    }
}

// Each row's quantity is replaced by its lots: the row keeps the first lot and each further lot
// becomes a new row right after it. For example, 250 with Max 100 and no minimum gives lots 100,
// 100, 50: the row is edited to 100 and two rows of 100 and 50 follow it.
void ApplyConstraints(const TConstraintTarget& target) {
    TNimbQueryDataSet& copy = *target.Copy;
    TWorkingCopy reset(copy);
    // The rules are read once for the whole walk rather than looked up row by row.
    const TQuantityConstraintTable table(DataModuleMervaneDatabase().QuantityConstraints);
    copy.CopyFromDataset(*target.Live);
    copy.SetIndexName("DEFAULT_ORDER");
    copy.First();
    while (!copy.Eof()) {
        const double oldQuantity = copy.FieldByName(target.QuantityField).AsFloat();
        const std::vector<double> lots =
            table.Constrain(copy.FieldByName(target.MaterialField).AsString(), oldQuantity);
        // The kept values and the material are captured before any insert moves the cursor off the
        // original row.
        std::vector<TVariant> kept;
        for (const std::string& field : target.KeptFields) {
            kept.push_back(copy.FieldByName(field).Value());
        }
        const TVariant material = copy.FieldByName(target.MaterialField).Value();
        // A row is edited, commented and logged only when its quantity changes or it is split; a
        // single unchanged lot leaves it untouched, and so does an empty lot list.
        if ((lots.size() == 1 && lots[0] != oldQuantity) || lots.size() > 1) {
            copy.Edit();
            copy.FieldByName(target.QuantityField).SetAsFloat(lots[0]);
            target.Changed(copy, oldQuantity, lots[0], lots.size() > 1);
            copy.Post();
        }
        // Each new lot is inserted after the previous one, so the lots keep their order below the
        // original row.
        for (size_t lot = 1; lot < lots.size(); ++lot) {
            InsertAfterCurrent(copy);
            copy.FieldByName(target.MaterialField).SetValue(material);
            for (size_t field = 0; field < kept.size(); ++field) {
                copy.FieldByName(target.KeptFields[field]).SetValue(kept[field]);
            }
            copy.FieldByName(target.QuantityField).SetAsFloat(lots[lot]);
            target.NewRow(copy, lots[lot]);
            copy.Post();
        }
        if (lots.size() > 1) target.AfterNewRows(copy);
        copy.Next();
    }
    // The live dataset receives the whole rebuilt list in the copy's physical order.
    target.Live->CopyFromDataset(copy);
}

// Appends the lot-rule note to the existing comment instead of replacing it, and writes one log
// line naming the order, its Id and the product.
void LogChangedOrder(TDataSet& copy, double oldQuantity, double newQuantity) {
    const std::string units = copy.FieldByName("ProductUnits").AsString();
    TField& comment = copy.FieldByName("Comment");
    comment.SetAsString(comment.AsString() + " " + kLotRuleOrderNote +
                        " Production quantity changed from: " + Text(oldQuantity) +
                        " to: " + Text(newQuantity) + " " + units + ".");
    AppendToMRPLog(
        "Quantity changed for the production order: " + copy.FieldByName("Order").AsString() +
        ", Id: " + copy.FieldByName("MultipleMRPProductsId").AsString() + ", " + " product: " +
        copy.FieldByName("Product").AsString() + ", from quantity: " + Text(oldQuantity) +
        " to quantity: " + Text(newQuantity) + " " + units + ". ");
}

// The new row's comment is set rather than appended, since the row starts without one; its order
// name is "Auto" followed by the row's MultipleMRPProductsId.
void NewOrderRow(TDataSet& copy, double quantity) {
    copy.FieldByName("Order").SetAsString("Auto" +
                                          copy.FieldByName("MultipleMRPProductsId").AsString());
    copy.FieldByName("Comment").SetAsString(std::string(" ") + kAppendedOrderNote);
    AppendToMRPLog("New production order appended. Order: " + copy.FieldByName("Order").AsString() +
                   ", Id: " + copy.FieldByName("MultipleMRPProductsId").AsString() + ", " +
                   " product: " + copy.FieldByName("Product").AsString() +
                   ", production quantity: " + Text(quantity) + " " +
                   copy.FieldByName("ProductUnits").AsString() + ". ");
}

// The split flag only chooses the wording of the log line; the comment is the same in both cases.
void LogChangedPurchase(TDataSet& copy, double oldQuantity, double newQuantity, bool split) {
    const std::string units = copy.FieldByName("ComponentUnits").AsString();
    const std::string component = copy.FieldByName("Component").AsString();
    const std::string id = copy.FieldByName("PurchaseListId").AsString();
    TField& comment = copy.FieldByName("Comment");
    comment.SetAsString(comment.AsString() + " " + kConstrainedPurchaseNote +
                        " Purchase quantity changed from: " + Text(oldQuantity) +
                        " to: " + Text(newQuantity) + " " + units + ".");
    const std::string quantities = ", from quantity: " + Text(oldQuantity) +
                                   " to quantity: " + Text(newQuantity) + " " + units + ". ";
    if (split) {
        AppendToMRPLog("Purchase quantity changed for the component: " + component + ", Id: " + id +
                       ", " + " component: " + component + quantities);
    } else {
        AppendToMRPLog("Purchase quantity changed for the component: " + component +
                       ", purchase list item Id: " + id + quantities);
    }
}

// Marks the row as coming from a split and logs it with its purchase quantity.
void NewPurchaseRow(TDataSet& copy, double quantity) {
    copy.FieldByName("Comment").SetAsString(std::string(" ") + kSplitPurchaseNote);
    AppendToMRPLog("New component purchase list item appended. Component: " +
                   copy.FieldByName("Component").AsString() +
                   ", Id: " + copy.FieldByName("PurchaseListId").AsString() +
                   ", purchase quantity: " + Text(quantity) + " " +
                   copy.FieldByName("ComponentUnits").AsString() + ". ");
}

// What differs between consolidating orders and purchase items.
struct TConsolidationTarget {
    TNimbQueryDataSet* Live;
    TNimbQueryDataSet* Copy;
    const char* KeyField;
    const char* QuantityField;
    std::string CommentSuffix;
    // Builds the log line for the rows removed from a group of the given code.
    std::function<std::string(const std::string& code, int count)> DeletedLine;
    // Builds the log line for the surviving row, read while the cursor is on it.
    std::function<std::string(TDataSet&, const std::string& code)> ChangedLine;
};

// The current row's group: the current row (the first of its code in the
// key order) and the rows after it that hold the same code, a null key
// reading as the empty text like the code. Equal codes are neighbours in an
// order sorted by the key. Leaves the cursor after the group.
std::vector<TBookmark> GroupRows(TDataSet& copy, TField& key, const std::string& code) {
    // The key field object follows the cursor, so after each Next it reads the following row; the
    // list always holds at least the starting row.
    std::vector<TBookmark> rows{copy.GetBookmark()};
    copy.Next();
    while (!copy.Eof() && key.AsString() == code) {
        rows.push_back(copy.GetBookmark());
        copy.Next();
    }
    return rows;
}

// Fuses the group into its first row: the other rows are deleted from the
// last one backwards, their quantities added to the first row's in that
// order. Returns the sum; the cursor ends on the first row.
double FuseGroup(TDataSet& copy, TField& quantity, const std::vector<TBookmark>& rows) {
    // Deleting backwards by bookmark leaves the bookmarks still to be visited pointing at their
    // rows. For example, quantities 5, 3, 2 are summed as 5 + 2 + 3 = 10, with the row of 2
    // deleted first and then the row of 3.
    copy.GotoBookmark(rows.front());
    double sum = quantity.AsFloat();
    // The loop runs from the last index down to 1 and never reaches 0, so the first row is kept; a
    // group of one deletes nothing.
    for (size_t row = rows.size() - 1; row > 0; --row) {
        copy.GotoBookmark(rows[row]);
        sum += quantity.AsFloat();
        copy.Delete();
    }
    copy.GotoBookmark(rows.front());
    return sum;
}

// Sorted by the key, each group of equal codes is found by GroupRows and fused into its first row
// by FuseGroup; the Next at the end of each pass lands on the next group, because the other rows
// of the group are gone.
void Consolidate(const TConsolidationTarget& target) {
    TNimbQueryDataSet& copy = *target.Copy;
    TWorkingCopy reset(copy);
    copy.CopyFromDataset(*target.Live);
    // Changing the index keeps the current record, so the walk starts at the
    // first row of the key order only when it goes there after the change;
    // starting from the first physical row would skip every group sorting
    // before it.
    copy.SetIndexFieldNames(target.KeyField);
    copy.First();
    TField& key = copy.FieldByName(target.KeyField);
    TField& quantity = copy.FieldByName(target.QuantityField);
    while (!copy.Eof()) {
        const std::string code = key.AsString();
        // Kept to decide whether the fused row needs an edit at all.
        const double first = quantity.AsFloat();
        const std::vector<TBookmark> rows = GroupRows(copy, key, code);
        const double sum = FuseGroup(copy, quantity, rows);
        const int deleted = static_cast<int>(rows.size()) - 1;
        if (deleted > 0) AppendToMRPLog(target.DeletedLine(code, deleted));
        // The row is edited and its comment extended only when the sum differs from its own
        // quantity. For example, a group of 5 and 0 deletes one row but leaves the remaining row
        // and its comment as they were.
        if (sum != first) {
            copy.Edit();
            quantity.SetAsFloat(sum);
            TField& comment = copy.FieldByName("Comment");
            comment.SetAsString(comment.AsString() + target.CommentSuffix);
            copy.Post();
            AppendToMRPLog(target.ChangedLine(copy, code));
        }
        copy.Next();
    }
    // Back to the physical order before the copy is written back, so the fused rows keep the
    // physical places of their first rows.
    copy.SetIndexName("DEFAULT_ORDER");
    target.Live->CopyFromDataset(copy);
}

}  // namespace

// Builds a fresh rule table on each call, reading all visible QuantityConstraints rows, so each
// call sees the table as it stands.
std::vector<double> ConstrainQuantity(const std::string& material, double quantity) {
    return TQuantityConstraintTable(DataModuleMervaneDatabase().QuantityConstraints)
        .Constrain(material, quantity);
}

void ApplyQuantityConstraintsToOrders() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    AppendToMRPLog("Starting applying quantity constraints to production orders, at " +
                   NowLongTime() + ".");
    // Orders are keyed by Product and sized by ProductTargetQuantity; the kept fields give each
    // extra lot the product data of its original order.
    TConstraintTarget target{&module.MultipleMRPProducts,
                             &module.MultipleMRPProducts1,
                             "Product",
                             "ProductTargetQuantity",
                             {"ProductDescription", "ProductBaseQuantity",
                              "QuantityThatCanBeProduced", "ProductUnits", "QuantityCanBeProduced"},
                             [](TDataSet& copy, double oldQuantity, double newQuantity, bool) {
                                 LogChangedOrder(copy, oldQuantity, newQuantity);
                             },
                             NewOrderRow,
                             [](TDataSet& copy) {
                                 AppendToMRPLog("New production orders appended for the product: " +
                                                copy.FieldByName("Product").AsString() + ".");
                             }};
    ApplyConstraints(target);
    AppendToMRPLog("Finished applying quantity constraints to production orders, at " +
                   NowLongTime() + ".");
}

void ApplyQuantityConstraintsToPurchaseList() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    AppendToMRPLog("Starting applying quantity constraints to purchase list items, at " +
                   NowLongTime() + ".");
    // Purchase items are keyed by Component and sized by ComponentPurchaseQuantity; the kept
    // fields carry over the shortage, description and units.
    TConstraintTarget target{
        &module.PurchaseList,
        &module.PurchaseList1,
        "Component",
        "ComponentPurchaseQuantity",
        {"ComponentShortageTotalQuantity", "ComponentDescription", "ComponentUnits"},
        LogChangedPurchase,
        NewPurchaseRow,
        [](TDataSet& copy) {
            AppendToMRPLog("New component purchase items appended for the component: " +
                           copy.FieldByName("Component").AsString() + ".");
        }};
    ApplyConstraints(target);
    AppendToMRPLog("Finished applying quantity constraints to purchase list items, at " +
                   NowLongTime() + ".");
}

void ConsolidateOrders() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    AppendToMRPLog("Consolidation of active production orders started at: " + NowLongTime() + ".");
    // The comment suffix starts with a space so the note stays separated from any existing comment
    // text.
    Consolidate({&module.MultipleMRPProducts, &module.MultipleMRPProducts1, "Product",
                 "ProductTargetQuantity", std::string(" ") + kConsolidatedOrderNote,
                 [](const std::string& code, int count) {
                     return "Deleted " + IntToStr(count) + " orders for the product: " + code + ".";
                 },
                 [](TDataSet& copy, const std::string& code) {
                     // Reads the order name from the fused row, which is the current row when the
                     // line is built.
                     return "Quantity changed for the remaining production order: " +
                            copy.FieldByName("Order").AsString() + ", " +
                            " for the product: " + code + ".";
                 }});
    AppendToMRPLog("Consolidation of active production orders finished at: " + NowLongTime());
}

void ConsolidatePurchaseList() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    AppendToMRPLog("Consolidation of purchasing list started at: " + NowLongTime() + ".");
    // Groups purchase items by Component; the changed-line text ignores the row and names only the
    // material.
    Consolidate({&module.PurchaseList, &module.PurchaseList1, "Component",
                 "ComponentPurchaseQuantity", std::string(" ") + kConsolidatedPurchaseNote,
                 [](const std::string& code, int count) {
                     return "Deleted " + IntToStr(count) +
                            " items in the purchasing list, for the material: " + code + ".";
                 },
                 [](TDataSet&, const std::string& code) {
                     return "Quantity changed for the remaining purchase list item, for the "
                            "material: " +
                            code + ".";
                 }});
    AppendToMRPLog("Consolidation of purchasing list finished at: " + NowLongTime());
}
