// Validation of the master data (products and bills of materials) and the
// two validation commands.

#include "mrp/Validation.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mrp/BomCycles.h"
#include "mrp/internal/MultipleMRPInternal.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/QuantityLimit.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Logs.h"

using mrp_internal::MultipleMRPResultDatasets;

namespace {

const std::string kCrLf = "\r\n";

// The null test comes first, so AsFloat is never asked to read an empty field here.
bool IsZeroOrNull(const TField& field) { return field.IsNull() || field.AsFloat() == 0; }

std::string TextOf(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsString();
}

// "A (row IDs: 1, 4)" for every code that more than one row holds, in the
// order of their first rows; empty when every code is unique.
std::string DuplicateCodes(const std::vector<std::pair<std::string, std::string>>& rows) {
    // The std::map groups the identifiers by code. Because the map itself sorts by code, order
    // keeps the codes in first-seen order. Example: rows (A,1), (B,2), (A,4) give "A (row IDs: 1,
    // 4)", and B is skipped.
    std::map<std::string, std::vector<std::string>> idsByCode;
    std::vector<std::string> order;
    for (const auto& [code, id] : rows) {
        std::vector<std::string>& ids = idsByCode[code];
        if (ids.empty()) order.push_back(code);
        ids.push_back(id);
    }
    std::string text;
    for (const std::string& code : order) {
        const std::vector<std::string>& ids = idsByCode[code];
        if (ids.size() < 2) continue;
        if (!text.empty()) text += ", ";
        text += code + " (row IDs: ";
        for (size_t index = 0; index < ids.size(); ++index) {
            text += (index == 0 ? "" : ", ") + ids[index];
        }
        text += ")";
    }
    return text;
}

// The code and identifier of every visible row, read without moving the
// cursor.
std::vector<std::pair<std::string, std::string>> CodesAndIds(const TDataSet& dataset,
                                                             const char* codeField,
                                                             const char* idField) {
    // The field indexes are looked up once, and the rows are read by position up to
    // VisibleRecordCount. For Boms, that is only the lines the master/detail link shows for the
    // current product.
    const int code = dataset.FieldByName(codeField).Index();
    const int id = dataset.FieldByName(idField).Index();
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < dataset.VisibleRecordCount(); ++row) {
        rows.emplace_back(dataset.ReadVisibleField(row, code).ToString(),
                          dataset.ReadVisibleField(row, id).ToString());
    }
    return rows;
}

// Two products with one code make every calculation take the first and the
// single-product MRP list the components twice; false after naming them.
bool CheckDuplicateProducts(TDataSet& products) {
    // This runs once over all visible products before the per-product loop. A duplicate code stops
    // validation before any other check.
    const std::string duplicates = DuplicateCodes(CodesAndIds(products, "Product", "ProductsId"));
    if (duplicates.empty()) return true;
    Dialogs().ShowMessage("Duplicate products!" + kCrLf +
                          "-->These product codes are entered more than once in the table "
                          "\"Products\": " +
                          duplicates + "." + kCrLf +
                          "Please, keep one record for each product and remove the others!");
    return false;
}

// Always returns false, so callers can return its result directly as the outcome of their check.
bool ReportQuantityBeyondLimit(const std::string& what, double value, const char* field,
                               const std::string& where) {
    Dialogs().ShowMessage(what + kCrLf + "-->" + QuantityBeyondLimitText(value, field) + " " +
                          where + kCrLf + "Please, correct the \"" + field + "\" field!");
    return false;
}

// The lines of the current product (Boms shows them through the
// master/detail link): a component listed twice is counted twice by every
// calculation; false after naming them.
bool CheckDuplicateLines(TDataSet& boms, const std::string& product,
                         const std::string& productsId) {
    const std::string duplicates = DuplicateCodes(CodesAndIds(boms, "Component", "BomsId"));
    if (duplicates.empty()) return true;
    Dialogs().ShowMessage(
        "Duplicate lines in the bill of materials for the product: " + product +
        ", row ID:" + productsId + "!" + kCrLf +
        "-->These components are listed more than once: " + duplicates + "." + kCrLf +
        "Please, keep one line for each component of the product in the table \"Boms\"!");
    return false;
}

