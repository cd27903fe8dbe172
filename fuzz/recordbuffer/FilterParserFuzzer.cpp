// Fuzz target: the first byte picks the filter options, the rest is the
// filter text. Parse errors and arithmetic errors are the expected outcomes
// of bad input; anything else (a crash, a sanitizer report, another
// exception type) is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Error.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/NimbBufDataset.h"

namespace {

// The last number of each field is its column within every value row passed to EvaluateValue. Id
// exists only here, not in SampleDataset.
std::vector<TFilterField> Fields() {
    return {{"Product", TFieldType::String, 20, 0}, {"Stock", TFieldType::Integer, 0, 1},
            {"Qty", TFieldType::Float, 0, 2},       {"Active", TFieldType::Boolean, 0, 3},
            {"Born", TFieldType::DateTime, 0, 4},   {"Id", TFieldType::AutoInc, 0, 5}};
}

TNimbBufDataset& SampleDataset() {
    // Built once and never freed, so every input filters the same four rows.
    static TNimbBufDataset* dataSet = [] {
        auto* created = new TNimbBufDataset();
        created->FieldDefs().Add("Product", TFieldType::String, 20);
        created->FieldDefs().Add("Stock", TFieldType::Integer);
        created->FieldDefs().Add("Qty", TFieldType::Float);
        created->FieldDefs().Add("Active", TFieldType::Boolean);
        created->CreateDataset();
        // Mixed case, asterisks and an empty string give partial and case-insensitive comparisons
        // cases where they differ.
        const char* products[] = {"AB", "abc", "*x*", ""};
        for (int row = 0; row < 4; ++row) {
            created->Append();
            created->FieldByName("Product").SetAsString(products[row]);
            // Row 3 keeps Stock null; the other rows get -3, 4 and 11.
            if (row != 3) created->FieldByName("Stock").SetAsInteger(row * 7 - 3);
            created->FieldByName("Qty").SetAsFloat(row * 0.5);
            created->FieldByName("Active").SetAsBoolean(row % 2 == 0);
            created->Post();
        }
        return created;
    }();
    return *dataSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // For example, a first byte of 3 turns on both partial and case-insensitive comparison.
    const bool partial = (data[0] & 1) != 0;
    const bool caseInsensitive = (data[0] & 2) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Three rows in field order: an ordinary row, an all-null row, and a row with negative zero
    // and large negative numbers.
    const TVariant records[][6] = {
        {TVariant("Bolt"), TVariant(12), TVariant(2.5), TVariant(true), TVariant(45356.0),
         TVariant(1)},
        {TVariant(), TVariant(), TVariant(), TVariant(), TVariant(), TVariant()},
        {TVariant("*"), TVariant(0), TVariant(-0.0), TVariant(false), TVariant(-1e9),
         TVariant(-2147483647)},
    };
    TNimbBufDatasetParser parser(Fields(), partial, caseInsensitive);
    try {
        // Evaluation runs only after a successful parse. Each row has its own catch, so one
        // failing row does not stop the others.
        parser.ParseAnyExpression(text);
        for (const auto& cells : records) {
            try {
                (void)parser.EvaluateValue(cells);
            } catch (const EMervaneError&) {
            }
        }
    } catch (const EMervaneError&) {
    }

    TNimbBufDataset& dataSet = SampleDataset();
    // foNoPartialCompare is set when bit 0 is clear, so it is the inverse of partial.
    dataSet.SetFilterOptions((partial ? 0u : foNoPartialCompare) |
                             (caseInsensitive ? foCaseInsensitive : 0u));
    try {
        dataSet.SetFilter(text);
        dataSet.SetFiltered(true);
        dataSet.First();
        while (!dataSet.Eof()) dataSet.Next();
        (void)dataSet.VisibleRecordCount();
    } catch (const EMervaneError&) {
    }
    // Outside the try, so the shared dataset is unfiltered for the next input even after a parse
    // error.
    dataSet.SetFiltered(false);
    dataSet.SetFilter("");
    return 0;
}
