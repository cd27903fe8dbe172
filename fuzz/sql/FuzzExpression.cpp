// Any expression compiles and evaluates (also as a condition) against a small
// row without crashing; errors end as an empty value or EMervaneError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Error.h"
#include "sql/internal/qelSQLExpression2.h"
#include "sql/qelRecordSet.h"

namespace {

// Binds a, b, d and s to their column of table_; any other name gets an empty binding. The epoch
// is fixed at 1.
class TFuzzRow : public TqelVariableResolver {
  public:
    TFuzzRow() {
        table_.FieldNames = {"a", "b", "d", "s"};
        TqelRecord record;
        for (const char* value : {"1", "2.5", "2014-01-31", "text"}) record.AddField(value);
        table_.Records.push_back(record);
        // The second record holds one field only, so at Cursor 1 the columns b, d and s have no
        // value.
        TqelRecord shortRecord;
        shortRecord.AddField("x");
        table_.Records.push_back(shortRecord);
    }
    uint64_t BindingEpoch() const override { return 1; }
    TqelVariableBinding BindVariable(const std::string& name) override {
        const int field = table_.IndexOfField(name);
        return field < 0 ? TqelVariableBinding{} : TqelVariableBinding{&table_, field};
    }
    TqelRecordSet table_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so one row serves every input; the Cursor is reset before each evaluation.
    static TFuzzRow row;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TqelSQLExpression2 expression(&row);
    expression.SetExpression(text);
    // Evaluates once per record. Only EvaluateCondition is wrapped in a catch, so Evaluate must
    // not throw.
    for (int cursor = 0; cursor < 2; ++cursor) {
        row.table_.Cursor = cursor;
        (void)SQLValueToText(expression.Evaluate());
        try {
            (void)expression.EvaluateCondition();
        } catch (const EMervaneError&) {
        }
    }
    return 0;
}
