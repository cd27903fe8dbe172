/*
 * Implements field definitions and the field objects that read and write a dataset's active
 * record. Reads go through Stored, which yields a shared null while the field is unbound and
 * otherwise the dataset's active cell. Writes first pass CheckCanWrite, then convert through
 * ConvertForStore, or through the text shortcuts in SetAsString, and hand the result to the
 * dataset's StoreCell. Numbers stored into Integer or AutoInc fields are range-checked against 32
 * bits before rounding. An empty text becomes null for every non-text type but stays a text for
 * String and FixedChar.
 */
#include "recordbuffer/Field.h"

#include <cmath>
#include <cstdio>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "recordbuffer/DataSet.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::FormatMessage;

const char* FieldTypeName(TFieldType type) {
    switch (type) {
        case TFieldType::String:
            return "String";
        case TFieldType::FixedChar:
            return "FixedChar";
        case TFieldType::Integer:
            return "Integer";
        case TFieldType::AutoInc:
            return "AutoInc";
        case TFieldType::Float:
            return "Float";
        case TFieldType::Boolean:
            return "Boolean";
        case TFieldType::DateTime:
            return "DateTime";
        // Unknown breaks to the shared return after the switch, which also catches any value not
        // named in the enum.
        case TFieldType::Unknown:
            break;
    }
    return "Unknown";
}

std::string DateTimeFieldText(double days) { return recordbuffer_internal::DateTimeToText(days); }

bool IsTextFieldType(TFieldType type) {
    return type == TFieldType::String || type == TFieldType::FixedChar;
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required,
                           int precision) {
    // The name check ignores ASCII case, so adding "ID" after "Id" throws. The returned reference
    // points into the vector, and a later Add may reallocate it.
    if (IndexOf(name) >= 0)
        throw EMervaneError(FormatMessage("Duplicate field name \"%s\"", {name}));
    items_.push_back(TFieldDef{name, type, size, required, precision});
    return items_.back();
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (size_t index = 0; index < items_.size(); ++index) {
        if (SameTextAscii(items_[index].Name, name)) return static_cast<int>(index);
    }
    return -1;
}

namespace {

// Returned by reference from Stored for unbound fields, so readers get a valid null without any
// dataset cell.
const TVariant kNullValue;

// shown: the value as given, written into the message only on failure.
TVariant IntegerInRange(double value, const TVariant& shown) {
    // NaN, infinities and values outside int32 are refused before rounding, which keeps the cast
    // below defined: -2147483648.0 passes, while 2147483647.5 is refused.
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) {
        throw EMervaneError(FormatMessage("\"%s\" is not a valid integer", {shown.ToString()}));
    }
    return TVariant(static_cast<int64_t>(RoundHalfEven(value)));
}

}  // namespace

TField::TField(TDataSet* dataSet, const TFieldDef& def)
    : dataSet_(dataSet),
      name_(def.Name),
      type_(def.DataType),
      size_(def.Size),
      required_(def.Required),
      precision_(def.Precision) {}

std::string TField::DisplayName() const {
    return display_.DisplayLabel.empty() ? name_ : display_.DisplayLabel;
}

const TVariant& TField::Stored() const {
    // An unbound field or one without a dataset reads as null, so every reader below returns its
    // default.
    if (defIndex_ < 0 || dataSet_ == nullptr) return kNullValue;
    return dataSet_->ActiveCell(defIndex_);
}

// Performs no checks of its own; each public setter reaches CheckCanWrite before calling it.
void TField::Store(TVariant value) { dataSet_->StoreCell(defIndex_, std::move(value)); }

bool TField::IsNull() const { return Stored().IsNull(); }

void TField::Clear() {
    dataSet_->CheckCanWrite(*this);
    Store(TVariant());
}

std::string TField::AsString() const {
    const TVariant& value = Stored();
    if (value.IsNull()) return std::string();
    // DateTime values are stored as float days and are formatted as date text here, not as a
    // number.
    if (type_ == TFieldType::DateTime)
        return recordbuffer_internal::DateTimeToText(value.ToDouble());
    return value.ToString();
}

double TField::AsFloat() const {
    const TVariant& value = Stored();
    if (value.IsText()) return value.Text().empty() ? 0.0 : FieldTextToFloat(value.Text());
    return value.ToDouble();
}

int32_t TField::AsInteger() const {
    const TVariant& value = Stored();
    switch (value.Kind()) {
        case TVariant::TKind::Integer:
            return static_cast<int32_t>(value.Integer());
        case TVariant::TKind::Float:
            // A stored float goes through the same int32 range check as a write, so an
            // out-of-range value throws here instead of wrapping.
            return static_cast<int32_t>(IntegerInRange(value.Float(), value).Integer());
        case TVariant::TKind::Boolean:
            return value.Boolean() ? 1 : 0;
        case TVariant::TKind::Text:
            return value.Text().empty() ? 0 : FieldTextToInteger(value.Text());
        // Null and any other kind read as 0.
        default:
            return 0;
    }
}

bool TField::AsBoolean() const {
    const TVariant& value = Stored();
    switch (value.Kind()) {
        case TVariant::TKind::Boolean:
            return value.Boolean();
        case TVariant::TKind::Text:
            return value.Text().empty() ? false : FieldTextToBoolean(value.Text());
        case TVariant::TKind::Integer:
        case TVariant::TKind::Float:
            // Any nonzero number is true, so 0.5 reads as true.
            return value.ToDouble() != 0.0;
        default:
            return false;
    }
}

