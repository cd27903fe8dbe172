// The before-post rule of QuantityConstraints: material look-up in Products
// and the bills of materials, the standard batch assumption, and the checks
// that keep Discrete true exactly when MultipleQuantity is greater than 0.

#include <optional>

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "planning/internal/RecordRuleHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "recordbuffer/DataSetGuards.h"

using namespace planning_internal;

namespace {

// Starts every message passed to Discard in this rule.
const char* const CancelingPrefix = "Canceling row input because an error found in the record!\r\n";

// Sets MinQuantity, MaxQuantity and MultipleQuantity of a discrete record
// with none of them set to the material's base quantity.
void AssumeStandardBatch(TDataSet& dataset, const std::string& message, double baseQuantity) {
    // Acts only on discrete records whose three quantities are all zero; if any one of them is
    // set, the record stays as entered. With a base quantity of 50, the message is shown, then
    // MultipleQuantity, MinQuantity and MaxQuantity all become 50, and the batch note is appended.
    if (!FieldOf(dataset, "Discrete").AsBoolean()) return;
    if (!IsZero(FieldOf(dataset, "MinQuantity")) || !IsZero(FieldOf(dataset, "MaxQuantity")) ||
        !IsZero(FieldOf(dataset, "MultipleQuantity"))) {
        return;
    }
    Dialogs().ShowMessage(message);
    FieldOf(dataset, "MultipleQuantity").SetAsFloat(baseQuantity);
    FieldOf(dataset, "MinQuantity").SetAsFloat(baseQuantity);
    FieldOf(dataset, "MaxQuantity").SetAsFloat(baseQuantity);
    AppendNote(dataset, BatchNote);
}

}  // namespace

