// Values: texts on both sides of the inline limit, numbers, booleans and
// arrays survive copies, moves and assignments, and compare by kind and value.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "recordbuffer/Variant.h"

namespace {

// The values are pairwise unequal, because EqualityNeedsTheSameKindAndValue expects == to hold
// only where the two indexes match; adding a value equal to one already here would break that
// test.
std::vector<TVariant> SampleValues() {
    return {TVariant(),
            TVariant(""),
            TVariant("P-022249"),
            TVariant(std::string(14, 'a')),            // the longest text kept inside
            TVariant(std::string(15, 'b')),            // the shortest in its own block
            TVariant(std::string("nul\0inside", 10)),  // NUL is an ordinary byte
            TVariant(std::string(1000, 'c')),
            TVariant(42),
            TVariant(int64_t{-9007199254740993}),
            TVariant(2.5),
            TVariant(true),
            TVariant(false),
            TVariant::Array({TVariant("x"), TVariant(std::string(40, 'y')), TVariant(3)})};
}

TEST(Variant, CopiesMovesAndAssignmentsKeepTheValue) {
    const std::vector<TVariant> originals = SampleValues();
    for (const TVariant& original : originals) {
        SCOPED_TRACE(original.ToString());
        TVariant copy(original);
        EXPECT_EQ(copy, original);
        EXPECT_EQ(copy.ToString(), original.ToString());

        TVariant moved(std::move(copy));
        EXPECT_EQ(moved, original);
        // After the move the source must read as null, not as an empty text or a leftover of the
        // old value.
        EXPECT_TRUE(copy.IsNull());  // NOLINT(bugprone-use-after-move): the rule under test

        // Assigning over every other kind frees or keeps nothing of the old value.
        for (const TVariant& other : SampleValues()) {
            // The target starts as another sample kind, so each assignment replaces one kind with
            // another: an inline text over a block text, an array over a number, and so on.
            TVariant target(other);
            target = original;
            EXPECT_EQ(target, original);
            // The move comes from a fresh copy so that original stays intact for the comparisons
            // that follow.
            TVariant source(original);
            target = std::move(source);
            EXPECT_EQ(target, original);
        }
        TVariant self(original);
        // Assigning through *&self hands the operator the same object as source and target, and
        // the value must come through unchanged.
        self = *&self;
        EXPECT_EQ(self, original);
    }
}

TEST(Variant, TextsKeepEveryByte) {
    // The lengths sit on both sides of the 14/15 switch that SampleValues marks between inline and
    // block texts, and also run far past it.
    for (const size_t length : {0u, 1u, 13u, 14u, 15u, 16u, 255u, 256u, 70000u}) {
        std::string text;
        for (size_t index = 0; index < length; ++index)
            text.push_back(static_cast<char>(index % 251));
        const TVariant value(text);
        ASSERT_TRUE(value.IsText());
        EXPECT_EQ(value.Text(), text) << length;
        // A copy must carry every byte too, including for the inline lengths.
        EXPECT_EQ(TVariant(value).Text(), text) << length;
    }
}

TEST(Variant, EqualityNeedsTheSameKindAndValue) {
    const std::vector<TVariant> values = SampleValues();
    for (size_t left = 0; left < values.size(); ++left) {
        for (size_t right = 0; right < values.size(); ++right) {
            EXPECT_EQ(values[left] == values[right], left == right) << left << " " << right;
        }
    }
    // 1 and 1.0 are different kinds, and an empty text is not null, so both pairs are unequal.
    EXPECT_NE(TVariant(1), TVariant(1.0));
    EXPECT_NE(TVariant(""), TVariant());
    EXPECT_EQ(TVariant(std::string(20, 'q')), TVariant(std::string(20, 'q')));
    EXPECT_NE(TVariant(std::string(20, 'q')), TVariant(std::string(21, 'q')));
}

TEST(Variant, ConversionsOfEachKind) {
    EXPECT_EQ(TVariant().ToString(), "");
    EXPECT_EQ(TVariant(7).ToString(), "7");
    // Booleans print as "True" or "False", and arrays print their elements joined by ";".
    EXPECT_EQ(TVariant(true).ToString(), "True");
    EXPECT_EQ(TVariant::Array({TVariant("a"), TVariant(2)}).ToString(), "a;2");
    EXPECT_DOUBLE_EQ(TVariant("2.5").ToDouble(), 2.5);
    // A text that is no number converts to 0.0 rather than failing.
    EXPECT_DOUBLE_EQ(TVariant("no number").ToDouble(), 0.0);
    EXPECT_DOUBLE_EQ(TVariant(true).ToDouble(), 1.0);
    // A 64-bit integer beyond the 32-bit range comes back unchanged through Integer().
    EXPECT_EQ(TVariant(int64_t{1} << 62).Integer(), int64_t{1} << 62);
}

}  // namespace
