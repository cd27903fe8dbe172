// The record rules of the planning datasets: corrections, checks, notes in
// Comment and messages that run when records are posted or scrolled.
//
// Every before-post rule starts with its null corrections, which run even
// while CalculationInProgress is set; everything after them runs only while
// the flag is clear, so calculations, imports and restores post thousands of
// rows without questions.

#include <optional>

#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "planning/internal/RecordRuleHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

using namespace planning_internal;

// Installs the record rules as event handlers on the module's datasets: before-post rules for the
// edited tables, after-scroll reactions for the single-product list and the import grids, and
// after-insert/after-post handlers for the import variants. Each handler calls back into this
// module instance.
void TDataModuleMervaneDatabase::AttachRecordRules() {
    // Wraps a member rule into a callable that takes the dataset, so one helper serves every event
    // slot. It captures this, so every handler acts on this module's datasets and flags.
    const auto bind = [this](void (TDataModuleMervaneDatabase::*rule)(TDataSet&)) {
        return [this, rule](TDataSet& dataset) { (this->*rule)(dataset); };
    };
    Products.BeforePost = bind(&TDataModuleMervaneDatabase::ProductsBeforePost);
    Boms.BeforePost = bind(&TDataModuleMervaneDatabase::BomsBeforePost);
    // Boms1 shares the rule of Boms: both get the same null correction, limit check and
    // empty-component refusal.
    Boms1.BeforePost = bind(&TDataModuleMervaneDatabase::BomsBeforePost);
    Orders.BeforePost = bind(&TDataModuleMervaneDatabase::OrdersBeforePost);
    QuantityConstraints.BeforePost =
        bind(&TDataModuleMervaneDatabase::QuantityConstraintsBeforePost);
    MultipleMRPProducts.BeforePost =
        bind(&TDataModuleMervaneDatabase::MultipleMRPProductsBeforePost);
    MultipleMRPComponents.BeforePost =
        bind(&TDataModuleMervaneDatabase::MultipleMRPComponentsBeforePost);
    SingleMRPComponents.BeforePost =
        bind(&TDataModuleMervaneDatabase::SingleMRPComponentsBeforePost);
    // The single-product list reacts to moving the cursor, not to posting: each scroll starts a
    // calculation for the newly current product.
    SingleMRPProducts.AfterScroll = bind(&TDataModuleMervaneDatabase::SingleMRPProductsAfterScroll);
    Filters.BeforePost = bind(&TDataModuleMervaneDatabase::FiltersBeforePost);
    Stocks.BeforePost = bind(&TDataModuleMervaneDatabase::StocksBeforePost);
    ImportVariants.AfterInsert = bind(&TDataModuleMervaneDatabase::ImportVariantsAfterInsert);
    ImportVariants.AfterPost = bind(&TDataModuleMervaneDatabase::ImportVariantsAfterPost);
    ImportToTables.AfterScroll = bind(&TDataModuleMervaneDatabase::ImportToTablesAfterScroll);
    ImportToFields.AfterScroll = bind(&TDataModuleMervaneDatabase::ImportToFieldsAfterScroll);
}

