#pragma once
// TVariant: the loosely typed value that fields, Locate, Lookup and the data
// sources exchange. It holds nothing (null), a UTF-8 text, a 64-bit integer,
// a double, a boolean, or an array of values (the result of a Lookup with
// several result fields). Values are immutable once built and cheap to copy
// except for texts and arrays.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TVariant {
  public:
    enum class TKind { Null, Text, Integer, Float, Boolean, Array };

    TVariant() = default;
    TVariant(std::nullptr_t) {}
    TVariant(const char* text) : value_(std::string(text)) {}
    TVariant(std::string text) : value_(std::move(text)) {}
    TVariant(std::string_view text) : value_(std::string(text)) {}
    TVariant(int value) : value_(static_cast<int64_t>(value)) {}
    TVariant(long value) : value_(static_cast<int64_t>(value)) {}
    TVariant(long long value) : value_(static_cast<int64_t>(value)) {}
    TVariant(double value) : value_(value) {}
    TVariant(bool value) : value_(value) {}

    static TVariant Null() { return TVariant(); }
    static TVariant Array(std::vector<TVariant> items);

    TKind Kind() const { return static_cast<TKind>(value_.index()); }
    bool IsNull() const { return value_.index() == 0; }
    bool IsText() const { return Kind() == TKind::Text; }
    bool IsNumber() const { return Kind() == TKind::Integer || Kind() == TKind::Float; }

    // Direct access; each requires the matching kind (checked by assert only).
    const std::string& Text() const { return std::get<std::string>(value_); }
    int64_t Integer() const { return std::get<int64_t>(value_); }
    double Float() const { return std::get<double>(value_); }
    bool Boolean() const { return std::get<bool>(value_); }
    const std::vector<TVariant>& Items() const;

    // Conversions that never fail: null gives "", 0, false. ToString writes
    // floats with the program's number format, booleans as "True"/"False",
    // arrays as their items joined by ";".
    std::string ToString() const;
    // Numbers as themselves, booleans 0/1, texts through the strict
    // conversion (0 when not a number).
    double ToDouble() const;

    // Same kind and same value (integer 1 and float 1.0 differ; arrays
    // compare item by item).
    bool operator==(const TVariant& other) const;
    bool operator!=(const TVariant& other) const { return !(*this == other); }

  private:
    using TItems = std::shared_ptr<const std::vector<TVariant>>;
    std::variant<std::monostate, std::string, int64_t, double, bool, TItems> value_;
};
