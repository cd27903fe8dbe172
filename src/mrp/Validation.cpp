// Validation of the master data (products and bills of materials) and the
// two validation commands.

#include "mrp/Validation.h"

#include <string>
#include <vector>

#include "mrp/BomCycles.h"
#include "mrp/MultipleMRPInternal.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Logs.h"

using mrp_internal::MultipleMRPResultDatasets;
using mrp_internal::TControlsFreeze;

namespace {

const std::string kCrLf = "\r\n";

bool IsZeroOrNull(const TField& field) { return field.IsNull() || field.AsFloat() == 0; }

std::string TextOf(const TDataSet& dataset, const char* field) {
    return dataset.FieldByName(field).AsString();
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
    if (boms.IsEmpty()) {
        const TModalResult answer = Dialogs().MessageDlg(
            "Empty BOM (bill of materials)!" + kCrLf +
                "-->There are no corresponding records in the table \"Boms\", for the product: " +
                kCrLf + product + ", row ID:" + productsId + "!?" + kCrLf + "Continue?",
            TMsgDlgType::Warning, mbOK | mbCancel);
        if (!IsAffirmative(answer)) return false;
    }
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
        boms.Next();
    }
    return true;
}

// Every bill-of-materials line, whatever the filters and the master/detail
// link of Boms show: copied into the working dataset Boms1 with the record
// rules silent, read, and the copy closed again.
std::vector<TBomLine> AllBomLines(TDataModuleMervaneDatabase& module) {
    mrp_internal::TQuietScope quiet;
    mrp_internal::TCloseAtEnd closeCopy(module.Boms1);
    module.Boms1.CopyFromDataset(module.Boms);
    return ReadBomLines(module.Boms1);
}

// Reports a cycle of the bills of materials, if there is one, and shows its
// first line: Products on the cycle's first product, Boms on its line to the
// next code. False when a cycle was found.
bool CheckBomCycles(TDataModuleMervaneDatabase& module) {
    const std::vector<std::string> cycle = FindBomCycle(AllBomLines(module));
    if (cycle.empty()) return true;
    Dialogs().ShowMessage(
        "Cycle in the bills of materials!" + kCrLf + "-->The product: " + cycle.front() +
        " is, directly or through its sub-products, its own component: " + FormatBomCycle(cycle) +
        "!" + kCrLf + "MRP calculation with dependent orders would never end." + kCrLf +
        "Please, correct the bills of materials in the table \"Boms\"!");
    if (module.Products.Locate("Product", TVariant(cycle[0]))) {
        module.Boms.Locate("Component", TVariant(cycle[1]));
    }
    return false;
}

}  // namespace

bool ValidateProductsAndBoms() {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& products = module.Products;
    TNimbQueryDataSet& boms = module.Boms;
    bool result = true;
    TBookmark productsMark = products.GetBookmark();
    TBookmark bomsMark = boms.GetBookmark();
    {
        TControlsFreeze grids({&products, &boms});
        products.First();
        while (result && !products.Eof()) {
            result = CheckCurrentProduct(products, boms);
            if (result) products.Next();
        }
        if (result) result = CheckBomCycles(module);
        // On failure the grids stay on the faulty product and line.
        if (result) {
            if (products.BookmarkValid(productsMark)) products.GotoBookmark(productsMark);
            if (boms.BookmarkValid(bomsMark)) boms.GotoBookmark(bomsMark);
        }
    }
    products.FreeBookmark(productsMark);
    boms.FreeBookmark(bomsMark);
    return result;
}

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
        TControlsFreeze grids(MultipleMRPResultDatasets(module));
        valid = ValidateActiveOrders();
        Dialogs().ShowMessage(valid ? "Validation was successful." : "Validation failed!");
    }
    Dialogs().ShowMessage("Finished!");
    return valid;
}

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