void TDataModuleMervaneDatabase::ProductsBeforePost(TDataSet& dataset) {
    // Runs before the flag test so that even rows posted by calculations store 0 instead of null.
    // The zero test further down then covers both null and 0.
    NullToZero(dataset, "ProductBaseQuantity");
    if (CalculationInProgress) return;
    RefuseQuantitiesBeyondLimit(dataset, {"ProductBaseQuantity"});

    const std::string code = FieldOf(dataset, "Product").AsString();
    // An empty product code goes to Discard with the shared message, before the duplicate search
    // runs.
    if (code.empty()) Discard(dataset, EmptyProductMessage);

    // A duplicate is only warned about and noted: the record still posts, with DuplicateNote added
    // to it.
    if (IsDuplicate(dataset, FindDuplicateRecord("Products", "Product", code))) {
        Dialogs().ShowMessage(
            "Warning! Duplicate record detected!\r\nA record for the product: " + code +
            " already exists. In case of duplicate records," +
            " Mervane will take into consideration only the first record, while other records "
            "will be ignored." +
            "\r\n" + " Please, review the records for the Product " + code +
            " and remove duplicates.");
        AppendNote(dataset, DuplicateNote);
    }

    // Tests only for exactly 0, which after the null correction also covers a null base quantity.
    // The row still posts; only a warning is shown and the Comment text is set.
    if (FieldOf(dataset, "ProductBaseQuantity").AsFloat() == 0) {
        Dialogs().ShowMessage("Warning: ProductBaseQuantity is not set for the product: " + code +
                              ", record id: " + FieldOf(dataset, "ProductsId").AsString() + ". " +
                              "\r\n" +
                              "\"ProductBaseQuantity\" must be >0 and must not be null. Please "
                              "correct the quantity.");
        // Sets the whole Comment field to this text, rather than going through AppendNote.
        FieldOf(dataset, "Comment")
            .SetAsString("Mervane: Invalid value for the \"ProductBaseQuantity\"!");
    }
}

// The same pattern as the products rule, applied to component rows. There is no duplicate search
// here.
void TDataModuleMervaneDatabase::BomsBeforePost(TDataSet& dataset) {
    NullToZero(dataset, "ComponentBaseQuantity");
    if (CalculationInProgress) return;
    RefuseQuantitiesBeyondLimit(dataset, {"ComponentBaseQuantity"});

    const std::string component = FieldOf(dataset, "Component").AsString();
    if (component.empty()) {
        Discard(dataset,
                "Canceling row input because an error found in the record!\r\nComponent "
                "name/code is not entered in the field Component.\r\nComponent is obligatory to "
                "set and must not be empty. Please, provide unique material code.");
    }
    if (FieldOf(dataset, "ComponentBaseQuantity").AsFloat() == 0) {
        Dialogs().ShowMessage(
            "Warning: ComponentBaseQuantity is not set for the Component: " + component +
            ", record id: " + FieldOf(dataset, "BomsId").AsString() + ". " + "\r\n" +
            "ComponentBaseQuantity must be >0 and must not be null. Please "
            "correct the quantity.");
        FieldOf(dataset, "Comment")
            .SetAsString("Mervane: Invalid value for the ComponentBaseQuantity!");
    }
}

namespace {

// A target quantity of 0 (null was made 0 before) becomes the product's base
// quantity, with a note in the comment and a warning naming the record: one
// rule for the orders and the active orders, which differ only in how they
// name the record (idPart) and their list.
void DefaultZeroTarget(TDataSet& dataset, const std::string& product, double baseQuantity,
                       const std::string& idPart, const std::string& order,
                       const std::string& listName) {
    // A non-zero target is left untouched. For example, a target of 0 on a product whose base is
    // 50 becomes 50, gets TargetChangedNote and shows the warning.
    TField& target = FieldOf(dataset, "ProductTargetQuantity");
    if (target.AsFloat() != 0) return;
    target.SetAsFloat(baseQuantity);
    AppendNote(dataset, TargetChangedNote);
    Dialogs().ShowMessage(
        "Invalid input of the production target quantity, for the product: " + product + idPart +
        ", order: " + order + "." + "\r\n" + "Production quantity must not be null or 0," +
        " so I will change the target quantity to the default value (production base "
        "quantity from the bill of materials)." +
        "\r\n" + " Please, review and correct the production target quantity in the " + listName +
        ".");
}

}  // namespace

