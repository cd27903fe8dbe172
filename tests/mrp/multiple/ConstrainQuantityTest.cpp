// The lot-size rule of one material, case by case.

#include <gtest/gtest.h>

#include "mrp/ConstraintsAndConsolidation.h"
#include "platform/Error.h"

namespace {

// Each case compares the whole vector of lots, so the number of lots, their order and each value
// must all match.
struct TRuleCase {
    const char* Name;
    TQuantityConstraint Rule;
    double Quantity;
    std::vector<double> Expected;
};

// A plain rule has the flag false and multiple 0, so only the minimum and maximum act; the table
// expects a zero limit to mean none, and a negative limit or a minimum above the maximum to leave
// the quantity as it is.
TQuantityConstraint Plain(double minimum, double maximum) { return {false, minimum, maximum, 0}; }
// A batch rule has the flag true and the multiple last. For example, multiple 5 with minimum 12 on
// a quantity of 7 gives 15: the minimum rounded up to whole batches.
TQuantityConstraint Batches(double multiple, double minimum, double maximum) {
    return {true, minimum, maximum, multiple};
}

// The cases run from plain rules to batch rules to quantities near 2e16, where adding 1 to a lot
// count no longer changes the double. For example, maximum 1e16 on 2e16 must give exactly two lots
// of 1e16.
const TRuleCase kCases[] = {
    {"plain min and max split", Plain(10, 100), 250, {100, 100, 50}},
    {"plain below the minimum", Plain(10, 100), 5, {10}},
    {"plain last lot raised to the minimum", Plain(60, 100), 250, {100, 100, 60}},
    {"plain max only", Plain(0, 100), 250, {100, 100, 50}},
    {"plain max only, exact", Plain(0, 100), 200, {100, 100}},
    {"plain min only, below", Plain(20, 0), 5, {20}},
    {"plain min only, above", Plain(20, 0), 35, {35}},
    {"plain min above max: unchanged", Plain(50, 10), 35, {35}},
    {"plain no limits", Plain(0, 0), 35, {35}},
    {"plain negative limit: unchanged", Plain(-5, 10), 35, {35}},
    {"batches only, rounded up", Batches(6, 0, 0), 14, {18}},
    {"batches only, zero quantity gives one batch", Batches(6, 0, 0), 0, {6}},
    {"batches only, exact", Batches(6, 0, 0), 18, {18}},
    {"batches with minimum, below", Batches(5, 12, 0), 7, {15}},
    {"batches with minimum, above", Batches(5, 12, 0), 31, {35}},
    {"batches within min and max", Batches(5, 10, 50), 120, {50, 50, 20}},
    {"batches within min and max, small", Batches(5, 10, 50), 3, {10}},
    {"batches with max only", Batches(5, 0, 50), 7, {10}},
    {"batches with max only, split", Batches(5, 0, 50), 120, {50, 50, 20}},
    {"min = max = batch", Batches(24, 24, 24), 50, {24, 24, 24}},
    {"min = max = batch, zero quantity", Batches(24, 24, 24), 0, {24}},
    {"min = max = batch, negative quantity", Batches(24, 24, 24), -5, {24}},
    {"batch 0: unchanged", Batches(0, 10, 50), 37, {37}},
    {"batch above max: unchanged", Batches(60, 0, 50), 37, {37}},
    {"min not a multiple rounds the low lot up", Batches(5, 12, 50), 3, {15}},
    {"max not a multiple keeps whole batches", Batches(5, 0, 52), 120, {50, 50, 20}},
    // Lot counts beyond 2^53, where k - 1 equals k: computed, not searched.
    {"huge quantity, batches only", Batches(1, 0, 0), 2e16, {2e16}},
    {"huge quantity, batches only, rounded up", Batches(8, 0, 0), 2e16 + 4, {2e16 + 8}},
    {"huge quantity, batches with minimum", Batches(1, 5, 0), 2e16, {2e16}},
    {"huge quantity, batches with minimum, one lot", Batches(0.5, 1, 0), 1e12 + 0.25, {1e12 + 0.5}},
    {"huge quantity, batches with max only", Batches(1, 0, 1e16), 2e16, {1e16, 1e16}},
    {"huge quantity, batches within min and max", Batches(1, 3e15, 1e16), 1.5e16, {1e16, 5e15}},
};

// The trace names the failing case, because all the cases share one assertion.
TEST(ConstrainQuantity, RulesOfEveryKind) {
    for (const TRuleCase& item : kCases) {
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(ConstrainQuantityByRule(item.Rule, item.Quantity), item.Expected);
    }
}

TEST(ConstrainQuantity, FractionalRemaindersAddUpToTheQuantity) {
    // 250.3 = 100 + 100 + 50.3: the last lot is the remainder as computed,
    // and no extra minimum lot follows from a rounding residue.
    const std::vector<double> lots = ConstrainQuantityByRule(Plain(10, 100), 250.3);
    // Three lots, not four: the residue of 250.3 - 200 must not open a fourth lot raised to the
    // minimum of 10.
    ASSERT_EQ(lots.size(), 3u);
    // EXPECT_DOUBLE_EQ allows for 250.3 - 200 not being exactly 50.3 in binary.
    EXPECT_DOUBLE_EQ(lots[2], 50.3);
}

// A maximum of 0.001 on 1e12 would take 1e15 lots. The rule must throw EMervaneError before it
// builds such a vector, whether the rule is plain or uses batches.
TEST(ConstrainQuantity, AbsurdSplitIsRefusedNotExhaustingMemory) {
    EXPECT_THROW(ConstrainQuantityByRule(Plain(0, 0.001), 1e12), EMervaneError);
    EXPECT_THROW(ConstrainQuantityByRule(Batches(0.001, 0.001, 0.001), 1e12), EMervaneError);
}

}  // namespace
