#pragma once
// The engine's tagged value: empty, text, 64-bit float, 32-bit integer or
// boolean. Cells of tables always hold text; expressions compute with the
// other kinds and store their results as text (SQLValueToText).
//
// A value is 32 plain bytes: its text is a view of text that lies elsewhere
// (a cell of a table, a literal of the expression, or a text the evaluation
// made, kept in its TqelScratchTexts), so values are copied freely and the
// evaluator's stack needs no construction or destruction per step.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

enum class TqelValueKind : uint8_t { Empty, Text, Number, Integer, Boolean };

struct TqelSQLValue {
    TqelValueKind Kind = TqelValueKind::Empty;
    bool BoolValue = false;
    int32_t IntValue = 0;
    double NumValue = 0.0;
    std::string_view Text;  // Text kind only

    std::string_view TextValue() const { return Text; }
    bool IsEmpty() const { return Kind == TqelValueKind::Empty; }

    // A text value viewing text, which must outlive the value.
    static TqelSQLValue MakeText(std::string_view text) {
        TqelSQLValue value;
        value.Kind = TqelValueKind::Text;
        value.Text = text;
        return value;
    }
    static TqelSQLValue MakeNumber(double number) {
        TqelSQLValue value;
        value.Kind = TqelValueKind::Number;
        value.NumValue = number;
        return value;
    }
    static TqelSQLValue MakeInteger(int32_t integer) {
        TqelSQLValue value;
        value.Kind = TqelValueKind::Integer;
        value.IntValue = integer;
        return value;
    }
    static TqelSQLValue MakeBoolean(bool boolean) {
        TqelSQLValue value;
        value.Kind = TqelValueKind::Boolean;
        value.BoolValue = boolean;
        return value;
    }
};

// The texts one evaluation makes (results of text functions and of joining
// texts). A kept text stays at its place until Reset, which the evaluator
// calls when the next evaluation starts.
class TqelScratchTexts {
  public:
    // A text value holding text, kept here.
    TqelSQLValue Keep(std::string text);
    void Reset() { used_ = 0; }

  private:
    std::deque<std::string> texts_;  // a deque never moves its elements
    size_t used_ = 0;
};

// Text form: empty -> "", integer -> decimal digits, number -> the program's
// general 15-digit form with its decimal separator, boolean -> "True"/"False".
std::string SQLValueToText(const TqelSQLValue& value);
// The same text appended to out.
void AppendSQLValueText(std::string& out, const TqelSQLValue& value);
// A number's text form (the program's general 15-digit form), fast.
std::string SQLNumberToText(double value);
void AppendSQLNumberText(std::string& out, double value);
// True when text is already the text form of the number it reads as (the
// strict reading with decimalSeparator), so reading and writing it again
// would give the same bytes: an optional "-", a whole part without leading
// zeros, an optional fraction that does not end in "0", at most 15
// significant digits, not "-0" and not below 0.0001 in magnitude. False
// means "not known", never "different".
bool IsSQLNumberTextForm(std::string_view text, char decimalSeparator);
