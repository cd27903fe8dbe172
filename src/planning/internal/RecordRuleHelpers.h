#pragma once
// Helpers shared by the record rules of the planning datasets.

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/ProductLookup.h"
#include "planning/QuantityLimit.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace planning_internal {

inline const char* const DuplicateNote = "Mervane: Warning! Duplicate record detected!";
inline const char* const ProductNotFoundNote =
    "Mervane: I could not find corresponding product in the table \"Products\"!";
inline const char* const TargetChangedNote =
    "Mervane: \"ProductTargetQuantity\" automatically changed by Mervane to default value "
    "(\"ProductBaseQuantity\").";
inline const char* const BatchNote =
    "Mervane: Fields MultipleQuantity, MinQuantity and MaxQuantity automatically set by "
    "Mervane. ";
inline const char* const EmptyProductMessage =
    "Canceling row input because an error found in the record!\r\nProduct name/code is not "
    "entered in the field Product.\r\nProduct is obligatory to set and must not be empty. "
    "Please, provide unique material code.";

inline TField& FieldOf(TDataSet& dataset, std::string_view name) {
    return dataset.FieldByName(name);
}

inline void NullToZero(TDataSet& dataset, std::string_view name) {
    TField& field = dataset.FieldByName(name);
    if (field.IsNull()) field.SetAsFloat(0);
}

// Appends a note directly after the existing comment text.
inline void AppendNote(TDataSet& dataset, const std::string& note) {
    TField& comment = dataset.FieldByName("Comment");
    comment.SetAsString(comment.AsString() + note);
}

// Shows the message, drops the pending insert or edit and stops the post.
[[noreturn]] inline void Discard(TDataSet& dataset, const std::string& message) {
    Dialogs().ShowMessage(message);
    dataset.Cancel();
    throw EAbort();
}

// Refuses the post (dropping the pending edit, as the other refusals do) when
// one of the quantity fields holds a value beyond the limit.
inline void RefuseQuantitiesBeyondLimit(TDataSet& dataset,
                                        std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        const TField& field = dataset.FieldByName(name);
        if (field.IsNull() || !QuantityBeyondLimit(field.AsFloat())) continue;
        Discard(dataset, "Canceling row input because an error found in the record!\r\n" +
                             QuantityBeyondLimitText(field.AsFloat(), std::string(name)) +
                             "\r\nPlease, enter a quantity between -" + kMaxQuantityText + " and " +
                             kMaxQuantityText + ".");
    }
}

inline bool Inserting(const TDataSet& dataset) { return dataset.State() == TDataSetState::Insert; }

// The copy of the record taken when editing began, when the dataset is
// editing the same stored record (identifier equal); else nullptr.
inline TDataSet* OldValuesOfSameRecord(TDataSet& dataset, std::string_view idField) {
    if (dataset.State() != TDataSetState::Edit) return nullptr;
    auto* query = dynamic_cast<TNimbQueryDataSet*>(&dataset);
    if (query == nullptr) return nullptr;
    TDataSet& old = query->OldValuesDataSet();
    if (!old.Active() || old.IsEmpty()) return nullptr;
    const TField* oldId = old.FindField(idField);
    if (oldId == nullptr || oldId->IsNull()) return nullptr;
    if (oldId->AsInteger() != dataset.FieldByName(idField).AsInteger()) return nullptr;
    return &old;
}

inline bool FloatDiffers(const TField& before, const TField& now) {
    if (before.IsNull() != now.IsNull()) return true;
    return before.AsFloat() != now.AsFloat();
}

// The duplicate threshold: an inserted record is not stored yet, an edited
// one counts itself.
inline bool IsDuplicate(const TDataSet& dataset, int count) {
    return Inserting(dataset) ? count >= 1 : count >= 2;
}

struct TMaterialData {
    std::string Description;
    double BaseQuantity = 0;
    std::string Units;
};

// The first record of the dataset whose key field equals the code, read
// without moving the dataset's cursor.
inline std::optional<TMaterialData> LookupMaterial(TDataSet& dataset, std::string_view keyField,
                                                   const std::string& code,
                                                   std::string_view fields) {
    const TVariant found = dataset.Lookup(keyField, TVariant(code), fields);
    if (found.IsNull() || found.Kind() != TVariant::TKind::Array || found.Items().size() != 3) {
        return std::nullopt;
    }
    const std::vector<TVariant>& items = found.Items();
    return TMaterialData{items[0].ToString(), items[1].ToDouble(), items[2].ToString()};
}

inline void FillIfEmpty(TDataSet& dataset, std::string_view name, const std::string& value) {
    TField& field = dataset.FieldByName(name);
    if (field.IsNull() || field.AsString().empty()) field.SetAsString(value);
}

inline std::string ProductNotFoundMessage(const std::string& product,
                                          const std::string& reviewSentence,
                                          const std::string& idPart, const std::string& order) {
    return "Warning! I could not find corresponding record for the product: " + product +
           ", in the table \"Products\"!" + "\r\n" +
           "MRP calculation will fail if corresponding records are not provided in tables "
           "\"Products\" and \"Boms\"." +
           "\r\n" + reviewSentence + idPart + ", order: " + order + "." + ", product: " + product +
           "\r\n" + "Also, please provide valid record in tables \"Products\" and \"Boms\"." +
           " Valid bill of materials is prerequisite for successful MRP calculation.";
}

// Recomputes ComponentRequiredQuantity of every component row of the order
// from its target quantity, then makes the component row whose
// MultipleMRPComponentsId is returnTo current again when it still exists.
inline void RecalculateOrderComponents(TDataSet& components, int32_t orderId,
                                       const std::string& product, double targetQuantity,
                                       double baseQuantity, const TVariant& returnTo) {
    if (!components.Active()) return;
    components.First();
    while (!components.Eof()) {
        if (FieldOf(components, "MultipleMRPProductsId").AsInteger() == orderId &&
            FieldOf(components, "Product").AsString() == product) {
            components.Edit();
            const double componentBase = FieldOf(components, "ComponentBaseQuantity").AsFloat();
            FieldOf(components, "ComponentRequiredQuantity")
                .SetAsFloat(CheckedDivide(targetQuantity * componentBase, baseQuantity));
            components.Post();
        }
        components.Next();
    }
    if (!returnTo.IsNull()) components.Locate("MultipleMRPComponentsId", returnTo);
}

// The identifier of the current component row, null when there is none.
inline TVariant CurrentComponentId(TDataSet& components) {
    if (!components.Active() || components.IsEmpty()) return TVariant();
    return FieldOf(components, "MultipleMRPComponentsId").Value();
}

inline bool IsZero(const TField& field) { return field.IsNull() || field.AsFloat() == 0; }

// True when value / multiple, in double precision, is not a whole number.
inline bool NotWholeMultiple(double value, double multiple) {
    const double quotient = value / multiple;
    return quotient != std::nearbyint(quotient);
}

}  // namespace planning_internal
