// The record store keeps each distinct long text once: cells of equal long
// texts point at one copy, different texts never share one, and the copies
// stay where they are while the store keeps more texts.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "HashCollisions.h"
#include "recordbuffer/internal/RecordStore.h"

namespace {

using recordbuffer_internal::TRecordStore;

// The bytes a text cell of the store points at.
const char* PlaceOf(const TVariant& cell) { return cell.Text().data(); }

TEST(RecordStore, KeepsEachLongTextOnceAndNeverMixesTwo) {
    TRecordStore store(2, 1);
    // Texts that agree in size, or in all but their last byte, or are
    // beginnings of each other; a text longer than a chunk of kept texts;
    // enough distinct texts to grow the table several times.
    std::vector<std::string> texts = {std::string(40, 'a'),     std::string(39, 'a') + "b",
                                      std::string(41, 'a'),     std::string(40, 'b'),
                                      std::string(100000, 'x'), std::string(16, '\0')};
    for (int number = 0; number < 5000; ++number)
        texts.push_back("Description of product P-" + std::to_string(number * 7919 % 100003));

    std::map<std::string, const char*> first;
    std::vector<TVariant> cells;
    for (int round = 0; round < 2; ++round) {
        // The second round asks for every text again, in the reverse order.
        for (size_t index = 0; index < texts.size(); ++index) {
            const std::string& text = texts[round == 0 ? index : texts.size() - 1 - index];
            TVariant cell = store.TextCell(text);
            ASSERT_EQ(cell.Text(), text);
            const auto [kept, added] = first.emplace(text, PlaceOf(cell));
            if (!added) {
                EXPECT_EQ(PlaceOf(cell), kept->second) << text.substr(0, 30);
            }
            cells.push_back(std::move(cell));
        }
    }
    // Every text still reads as itself after all the growth, and the texts
    // share no place.
    std::map<const char*, std::string> owner;
    for (const TVariant& cell : cells) {
        const std::string text(cell.Text());
        EXPECT_EQ(PlaceOf(cell), first.at(text));
        const auto [place, added] = owner.emplace(PlaceOf(cell), text);
        if (!added) {
            EXPECT_EQ(place->second, text);
        }
    }
    EXPECT_EQ(owner.size(), texts.size());
}

// Two texts of one size whose hashes agree in their low 32 bits are still
// two texts.
TEST(RecordStore, TextsWhoseHashesAgreeStayApart) {
    const auto [first, second] = TextsWithEqualLowHashBits("Component description ");
    ASSERT_FALSE(first.empty());
    TRecordStore store(2, 1);
    const TVariant a = store.TextCell(first);
    const TVariant b = store.TextCell(second);
    EXPECT_EQ(a.Text(), first);
    EXPECT_EQ(b.Text(), second);
    EXPECT_NE(PlaceOf(a), PlaceOf(b));
    EXPECT_EQ(PlaceOf(store.TextCell(second)), PlaceOf(b));
    EXPECT_EQ(PlaceOf(store.TextCell(first)), PlaceOf(a));
}

// Cells that own a block (arrays) are freed with the store, also though the
// store skips its walk over the records when no cell owns one: the heap in
// use is back where it was once the store is gone.
TEST(RecordStore, FreesTheBlocksItsCellsOwn) {
    for (const bool arrays : {false, true}) {
        SCOPED_TRACE(arrays ? "with arrays" : "texts and numbers only");
        const size_t before = mallinfo2().uordblks;
        {
            TRecordStore store(2, 2);
            for (int number = 0; number < 2000; ++number) {
                recordbuffer_internal::TBufRecord* record = store.Allocate();
                TVariant* cells = store.Cells(record);
                cells[0] = TVariant(std::string(40, 'x') + std::to_string(number));
                store.ShareText(cells[0]);
                cells[1] =
                    arrays && number % 2 == 0
                        ? TVariant::Array({TVariant(std::string(100, 'a')), TVariant(number)})
                        : TVariant(number);
                store.ShareText(cells[1]);
            }
        }
        // 1,000 arrays hold more than 100 KB.
        EXPECT_LT(mallinfo2().uordblks, before + 16 * 1024);
    }
}

}  // namespace