void TDataModuleMervaneDatabase::QuantityConstraintsBeforePost(TDataSet& dataset) {
    // Normalising runs before the calculation check, so records posted during a calculation still
    // turn a null Discrete into false and null quantities into 0. The zero comparisons below rely
    // on this.
    if (FieldOf(dataset, "Discrete").IsNull()) FieldOf(dataset, "Discrete").SetAsBoolean(false);
    NullToZero(dataset, "MinQuantity");
    NullToZero(dataset, "MaxQuantity");
    NullToZero(dataset, "MultipleQuantity");
    // During a calculation the rule stops after normalising: no limits, look-ups, dialogs or
    // notes.
    if (CalculationInProgress) return;
    RefuseQuantitiesBeyondLimit(dataset, {"MinQuantity", "MaxQuantity", "MultipleQuantity"});

    const std::string material = FieldOf(dataset, "Material").AsString();
    // An empty material is refused with a message that names the field.
    if (material.empty()) {
        Discard(dataset, std::string(CancelingPrefix) +
                             "Material name/code is not entered in the field \"Material\".\r\n"
                             "\"Material\" is obligatory to set and must not be empty. Please, "
                             "provide unique material code/name.");
    }
    // A duplicate only warns and adds a note; the record is still posted.
    if (IsDuplicate(dataset, FindDuplicateRecord("QuantityConstraints", "Material", material))) {
        Dialogs().ShowMessage(
            "Warning! Duplicate record detected!\r\nA record for the material: " + material +
            " already exists. In case of duplicate records," +
            " Mervane will take into consideration only the first record, while other records "
            "will be ignored." +
            "\r\n" + " Please, review the records for the material " + material +
            " and remove duplicates.");
        AppendNote(dataset, DuplicateNote);
    }

    // A material found in Products fills only the description and units fields that are empty, and
    // takes its standard batch from ProductBaseQuantity.
    const std::optional<TProductData> product = LookupProductData(Products, material);
    if (product) {
        FillIfEmpty(dataset, "MaterialDescription", product->Description);
        FillIfEmpty(dataset, "MaterialUnits", product->Units);
        AssumeStandardBatch(
            dataset,
            "I assume that since Discrete=True and neither MinQuantity neither MaxQuantity neither "
            "MultipleQuantity are set, that you want MultipleQuantity to be equal to the "
            "ProductBaseQuantity value of the product: " +
                material + " in the table Products. I Assume standard discrete batch to be used." +
                " I will set the MinQuantity, MaxQuantity and MultipleQuantity value to be equal "
                "to the ProductBaseQuantity of the corresponding product in the table Products." +
                "\r\n" + " If this assumption is wrong, please correct the values manually.",
            product->Base());
    }

    // Declared outside the block so that the look-up result outlives the copy of Boms made inside
    // it.
    std::optional<TMaterialData> component;
    {
        TCloseGuard closeCopy(Boms1);
        {
            // The copy is a private working table: its own post rule must not
            // warn about every bill-of-materials line while it is filled.
            TCalculationInProgressGuard silent;
            Boms1.CopyFromDataset(Boms);
        }
        component = LookupMaterial(Boms1, "Component", material,
                                   "ComponentDescription;ComponentBaseQuantity;ComponentUnits");
    }
    // The bill-of-materials data is used only when Products has no record, so a material found in
    // both tables takes its values from Products.
    if (component && !product) {
        FillIfEmpty(dataset, "MaterialDescription", component->Description);
        FillIfEmpty(dataset, "MaterialUnits", component->Units);
        AssumeStandardBatch(
            dataset,
            "I assume that since Discrete=True and neither MinQuantity neither MaxQuantity neither "
            "MultipleQuantity are set, that you want MultipleQuantity to be equal to the "
            "ComponentBaseQuantity value of the Component: " +
                material + " in the table Boms. I Assume standard discrete batch to be used." +
                " I will set the MinQuantity, MaxQuantity and MultipleQuantity value to be equal "
                "to the ComponentBaseQuantity of the corresponding Component in the table "
                "Components." +
                "\r\n" + " If this assumption is wrong, please correct the values manually.",
            component->BaseQuantity);
    }
    // A material found in neither table is warned about and noted, but it is not refused.
    if (!product && !component) {
        Dialogs().ShowMessage("Warning! I could not find corresponding record for the material: " +
                              material + " neither in table Products, neither in table Boms!" +
                              "\r\n" + "Please, check the material.");
        AppendNote(
            dataset,
            "Mervane: Material not found in the table Products, neither in the table Boms. ");
    }

    // These values are read after the standard batch may have set the quantities, so the checks
    // below see the assumed batch.
    const bool discrete = FieldOf(dataset, "Discrete").AsBoolean();
    const double minQuantity = FieldOf(dataset, "MinQuantity").AsFloat();
    const double maxQuantity = FieldOf(dataset, "MaxQuantity").AsFloat();
    const double multiple = FieldOf(dataset, "MultipleQuantity").AsFloat();
    // A MaxQuantity of 0 means no upper limit: min 10 with max 0 passes, while min 10 with max 5
    // is discarded.
    if (maxQuantity > 0 && maxQuantity < minQuantity) {
        Discard(dataset, std::string(CancelingPrefix) +
                             "MinQuantity is greater than MaxQuantity?\r\nPlease, correct the "
                             "MinQuantity or MaxQuantity!");
    }
    // A discrete record must have a multiple above 0. This also catches a discrete record with all
    // quantities zero whose material was not found, because no batch was assumed for it.
    if (discrete && multiple == 0) {
        Discard(dataset, std::string(CancelingPrefix) +
                             "Discrete is set to True, but MultipleQuantity is not set.\r\nIf "
                             "Discrete is True then MultipleQuantity must be set to >0.\r\nPlease, "
                             "correct the MultipleQuantity!");
    }
    // MultipleQuantity 20 with MaxQuantity 15 is discarded; a MaxQuantity of 0 skips this check.
    if (discrete && multiple > 0 && maxQuantity > 0 && maxQuantity < multiple) {
        Discard(dataset,
                std::string(CancelingPrefix) +
                    "Discrete is set to True, but MultipleQuantity is greater than "
                    "MaxQuantity?\r\nIf Discrete is True and MultipleQuantity is set, "
                    "MultipleQuantity must be lesser or equal to the MaxQuantity.\r\n Also, "
                    "MaxQuantity should be multiple of MultipleQuantity or 0.\r\nPlease, correct "
                    "the MaxQuantity!");
    }
    // The whole-multiple checks on MaxQuantity and MinQuantity only warn; the record keeps its
    // values.
    if (discrete && multiple > 0 && maxQuantity > 0 && NotWholeMultiple(maxQuantity, multiple)) {
        Dialogs().ShowMessage(
            "Warning!\r\nDiscrete is set to True, but MaxQuantity is not multiple of "
            "MultipleQuantity, neither 0. Is this what you want?\r\nPlease, review the "
            "MaxQuantity!");
    }
    if (discrete && multiple > 0 && minQuantity > 0 && NotWholeMultiple(minQuantity, multiple)) {
        Dialogs().ShowMessage(
            "Warning!\r\nDiscrete is set to True, but MinQuantity is not multiple of "
            "MultipleQuantity, neither 0. Is this what you want?\r\nPlease, review the "
            "MinQuantity!");
    }

    // References to the fields, so that changes made below are seen by the later conditions.
    TField& discreteField = FieldOf(dataset, "Discrete");
    TField& multipleField = FieldOf(dataset, "MultipleQuantity");
    // When the stored values of the same record are available, the change from them decides which
    // field is corrected.
    if (TDataSet* old = OldValuesOfSameRecord(dataset, "QuantityConstraintsId")) {
        const bool oldDiscrete = old->FieldByName("Discrete").AsBoolean();
        const double oldMultiple = old->FieldByName("MultipleQuantity").AsFloat();
        // Discrete switched from true to false while the multiple stays above 0: the multiple is
        // cleared to 0, so the final check below does not turn Discrete back on.
        if (!discreteField.AsBoolean() && oldDiscrete && multipleField.AsFloat() > 0 &&
            oldMultiple > 0) {
            Dialogs().ShowMessage(
                "You tried to set invalid record!\r\nYou set Discrete to False, but "
                "MultipleQuantity remained greater than zero?\r\nIf Discrete is False, then "
                "MultipleQuantity must be 0.\r\nI will set MultipleQuantity to 0!\r\nPlease, "
                "review the record.");
            multipleField.SetAsFloat(0);
            AppendNote(dataset, "Mervane: MultipleQuantity automatically set to 0, by Mervane. ");
        }
        // Discrete stays false and the multiple went from 0 to above 0: Discrete is turned on to
        // match.
        if (!discreteField.AsBoolean() && !oldDiscrete && multipleField.AsFloat() > 0 &&
            oldMultiple == 0) {
            Dialogs().ShowMessage(
                "You tried to set invalid record!\r\nDiscrete is False, but you changed "
                "MultipleQuantity to be greater than zero?\r\nIf MultipleQuantity is set to be "
                "greater than 0, then Discrete must be true.\r\nI will set Discrete to "
                "True!\r\nPlease, review the record.");
            discreteField.SetAsBoolean(true);
            AppendNote(dataset, "Mervane: Discrete automatically set to True, by Mervane. ");
        }
    }
    // The last correction, which also covers records without stored old values. A non-discrete
    // record with a multiple above 0 becomes discrete; for example, Discrete false with
    // MultipleQuantity 5 ends with Discrete true.
    if (!discreteField.AsBoolean() && multipleField.AsFloat() > 0) {
        Dialogs().ShowMessage(
            "You tried to set invalid record!\r\nDiscrete was set to False, but you entered a "
            "value(>0) for the MultipleQuantity?\r\nIf MultipleQuantity is set to be greater than "
            "0, then Discrete must be True.\r\nI will set Discrete to True.\r\nPlease, review the "
            "record.");
        discreteField.SetAsBoolean(true);
        AppendNote(dataset, "Mervane: Discrete automatically set to True, by Mervane. ");
    }
}