// The checks of the current product and its lines (Boms shows them through
// the master/detail link); false at a fault, after telling the user.
bool CheckCurrentProduct(TDataSet& products, TDataSet& boms) {
    const std::string product = TextOf(products, "Product");
    const std::string productsId = TextOf(products, "ProductsId");
    if (IsZeroOrNull(products.FieldByName("ProductBaseQuantity"))) {
        Dialogs().ShowMessage("Product base quantity is invalid!" + kCrLf +
                              "-->Product base quantity is zero or null, for the product: " +
                              product + ", row ID:" + productsId + "!" + kCrLf +
                              "Please, correct the \"ProductBaseQuantity\" field, " +
                              "which has to be valid numeric value and must not be zero or null!");
        return false;
    }
    // The value is read only after the zero or null test has passed, so the limit check sees a
    // real non-zero number.
    const double base = products.FieldByName("ProductBaseQuantity").AsFloat();
    if (QuantityBeyondLimit(base)) {
        return ReportQuantityBeyondLimit("Product base quantity is invalid!", base,
                                         "ProductBaseQuantity",
                                         "Product: " + product + ", row ID:" + productsId + ".");
    }
    // Cancel fails the check. With OK, the line loop below does not run and the duplicate check
    // finds nothing, so an empty BOM passes.
    if (boms.IsEmpty()) {
        const TModalResult answer = Dialogs().MessageDlg(
            "Empty BOM (bill of materials)!" + kCrLf +
                "-->There are no corresponding records in the table \"Boms\", for the product: " +
                kCrLf + product + ", row ID:" + productsId + "!?" + kCrLf + "Continue?",
            TMsgDlgType::Warning, mbOK | mbCancel);
        if (!IsAffirmative(answer)) return false;
    }
    // On a fault, the loop returns without calling Next, so Boms stays on the faulty line for the
    // user to see.
    boms.First();
    while (!boms.Eof()) {
        if (IsZeroOrNull(boms.FieldByName("ComponentBaseQuantity"))) {
            Dialogs().ShowMessage(
                "Component base quantity is invalid, in the bill of materials for the product: " +
                product + ", row ID:" + productsId + "!" + kCrLf +
                "-->Component base quantity is zero or null, for the component: " +
                TextOf(boms, "Component") + ", row ID:" + TextOf(boms, "BomsId") + "!" + kCrLf +
                "Please, correct the \"ComponentBaseQuantity\" field, " +
                "which has to be valid numeric value and must not be zero or null!");
            return false;
        }
        const double quantity = boms.FieldByName("ComponentBaseQuantity").AsFloat();
        if (QuantityBeyondLimit(quantity)) {
            return ReportQuantityBeyondLimit(
                "Component base quantity is invalid, in the bill of materials for the product: " +
                    product + ", row ID:" + productsId + "!",
                quantity, "ComponentBaseQuantity",
                "Component: " + TextOf(boms, "Component") + ", row ID:" + TextOf(boms, "BomsId") +
                    ".");
        }
        boms.Next();
    }
    // The duplicate test runs only after every line has passed the quantity checks.
    return CheckDuplicateLines(boms, product, productsId);
}

// Reports a cycle of the bills of materials, if there is one, and shows its
// first line: Products on the cycle's first product, Boms on its line to the
// next code. False when a cycle was found.
bool CheckBomCycles(TDataModuleMervaneDatabase& module) {
    // The first entry of cycle is the product shown in the message. cycle[1] is the next code, and
    // it is used to place Boms on the line that continues the cycle.
    const std::vector<std::string> cycle = FindBomCycle(mrp_internal::ReadEveryBomLine(module));
    if (cycle.empty()) return true;
    Dialogs().ShowMessage(
        "Cycle in the bills of materials!" + kCrLf + "-->The product: " + cycle.front() +
        " is, directly or through its sub-products, its own component: " + FormatBomCycle(cycle) +
        "!" + kCrLf + "MRP calculation with dependent orders would never end." + kCrLf +
        "Please, correct the bills of materials in the table \"Boms\"!");
    // Boms is located only after Products has moved. Boms is the detail of Products, so it shows
    // the lines of the product found.
    if (module.Products.Locate("Product", TVariant(cycle[0]))) {
        module.Boms.Locate("Component", TVariant(cycle[1]));
    }
    return false;
}

}  // namespace

// Checks run in this order: duplicate products, then each product in turn, stopping at the first
// fault, then BOM cycles. The first failed check ends validation after its message. Both bookmarks
// are freed on every path, but they are restored only when everything passed.
bool ValidateProductsAndBoms() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& products = module.Products;
    TNimbQueryDataSet& boms = module.Boms;
    bool result = true;
    TBookmark productsMark = products.GetBookmark();
    TBookmark bomsMark = boms.GetBookmark();
    {
        TControlsGuard grids({&products, &boms});
        result = CheckDuplicateProducts(products);
        products.First();
        // When a check fails, Next is not called, so Products stays on the product that failed.
        while (result && !products.Eof()) {
            result = CheckCurrentProduct(products, boms);
            if (result) products.Next();
        }
        if (result) result = CheckBomCycles(module);
        // On failure the grids stay on the faulty product and line.
        if (result) {
            // A bookmark is used only when its dataset still reports it as valid.
            if (products.BookmarkValid(productsMark)) products.GotoBookmark(productsMark);
            if (boms.BookmarkValid(bomsMark)) boms.GotoBookmark(bomsMark);
        }
    }
    // These calls run after the inner block has closed, so the grids guard has already ended when
    // the bookmarks are freed.
    products.FreeBookmark(productsMark);
    boms.FreeBookmark(bomsMark);
    return result;
}

// Returns nullopt when the user cancels. Otherwise it returns ValidateActiveOrders' result. The
// MRP log is cleared first, and the calculation flag and grid guard last only through the result
// message.
std::optional<bool> RunValidateOrdersCommand() {
    if (!IsAffirmative(Dialogs().MessageDlg("Are you sure you want to start data validation?",
                                            TMsgDlgType::Warning, mbOK | mbCancel))) {
        return std::nullopt;
    }
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    ClearLog(TLogKind::MRP);
    bool valid = false;
    {
        TCalculationInProgressGuard calculating;
        TControlsGuard grids(MultipleMRPResultDatasets(module));
        valid = ValidateActiveOrders();
        Dialogs().ShowMessage(valid ? "Validation was successful." : "Validation failed!");
    }
    // Shown after the block, so the calculation flag and the grid guard have already been released
    // by then.
    Dialogs().ShowMessage("Finished!");
    return valid;
}

// Returns nullopt when the user cancels. Otherwise it returns the result of
// ValidateProductsAndBoms, after telling the user what happened.
std::optional<bool> RunValidateDataCommand() {
    if (!IsAffirmative(Dialogs().MessageDlg("Are you sure you want to start data validation?",
                                            TMsgDlgType::Warning, mbOK | mbCancel))) {
        return std::nullopt;
    }
    Dialogs().ShowMessage(
        "Starting data validation. Please, be patient, this might take a while...");
    const bool valid = ValidateProductsAndBoms();
    Dialogs().ShowMessage(valid ? "Validation successful!" : "Validation unsuccessful!");
    return valid;
}