TVariant TField::Value() const { return Stored(); }

void TField::CheckTypedText(std::string_view text) const {
    // Returns silently for non-text types, for Size 0 or less (no width), or when the text fits.
    // Bytes are counted, not characters, so with Size 10 an 11-byte UTF-8 text is refused even if
    // it has fewer letters.
    if (!IsTextFieldType(type_) || size_ <= 0 || text.size() <= static_cast<size_t>(size_)) {
        return;
    }
    throw EMervaneError("The text entered in the field \"" + name_ + "\" is " +
                        std::to_string(text.size()) + " bytes long, but the field holds at most " +
                        std::to_string(size_) + " bytes. Please, shorten it.");
}

TVariant TField::ConvertForStore(const TVariant& value) const {
    // Null stays null for every field type, before any type dispatch.
    if (value.IsNull()) return TVariant();
    switch (type_) {
        case TFieldType::String:
        case TFieldType::FixedChar:
            if (value.IsText()) return TVariant(value.Text());
            return TVariant(value.ToString());
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            switch (value.Kind()) {
                case TVariant::TKind::Text:
                    // An empty text clears the field instead of failing to parse.
                    if (value.Text().empty()) return TVariant();
                    return TVariant(static_cast<int64_t>(FieldTextToInteger(value.Text())));
                case TVariant::TKind::Integer:
                    // A 64-bit integer is still range-checked, so 3000000000 is refused for an
                    // Integer field.
                    return IntegerInRange(static_cast<double>(value.Integer()), value);
                case TVariant::TKind::Float:
                    return IntegerInRange(value.Float(), value);
                case TVariant::TKind::Boolean:
                    return TVariant(static_cast<int64_t>(value.Boolean() ? 1 : 0));
                default:
                    break;
            }
            // Null-like or array kinds fall through to the invalid-value error below.
            break;
        case TFieldType::Float:
            if (value.IsText()) {
                if (value.Text().empty()) return TVariant();
                return TVariant(FieldTextToFloat(value.Text()));
            }
            if (value.Kind() == TVariant::TKind::Array) break;
            return TVariant(value.ToDouble());
        case TFieldType::Boolean:
            if (value.IsText()) {
                if (value.Text().empty()) return TVariant();
                return TVariant(FieldTextToBoolean(value.Text()));
            }
            if (value.Kind() == TVariant::TKind::Array) break;
            return TVariant(value.ToDouble() != 0.0);
        case TFieldType::DateTime:
            if (value.IsText()) {
                if (value.Text().empty()) return TVariant();
                return TVariant(recordbuffer_internal::TextToDateTime(value.Text()));
            }
            if (value.Kind() == TVariant::TKind::Array) break;
            return TVariant(value.ToDouble());
        case TFieldType::Unknown:
            break;
    }
    // Reached for arrays, for kinds with no conversion and for the Unknown type; the message names
    // the display label when one is set.
    throw EMervaneError(FormatMessage("Invalid value for field '%s'", {DisplayName()}));
}

// Texts and numbers are converted from the text itself, without the
// intermediate values ConvertForStore would build; the results are the same.
void TField::SetAsString(std::string_view text) {
    // Permission is checked before any parsing, so a read-only field reports read-only even for
    // text that would not parse, and a parse failure leaves the record unchanged.
    dataSet_->CheckCanWrite(*this);
    switch (type_) {
        case TFieldType::String:
        case TFieldType::FixedChar:
            Store(TVariant(text));  // an empty text stays a text, not null
            return;
        case TFieldType::Float:
            Store(text.empty() ? TVariant() : TVariant(FieldTextToFloat(text)));
            return;
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            Store(text.empty() ? TVariant()
                               : TVariant(static_cast<int64_t>(FieldTextToInteger(text))));
            return;
        default:
            // Boolean and DateTime texts, and any other type, go through the general conversion.
            Store(ConvertForStore(TVariant(text)));
            return;
    }
}

void TField::StoreAsGivenFor(TFieldType type, const TVariant& value) {
    // A value whose type differs from the field takes the converting path: SetAsFloat(2.7) on an
    // Integer field goes through SetValue and the int32 range check before rounding.
    if (type_ != type) {
        SetValue(value);
        return;
    }
    dataSet_->CheckCanWrite(*this);
    Store(value);
}

void TField::SetAsFloat(double value) { StoreAsGivenFor(TFieldType::Float, TVariant(value)); }
// Always converts, since an Integer variant must still reach the Integer branch of
// ConvertForStore.
void TField::SetAsInteger(int32_t value) { SetValue(TVariant(value)); }
void TField::SetAsBoolean(bool value) { StoreAsGivenFor(TFieldType::Boolean, TVariant(value)); }

void TField::SetValue(const TVariant& value) {
    // Checked here even though a text path checks again in SetAsString, so a refused write throws
    // before any conversion runs.
    dataSet_->CheckCanWrite(*this);
    if (value.IsText()) {
        SetAsString(value.Text());
        return;
    }
    Store(ConvertForStore(value));
}