void TDataModuleMervaneDatabase::OrdersBeforePost(TDataSet& dataset) {
    NullToZero(dataset, "ProductTargetQuantity");
    if (CalculationInProgress) return;
    RefuseQuantitiesBeyondLimit(dataset, {"ProductTargetQuantity"});

    const std::string order = FieldOf(dataset, "Order").AsString();
    // Only rows with an order number are searched for duplicates, so rows without one are never
    // flagged.
    if (!order.empty() && IsDuplicate(dataset, FindDuplicateRecord("Orders", "Order", order))) {
        Dialogs().ShowMessage(
            "Warning! Duplicate record detected!\r\nA record for the Order: " + order +
            " already exists." + "\r\n" + " Please, review the records for the order " + order +
            " and remove duplicates.");
        AppendNote(dataset, DuplicateNote);
    }

    const std::string product = FieldOf(dataset, "Product").AsString();
    if (product.empty()) Discard(dataset, EmptyProductMessage);

    const std::string id = FieldOf(dataset, "OrdersId").AsString();
    // The product is looked up in Products by its code. Description, units and base quantity come
    // from that record.
    const std::optional<TProductData> found = LookupProductData(Products, product);
    if (!found) {
        AppendNote(dataset, ProductNotFoundNote);
        Dialogs().ShowMessage(ProductNotFoundMessage(
            product, "Please, review and correct the record in the list of orders.", ", id: " + id,
            order));
        // When the product is unknown, the row keeps its typed description, units and target
        // (which may still be 0) and posts with ProductNotFoundNote.
        return;
    }
    // Description and units are filled only when empty, so typed values stay. The target is
    // defaulted between the two fills.
    FillIfEmpty(dataset, "ProductDescription", found->Description);
    DefaultZeroTarget(dataset, product, found->Base(), ", orders id: " + id, order,
                      "list of orders");
    FillIfEmpty(dataset, "ProductUnits", found->Units);
}

void TDataModuleMervaneDatabase::MultipleMRPProductsBeforePost(TDataSet& dataset) {
    // Both quantities get their null correction before the flag test, so they stay numeric even
    // during calculations.
    NullToZero(dataset, "ProductBaseQuantity");
    NullToZero(dataset, "ProductTargetQuantity");
    if (CalculationInProgress) return;
    RefuseQuantitiesBeyondLimit(dataset, {"ProductTargetQuantity", "ProductBaseQuantity"});

    const std::string product = FieldOf(dataset, "Product").AsString();
    if (product.empty()) {
        Discard(dataset,
                "Canceling row input because an error found in the record!\r\nProduct name/code "
                "is not entered in the field \"Product\".\r\n\"Product\" is obligatory to set and "
                "must not be empty. Please, provide unique material code.");
    }

    const std::string id = FieldOf(dataset, "MultipleMRPProductsId").AsString();
    const std::string order = FieldOf(dataset, "Order").AsString();
    const std::optional<TProductData> found = LookupProductData(Products, product);
    if (!found) {
        AppendNote(dataset, ProductNotFoundNote);
        Dialogs().ShowMessage(ProductNotFoundMessage(
            product,
            "Please, review and correct the record in the list of active orders for MRP "
            "calculation.",
            ", active orders list id: " + id, order));
    } else {
        FillIfEmpty(dataset, "ProductDescription", found->Description);
        TField& base = FieldOf(dataset, "ProductBaseQuantity");
        // The base quantity always follows the product master. For example, a row holding 10 for a
        // product whose base is 20 is set to 20. This happens before the zero-target default,
        // which also uses the master base.
        if (base.AsFloat() != found->Base()) base.SetAsFloat(found->Base());
        DefaultZeroTarget(dataset, product, found->Base(), ", active orders list id: " + id, order,
                          "list of active production orders");
        FillIfEmpty(dataset, "ProductUnits", found->Units);
    }

    // Propagation happens only when old values of this record exist and the target quantity
    // differs from them. Otherwise the rule ends here.
    TDataSet* old = OldValuesOfSameRecord(dataset, "MultipleMRPProductsId");
    if (old == nullptr || !FloatDiffers(old->FieldByName("ProductTargetQuantity"),
                                        FieldOf(dataset, "ProductTargetQuantity"))) {
        return;
    }
    // A changed target quantity carries over to the order's component rows;
    // the nested posts run with the rules silent.
    TCalculationInProgressGuard silent;
    // Posts the record here, inside its own before-post rule. The nested post re-enters this rule,
    // which stops after the null corrections because the guard has set the flag. The recalculation
    // below then reads the posted values.
    dataset.Post();
    // The current component row of MultipleMRPComponents is passed as the row to return to once
    // the order's components are recalculated.
    RecalculateOrderComponents(MultipleMRPComponents,
                               FieldOf(dataset, "MultipleMRPProductsId").AsInteger(), product,
                               FieldOf(dataset, "ProductTargetQuantity").AsFloat(),
                               FieldOf(dataset, "ProductBaseQuantity").AsFloat(),
                               CurrentComponentId(MultipleMRPComponents));
}

