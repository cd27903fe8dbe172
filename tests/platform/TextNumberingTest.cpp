#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/TextNumbering.h"

TEST(TextNumberingTest, NumbersTextsInTheOrderTheyFirstCome) {
    TTextNumbering numbering;
    // Repeats are not adjacent; texts that begin alike and the empty text are
    // texts of their own.
    const char* texts[] = {"B", "A", "AB", "", "B", "A ", "AB", "A", ""};
    const size_t expected[] = {0, 1, 2, 3, 0, 4, 2, 1, 3};
    const bool new_[] = {true, true, true, true, false, true, false, false, false};
    for (size_t index = 0; index < std::size(texts); ++index) {
        bool added = !new_[index];
        EXPECT_EQ(numbering.Find(texts[index], added), expected[index]) << index;
        EXPECT_EQ(added, new_[index]) << index;
    }
    EXPECT_EQ(numbering.Size(), 5u);
    const TTextNumbering& lookOnly = numbering;
    EXPECT_EQ(lookOnly.Find("AB"), 2u);
    EXPECT_EQ(lookOnly.Find("C"), TTextNumbering::kNone);
    EXPECT_EQ(lookOnly.Find("A  "), TTextNumbering::kNone);
    EXPECT_EQ(numbering.Size(), 5u);  // a look-up numbers nothing
}

TEST(TextNumberingTest, KeepsEveryNumberAsTheTableGrows) {
    TTextNumbering numbering;
    std::deque<std::string> kept;
    std::map<std::string, size_t> reference;  // numbered independently
    for (int round = 0; round < 3; ++round) {
        for (int value = 2999; value >= 0; value -= 7) {
            std::string text(1, 'M');
            text += std::to_string(value * 31 % 1000);
            bool added = false;
            const size_t number = numbering.Find(text, added);
            const auto [place, isNew] = reference.try_emplace(text, reference.size());
            ASSERT_EQ(added, isNew) << text;
            ASSERT_EQ(number, place->second) << text;
            if (added) numbering.Rekey(number, kept.emplace_back(std::move(text)));
        }
    }
    EXPECT_EQ(numbering.Size(), reference.size());
    for (const auto& [text, number] : reference)
        EXPECT_EQ(numbering.Find(std::string_view(text)), number);
}

// Two texts of one length whose hashes agree in the bits a slot keeps and
// in the bits that pick the first slot of a small table: only their bytes
// tell them apart. Found by a search here rather than written down, so the
// test does not depend on one library's hash.
std::pair<std::string, std::string> TextsWhoseSlotBitsAgree(const std::string& prefix) {
    std::unordered_map<uint64_t, std::string> seen;
    for (int value = 1000000; value < 10000000; ++value) {
        std::string text = prefix;
        text += std::to_string(value);
        const uint64_t hash = std::hash<std::string_view>{}(text);
        const uint64_t bits = (hash >> 40) << 4 | (hash & 15);
        const auto [place, isNew] = seen.try_emplace(bits, text);
        if (!isNew) return {place->second, text};
    }
    return {};
}

TEST(TextNumberingTest, TellsTextsApartWhoseSlotBitsAgree) {
    // Eight bytes each (told apart by the slot's copy of their first bytes),
    // and longer texts whose first eight bytes are the same (told apart by
    // the bytes after them).
    for (const std::string prefix : {"K", "LONGHEAD"}) {
        SCOPED_TRACE(prefix);
        const auto [first, second] = TextsWhoseSlotBitsAgree(prefix);
        ASSERT_FALSE(second.empty());
        TTextNumbering numbering;
        bool added = false;
        EXPECT_EQ(numbering.Find(first, added), 0u);
        EXPECT_TRUE(added);
        EXPECT_EQ(numbering.Find(second, added), 1u);
        EXPECT_TRUE(added);
        EXPECT_EQ(numbering.Find(first, added), 0u);
        EXPECT_FALSE(added);
        const TTextNumbering& lookOnly = numbering;
        EXPECT_EQ(lookOnly.Find(second), 1u);
        EXPECT_EQ(lookOnly.Find(second.substr(0, second.size() - 1)), TTextNumbering::kNone);
    }
}

// The owning numbering keeps its own copies: texts built for one call (long
// ones on the heap, short ones inside the string) are found after they are
// gone, and a repeat is not kept again.
TEST(TextNumberingTest, OwnedNumberingKeepsItsTexts) {
    TOwnedTextNumbering numbering;
    const std::string longText(40, 'L');
    bool added = false;
    EXPECT_EQ(numbering.Number(std::string("B"), added), 0u);
    EXPECT_TRUE(added);
    EXPECT_EQ(numbering.Number(longText + "1"), 1u);
    EXPECT_EQ(numbering.Number(std::string("A")), 2u);
    EXPECT_EQ(numbering.Number(longText + "1", added), 1u);
    EXPECT_FALSE(added);
    EXPECT_EQ(numbering.Size(), 3u);
    EXPECT_EQ(numbering.Find("A"), 2u);
    EXPECT_EQ(numbering.Find(longText + "1"), 1u);
    EXPECT_EQ(numbering.Find(longText + "2"), TTextNumbering::kNone);
}
