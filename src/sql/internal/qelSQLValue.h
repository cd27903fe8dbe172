#pragma once
// The engine's tagged value: empty, text, 64-bit float, 32-bit integer or
// boolean. Cells of tables always hold text; expressions compute with the
// other kinds and store their results as text (SQLValueToText).

#include <cstdint>
#include <string>
#include <string_view>

enum class TqelValueKind : uint8_t { Empty, Text, Number, Integer, Boolean };

struct TqelSQLValue {
    TqelValueKind Kind = TqelValueKind::Empty;
    bool BoolValue = false;
    int32_t IntValue = 0;
    double NumValue = 0.0;
    std::string Text;
    // Borrowed text (a cell or a literal token) that outlives the evaluation
    // holding this value; when Borrowed it stands in for Text.
    std::string_view Ref;
    bool Borrowed = false;

    std::string_view TextValue() const { return Borrowed ? Ref : std::string_view(Text); }
    bool IsEmpty() const { return Kind == TqelValueKind::Empty; }

    static TqelSQLValue MakeText(std::string text);
    static TqelSQLValue MakeTextRef(std::string_view text);
    static TqelSQLValue MakeNumber(double value);
    static TqelSQLValue MakeInteger(int32_t value);
    static TqelSQLValue MakeBoolean(bool value);
};

// Text form: empty -> "", integer -> decimal digits, number -> the program's
// general 15-digit form with its decimal separator, boolean -> "True"/"False".
std::string SQLValueToText(const TqelSQLValue& value);
// A number's text form (the program's general 15-digit form), fast.
std::string SQLNumberToText(double value);

// The same value owning its text (drops a borrowed reference).
TqelSQLValue OwnedValue(const TqelSQLValue& value);