void TDataModuleMervaneDatabase::MultipleMRPComponentsBeforePost(TDataSet& dataset) {
    // There are no null corrections here, so during calculations the rule returns at once.
    if (CalculationInProgress) return;
    // The limit check comes before the change test, so a required quantity beyond 1E15 is refused
    // even when unchanged.
    RefuseQuantitiesBeyondLimit(dataset, {"ComponentRequiredQuantity"});
    TDataSet* old = OldValuesOfSameRecord(dataset, "MultipleMRPComponentsId");
    if (old == nullptr || !FloatDiffers(old->FieldByName("ComponentRequiredQuantity"),
                                        FieldOf(dataset, "ComponentRequiredQuantity"))) {
        return;
    }
    Dialogs().ShowMessage(
        "You have just changed value for required quantity of a component. I will now calculate "
        "and change the product target quantity, as well as required quantities of all "
        "components for the current product/order item. However, other columns and summary data "
        "will not be automatically recalculated. In order to recalculate them, you have to press "
        "the button for partial MRP calculation, after you finish editing.");

    TCalculationInProgressGuard silent;
    // Both values are read before the post below, while the dataset still holds the edited record.
    const double required = FieldOf(dataset, "ComponentRequiredQuantity").AsFloat();
    const double componentBase = FieldOf(dataset, "ComponentBaseQuantity").AsFloat();
    dataset.Post();
    // The edited row is the one to come back to: the order's post below
    // refreshes its detail rows and moves their cursor.
    const TVariant editedRow = CurrentComponentId(dataset);

    TDataSet& order = MultipleMRPProducts;
    // The parent order row is edited directly. Its own before-post rule stays silent under the
    // guard, so it neither syncs nor propagates.
    order.Edit();
    const double productBase = FieldOf(order, "ProductBaseQuantity").AsFloat();
    // The target scales with the edited component. For example, a product base of 1, a required
    // quantity of 30 and a component base of 3 give a target of 1 × 30 / 3 = 10.
    FieldOf(order, "ProductTargetQuantity")
        .SetAsFloat(CheckedDivide(productBase * required, componentBase));
    order.Post();

    // The order's other component rows are recalculated from the new target. The cursor returns to
    // the edited row saved above.
    RecalculateOrderComponents(dataset, FieldOf(order, "MultipleMRPProductsId").AsInteger(),
                               FieldOf(order, "Product").AsString(),
                               FieldOf(order, "ProductTargetQuantity").AsFloat(), productBase,
                               editedRow);
}

void TDataModuleMervaneDatabase::StocksBeforePost(TDataSet& dataset) {
    if (CalculationInProgress) return;
    // Stock rows get only the limit check, and only outside calculations.
    RefuseQuantitiesBeyondLimit(dataset, {"Stock"});
}

