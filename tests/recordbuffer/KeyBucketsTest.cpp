// The records grouped by key: each key finds exactly its records in the
// order they were added, also when keys share a slot of the table or agree
// in the part of the hash kept beside it, and after the table grew.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HashCollisions.h"
#include "recordbuffer/internal/KeyBuckets.h"

namespace {

using recordbuffer_internal::TBufRecord;
using recordbuffer_internal::TKeyBuckets;

std::vector<TBufRecord*> Found(const TKeyBuckets& buckets, const std::string& key) {
    const auto found = buckets.Find(key);
    return std::vector<TBufRecord*>(found.begin(), found.end());
}

TEST(KeyBuckets, EachKeyFindsItsRecordsInTheOrderAdded) {
    std::vector<TBufRecord> records(6);
    TBufRecord* const r = records.data();
    const auto [twinA, twinB] = TextsWithEqualLowHashBits("key");
    ASSERT_FALSE(twinA.empty());
    TKeyBuckets buckets;
    EXPECT_TRUE(Found(buckets, "b").empty());  // nothing added yet
    for (int round = 0; round < 2; ++round) {  // the second after Clear
        buckets.Clear();
        buckets.Add("b", &r[0]);
        buckets.Add(twinA, &r[1]);
        buckets.Add("b", &r[2]);
        buckets.Add("", &r[3]);
        buckets.Add(twinB, &r[4]);
        buckets.Add("b", &r[5]);
        buckets.Add(twinA, &r[0]);
        buckets.Finish();
        EXPECT_EQ(Found(buckets, "b"), (std::vector<TBufRecord*>{&r[0], &r[2], &r[5]}));
        EXPECT_EQ(Found(buckets, twinA), (std::vector<TBufRecord*>{&r[1], &r[0]}));
        EXPECT_EQ(Found(buckets, twinB), (std::vector<TBufRecord*>{&r[4]}));
        EXPECT_EQ(Found(buckets, ""), (std::vector<TBufRecord*>{&r[3]}));
        EXPECT_TRUE(Found(buckets, "bb").empty());
        EXPECT_TRUE(Found(buckets, "key").empty());
    }
}

// "k" followed by the number.
std::string Key(int number) {
    std::string key(1, 'k');
    key += std::to_string(number);
    return key;
}

TEST(KeyBuckets, KeysStayFoundAsTheTableGrows) {
    // Key k gets records k % 7 and (for every third key) k % 5, added in
    // two sweeps so that no key's records are added next to each other.
    std::vector<TBufRecord> records(7);
    TKeyBuckets buckets;
    const int keys = 3000;
    for (int key = keys - 1; key >= 0; --key) buckets.Add(Key(key), &records[key % 7]);
    for (int key = 0; key < keys; key += 3) buckets.Add(Key(key), &records[key % 5]);
    buckets.Finish();
    for (int key = 0; key < keys; ++key) {
        std::vector<TBufRecord*> expected{&records[key % 7]};
        if (key % 3 == 0) expected.push_back(&records[key % 5]);
        ASSERT_EQ(Found(buckets, Key(key)), expected) << key;
    }
    EXPECT_TRUE(Found(buckets, Key(keys)).empty());
}

}  // namespace
