#pragma once
// Field definitions and field objects of a dataset.
//
// A dataset has an ordered list of field definitions (TFieldDef: name, type,
// size, required flag, precision) that fixes the record layout, and one field
// object (TField) per definition through which callers read and write the
// values of the dataset's active record. Field objects can be dropped and
// re-created from the definitions; their display properties (DisplayLabel,
// DisplayFormat, DisplayWidth, Visible, ReadOnly, Alignment) are kept across
// re-creation by field name (see TDataSet::CreateFieldsFromDefs).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/Variant.h"

class TDataSet;

enum class TFieldType { Unknown, String, FixedChar, Integer, AutoInc, Float, Boolean, DateTime };

// "String", "FixedChar", "Integer", "AutoInc", "Float", "Boolean",
// "DateTime", "Unknown": the type names used in messages.
const char* FieldTypeName(TFieldType type);
bool IsTextFieldType(TFieldType type);
// The text of a DateTime value (days since 1899-12-30 with the time of day
// as the fraction), as AsString gives it: "yyyy-mm-dd", plus " hh:mm:ss"
// when the time is not midnight.
std::string DateTimeFieldText(double days);

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0;  // String/FixedChar: the width in bytes of UTF-8 text (see TField)
    bool Required = false;
    int Precision = 0;
    // String/FixedChar: the widest a table load may make the field to hold a
    // longer stored text; 0 or less: no limit. Last, so that positional
    // initialisers of the members above keep their meaning.
    int MaxSize = 0;
};

// Ordered list of field definitions. Names are unique ignoring ASCII case;
// Add refuses a duplicate with "Duplicate field name \"%s\"".
class TFieldDefs {
  public:
    TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false,
                   int precision = 0);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TFieldDef& operator[](int index) { return items_.at(index); }
    const TFieldDef& operator[](int index) const { return items_.at(index); }
    // Position of the definition with that name (ASCII case ignored), or -1.
    int IndexOf(std::string_view name) const;
    const std::vector<TFieldDef>& Items() const { return items_; }

  private:
    std::vector<TFieldDef> items_;
};

enum class TAlignment { Left, Right, Center };

// The display properties a field object keeps when it is re-created.
struct TFieldDisplay {
    std::string DisplayLabel;   // empty: the field name is shown
    std::string DisplayFormat;  // for Float fields; applied by the window layer
    int DisplayWidth = 0;       // 0: derived from the size
    bool Visible = true;
    bool ReadOnly = false;
    TAlignment Alignment = TAlignment::Left;
};

// A field object: typed access to one field of the dataset's active record
// (the current record in browse state, the pending record in edit and insert
// state, the tested record while a filter runs).
//
// Reads never fail on a null value: AsString gives "", AsFloat 0,
// AsInteger 0, AsBoolean false, Value a null TVariant.
// Writes raise EMervaneError, leaving the record unchanged, when
//   - the dataset is not in edit or insert state:
//     "Operation not allowed, dataset \"<name>\" is not in an edit or insert state."
//   - the field is read-only: "Field <display name> cannot be modified, it is read-only."
//   - the value does not convert to the field's type (texts):
//     "\"<text>\" is not a valid float" / "... integer" / "... boolean".
// Writing a value clears the null flag; Clear (or a null Value) sets it.
// Texts are stored whole, also when longer than Size: a value is never cut
// silently. Size is the field's width, which typed input is checked against
// (CheckTypedText) and which a table load widens to the longest stored text.
class TField {
  public:
    TField(TDataSet* dataSet, const TFieldDef& def);

    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    // Refuses a text typed for a String or FixedChar field that has more
    // bytes than Size (when Size is above 0), naming the field and its size:
    // "The text entered in the field "F" is N bytes long, but the field holds
    // at most S bytes. Please, shorten it."
    void CheckTypedText(std::string_view text) const;
    bool Required() const { return required_; }
    int Precision() const { return precision_; }
    void SetPrecision(int precision) { precision_ = precision; }
    TDataSet* DataSet() const { return dataSet_; }
    // Position among the dataset's field objects (0-based).
    int Index() const { return index_; }
    // Position of the definition this field reads, or -1 while unbound
    // (a closed dataset whose definitions do not match the field).
    int FieldDefIndex() const { return defIndex_; }
    bool IsBound() const { return defIndex_ >= 0; }

    TFieldDisplay& Display() { return display_; }
    const TFieldDisplay& Display() const { return display_; }
    // DisplayLabel when set, otherwise the field name.
    std::string DisplayName() const;
    bool ReadOnly() const { return display_.ReadOnly; }
    void SetReadOnly(bool value) { display_.ReadOnly = value; }
    bool Visible() const { return display_.Visible; }
    void SetVisible(bool value) { display_.Visible = value; }

    bool IsNull() const;
    void Clear();

    std::string AsString() const;
    void SetAsString(std::string_view text);
    double AsFloat() const;
    void SetAsFloat(double value);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // Typed value: Text for String/FixedChar, Integer for Integer/AutoInc,
    // Float for Float and DateTime (days since 1899-12-30), Boolean.
    TVariant Value() const;
    // Null clears; a text goes through SetAsString; numbers and booleans are
    // converted to the field's type.
    void SetValue(const TVariant& value);

    // Converts a value to this field's stored form without writing it.
    // Raises the conversion messages above.
    TVariant ConvertForStore(const TVariant& value) const;

  private:
    friend class TDataSet;
    const TVariant& Stored() const;
    void Store(TVariant value);
    // Stores value as it is when the field has the given type (the types
    // whose conversion returns such a value unchanged), else through SetValue.
    void StoreAsGivenFor(TFieldType type, const TVariant& value);

    TDataSet* dataSet_;
    std::string name_;
    TFieldType type_;
    int size_;
    bool required_;
    int precision_;
    int index_ = -1;
    int defIndex_ = -1;
    TFieldDisplay display_;
};