// The same scaling as the multiple-MRP component rule, but on the single-product list. Afterwards
// the whole single-product calculation is rerun instead of recalculating component rows.
void TDataModuleMervaneDatabase::SingleMRPComponentsBeforePost(TDataSet& dataset) {
    if (CalculationInProgress) return;
    TDataSet* old = OldValuesOfSameRecord(dataset, "SingleMRPComponentsId");
    if (old == nullptr || !FloatDiffers(old->FieldByName("ComponentRequiredQuantity"),
                                        FieldOf(dataset, "ComponentRequiredQuantity"))) {
        return;
    }
    {
        TCalculationInProgressGuard silent;
        const double required = FieldOf(dataset, "ComponentRequiredQuantity").AsFloat();
        const double componentBase = FieldOf(dataset, "ComponentBaseQuantity").AsFloat();
        dataset.Post();
        TDataSet& product = SingleMRPProducts;
        product.Edit();
        const double productBase = FieldOf(product, "ProductBaseQuantity").AsFloat();
        FieldOf(product, "ProductTargetQuantity")
            .SetAsFloat(CheckedDivide(productBase * required, componentBase));
        product.Post();
    }
    RunHook(CalculationHooks().RecalculateSingleMRP);
}

void TDataModuleMervaneDatabase::SingleMRPProductsAfterScroll(TDataSet&) {
    // No calculation runs while rows are moved by calculations, by cascading updates or deletes
    // from Products, or by a cascading insert into this list. Scrolls caused by those operations
    // are not user browsing.
    if (CalculationInProgress || Products.CascadingUpdate() || Products.CascadingDelete() ||
        SingleMRPProducts.CascadingInsert()) {
        return;
    }
    RunHook(CalculationHooks().CalculateSingleMRP);
}

// A saved filter is one line: line breaks become spaces. This is a
// correction of the stored text, so it runs also during calculations.
void TDataModuleMervaneDatabase::FiltersBeforePost(TDataSet& dataset) {
    TField& text = FieldOf(dataset, "FilterText");
    // A null filter text stays null.
    if (text.IsNull()) return;
    std::string value = text.AsString();
    bool changed = false;
    // Each CR and each LF becomes one space on its own. For example, "a\r\nb" becomes "a  b" with
    // two spaces, so the text length never changes.
    for (char& character : value) {
        if (character == '\r' || character == '\n') {
            character = ' ';
            changed = true;
        }
    }
    // The field is written back only when something was replaced, so an unchanged text is not
    // rewritten.
    if (changed) text.SetAsString(value);
}

void TDataModuleMervaneDatabase::ImportVariantsAfterInsert(TDataSet& dataset) {
    // Marks a user insertion for the after-post handler. Inserts made while a calculation or
    // import procedure runs are not marked.
    NewImportVariantInserted = !CalculationInProgress && Inserting(dataset);
}

void TDataModuleMervaneDatabase::ImportVariantsAfterPost(TDataSet&) {
    // The destructor clears the mark on every exit, including when the hook throws. A later post
    // of an edited row therefore never reruns the new-variant hook.
    struct TClearFlag {
        bool& Flag;
        ~TClearFlag() { Flag = false; }
    } clearFlag{NewImportVariantInserted};
    // The flag is tested again because a calculation may have started between the insert and this
    // post.
    if (NewImportVariantInserted && !CalculationInProgress) {
        RunHook(ImportRuleHooks().NewImportVariantPosted);
    }
}

void TDataModuleMervaneDatabase::ImportToTablesAfterScroll(TDataSet&) {
    // No reaction while a calculation or an import run moves the cursor, since those scrolls are
    // not browsing.
    if (CalculationInProgress || ImportInProgress) return;
    // Only exceptions derived from std::exception are swallowed here. Any other exception still
    // propagates.
    try {
        RunHook(ImportRuleHooks().ImportToTablesAfterScroll);
    } catch (const std::exception&) {
        // The synchronised browsing of the import grids ignores every error.
    }
}

void TDataModuleMervaneDatabase::ImportToFieldsAfterScroll(TDataSet&) {
    if (CalculationInProgress || ImportInProgress) return;
    try {
        // The same guard and error handling as for the tables grid, applied to the fields grid.
        RunHook(ImportRuleHooks().ImportToFieldsAfterScroll);
    } catch (const std::exception&) {
        // As above: look-up failures while browsing are ignored.
    }
}
