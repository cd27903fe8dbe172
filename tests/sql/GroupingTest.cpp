// Grouping keeps its running aggregates in numbers; this checks it against
// the plain algorithm that merges every row into the group's first row
// through the cell texts, on random tables and values; and the result sort
// against byte order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HashCollisions.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "sql/internal/qelGroupTable.h"
#include "sql/internal/qelSQLStatements.h"

namespace {

// Reads a cell the way the reference merges it: text that StrToFloatStrict rejects, or that parses
// to an infinity or NaN, counts as 0. So such a text adds nothing to a sum, and a MAX cell holding
// it loses only to a positive value.
double Number(std::string_view text) {
    const std::optional<double> number = StrToFloatStrict(text);
    return number && std::isfinite(*number) ? *number : 0.0;
}

// Merges every row into the first row of its group, working on the cell texts, and leaves one row
// per group in order of first appearance. An empty column list gives every row the same empty key,
// so the whole table becomes one group.
void ReferenceGroup(TqelRecordSet& table, const std::vector<int>& columns) {
    const std::vector<TTokenOperator>& kinds = table.AggregateKinds;
    // The key is the list of texts, compared element by element, so the pairs ("a", "bc") and
    // ("ab", "c") stay two groups.
    std::map<std::vector<std::string>, size_t> groups;
    // Running STDDEV sums per (group row, column).
    std::map<std::pair<size_t, size_t>, std::pair<double, double>> sums;
    for (size_t row = 0; row < table.Records.size(); ++row) {
        TqelRecord& record = table.Records[row];
        std::vector<std::string> key;
        for (const int column : columns)
            key.push_back(record.Fields[static_cast<size_t>(column)].value.str());
        // On a key already present, emplace keeps the existing entry, so entry->second stays the
        // index of the group's first row.
        const auto [entry, added] = groups.emplace(key, row);
        if (added) {
            record.GroupRows = 1;
            for (size_t column = 0; column < kinds.size(); ++column) {
                TqelSQLRecordField& cell = record.Fields[column];
                // COUNT starts at "1" because the row counts itself. SUM, AVG, MIN, MAX and other
                // kinds keep the row's own text as their starting value.
                if (kinds[column] == tosqlCount) cell.value.assign(1, '1');
                // The STDDEV sums start from the value and its square, and the cell becomes "0"
                // because a single value has no spread.
                if (kinds[column] == tosqlStdDev) {
                    const double number = Number(cell.value);
                    sums[{row, column}] = {number, number * number};
                    cell.value.assign(1, '0');
                }
            }
            // A group's first row is neither merged nor marked, so it survives
            // DeleteMarkedRecords.
            continue;
        }
        TqelRecord& group = table.Records[entry->second];
        // This is the number of rows already in the group, read before the increment below, so AVG
        // and STDDEV weigh the old value by it.
        const double rows = group.GroupRows;
        for (size_t column = 0; column < kinds.size(); ++column) {
            TqelSQLRecordField& cell = group.Fields[column];
            const std::string_view text = record.Fields[column].value;
            switch (kinds[column]) {
                case tosqlCount:
                    // Each step goes through FloatToStr and is parsed back by the next row, so any
                    // rounding of the text form builds up exactly as in merging through texts.
                    cell.value = FloatToStr(Number(cell.value) + 1);
                    break;
                case tosqlSum:
                    cell.value = FloatToStr(Number(cell.value) + Number(text));
                    break;
                case tosqlMAX:
                    // On a tie, or when both texts read as 0, the earlier text stays.
                    if (Number(cell.value) < Number(text)) cell.value = text;
                    break;
                case tosqlMIN:
                    if (Number(cell.value) > Number(text)) cell.value = text;
                    break;
                case tosqlAvg:
                    // For example, a group of 2 rows with average "3" meeting "6" gives (2*3 + 6)
                    // / 3 = 4.
                    cell.value =
                        FloatToStr((rows * Number(cell.value) + Number(text)) / (rows + 1));
                    break;
                // Population deviation from the running sums. For example, values 1 and 3 give sum
                // 4 and sum2 10, so mean 2, variance 10/2 - 4 = 1, and the cell becomes "1".
                case tosqlStdDev: {
                    auto& [sum, sum2] = sums[{entry->second, column}];
                    sum += Number(text);
                    sum2 += Number(text) * Number(text);
                    const double mean = sum / (rows + 1);
                    const double variance = sum2 / (rows + 1) - mean * mean;
                    // Rounding can push the variance slightly below zero, and that case is written
                    // as 0 instead of taking the square root of a negative number.
                    cell.value = FloatToStr(variance > 0 ? std::sqrt(variance) : 0.0);
                    break;
                }
                default:
                    break;
            }
        }
        // Marking the row after the merge, rather than erasing it, keeps the indices stored in
        // groups and sums valid until the loop ends.
        ++group.GroupRows;
        record.Marked = true;
    }
    table.DeleteMarkedRecords();
}

TEST(Grouping, SameAsMergingThroughTexts) {
    // The values mix integers, binary-inexact fractions, a text that is not a number, a text with
    // a comma, and very large and very small magnitudes.
    const std::vector<std::string> values = {"1",
                                             "2",
                                             "0.1",
                                             "0.2",
                                             "-3.5",
                                             "1e-7",
                                             "123456789.123456789",
                                             "0.30000000000000004",
                                             "x",
                                             "",
                                             "1,5",
                                             "7",
                                             "99999999999999.9",
                                             "2.5",
                                             "1E300",
                                             "-0.000012345678901234"};
    // random() % 7 picks among all seven kinds, toNone included.
    const TTokenOperator aggregateKinds[] = {toNone,   tosqlCount, tosqlSum,   tosqlAvg,
                                             tosqlMAX, tosqlMIN,   tosqlStdDev};
    // A fixed seed makes any failing round reproducible.
    std::mt19937 random(99);
    for (const char separator : {'.', ','}) {
        // The 300 rounds run once under each of the two separators held by the scope object.
        TNumberFormatScope scope(separator);
        for (int round = 0; round < 300; ++round) {
            TqelRecordSet table;
            // Two to five fields, so field 1, the key, always exists.
            const int fieldCount = 2 + static_cast<int>(random() % 4);
            for (int field = 0; field < fieldCount; ++field) {
                table.FieldNames.push_back(std::string("f").append(std::to_string(field)));
                table.AggregateKinds.push_back(aggregateKinds[random() % 7]);
            }
            // Forcing column 0 to SUM gives every table at least one aggregate, whatever the
            // draws.
            table.AggregateKinds[0] = tosqlSum;
            const int rows = 1 + static_cast<int>(random() % 40);
            for (int row = 0; row < rows; ++row) {
                TqelRecord record;
                for (int field = 0; field < fieldCount; ++field) {
                    // Field 1 is one of "a" to "d", so keys repeat and there are at most four
                    // groups.
                    record.AddField(field == 1
                                        ? std::string(1, static_cast<char>('a' + random() % 4))
                                        : values[random() % values.size()]);
                }
                table.Records.push_back(record);
            }
            // Every third round, starting with round 0, groups without a key, so all rows collapse
            // into one.
            const bool byKey = round % 3 != 0;
            const std::vector<int> columns = byKey ? std::vector<int>{1} : std::vector<int>{};
            // The copy is taken before GroupResult changes the table in place.
            TqelRecordSet expected = table;
            ReferenceGroup(expected, columns);
            GroupResult(table, byKey ? "f1" : "");
            // ASSERT rather than EXPECT, so the loop below indexes within both tables.
            ASSERT_EQ(table.RecordCount(), expected.RecordCount());
            for (int row = 0; row < table.RecordCount(); ++row) {
                EXPECT_EQ(table.Records[static_cast<size_t>(row)].GroupRows,
                          expected.Records[static_cast<size_t>(row)].GroupRows);
                for (int field = 0; field < fieldCount; ++field) {
                    // The assertion stops at the first differing cell and names its round, row,
                    // field and aggregate kind.
                    ASSERT_EQ(table.Records[static_cast<size_t>(row)].Field(field).value,
                              expected.Records[static_cast<size_t>(row)].Field(field).value)
                        << "round " << round << " row " << row << " field " << field << " kind "
                        << table.AggregateKinds[static_cast<size_t>(field)];
                }
            }
        }
    }
}

// Many groups (the group index grows several times while rows still join
// earlier groups) and keys of one or two columns, short and long texts.
TEST(Grouping, ManyGroupsAndKeysOfSeveralColumns) {
    std::mt19937 random(7);
    for (const char* groupBy : {"f1", "f1;f2", "f2;f1"}) {
        SCOPED_TRACE(groupBy);
        TqelRecordSet table;
        table.FieldNames = {"f0", "f1", "f2", "f3"};
        table.AggregateKinds = {tosqlSum, toNone, toNone, tosqlMAX};
        for (int row = 0; row < 600; ++row) {
            // 600 rows over 150 keys give about four rows per key, and the rows of different
            // groups interleave.
            const int key = static_cast<int>(random() % 150);
            TqelRecord record;
            std::string amount = std::to_string(random() % 100);
            amount.append(".").append(std::to_string(random() % 10));
            // Keys that are multiples of 3 get a long text; the others are "k" plus the number.
            std::string name = key % 3 == 0 ? "a long key text of group " : "k";
            name.append(std::to_string(key));
            record.AddField(amount);
            record.AddField(name);
            // Field f2 is one of "x", "y" and "z", so a two-column key can split each f1 group
            // into up to three.
            record.AddField(std::string(1, static_cast<char>('x' + random() % 3)));
            record.AddField(std::to_string(random() % 1000));
            table.Records.push_back(record);
        }
        TqelRecordSet expected = table;
        // The column list follows the order of the names in groupBy.
        ReferenceGroup(expected, std::string(groupBy) == "f1"      ? std::vector<int>{1}
                                 : std::string(groupBy) == "f1;f2" ? std::vector<int>{1, 2}
                                                                   : std::vector<int>{2, 1});
        GroupResult(table, groupBy);
        // This guards that the run really produced many groups, which is the premise of the test.
        ASSERT_GT(expected.RecordCount(), 100);
        ASSERT_EQ(table.RecordCount(), expected.RecordCount());
        for (int row = 0; row < table.RecordCount(); ++row) {
            const TqelRecord& got = table.Records[static_cast<size_t>(row)];
            const TqelRecord& want = expected.Records[static_cast<size_t>(row)];
            EXPECT_EQ(got.GroupRows, want.GroupRows) << row;
            for (int field = 0; field < 4; ++field)
                ASSERT_EQ(got.Field(field).value, want.Field(field).value) << row << " " << field;
        }
    }
}

// Two keys of one size whose hashes agree in their low 32 bits (so they
// start their search at the same slot of the group index) stay two groups,
// also when their rows alternate with rows of a third group; short keys and
// keys longer than a cell.
TEST(Grouping, KeysWhoseHashesAgreeStayTwoGroups) {
    for (const std::string prefix : {"k", "a group key longer than a cell "}) {
        // An empty first text means no such pair was found for this prefix.
        const auto [first, second] = TextsWithEqualLowHashBits(prefix);
        ASSERT_FALSE(first.empty()) << prefix;
        TqelRecordSet table;
        table.FieldNames = {"k", "q"};
        table.AggregateKinds = {toNone, tosqlSum};
        // The amounts are distinct powers of two: second gets 1+16=17, first 2+8=10 and "other"
        // 4+32=36. Any row credited to the wrong group therefore gives a different total.
        const std::vector<std::pair<std::string, std::string>> rows = {
            {second, "1"}, {first, "2"},   {"other", "4"},
            {first, "8"},  {second, "16"}, {"other", "32"}};
        for (const auto& [key, amount] : rows) {
            TqelRecord record;
            record.AddField(key);
            record.AddField(amount);
            table.Records.push_back(record);
        }
        GroupResult(table, "k");
        ASSERT_EQ(table.RecordCount(), 3) << prefix;
        // Groups come out in order of first appearance, so second, whose row comes first, leads.
        EXPECT_EQ(table.Records[0].Field(0).value, second);
        EXPECT_EQ(table.Records[0].Field(1).value, "17");
        EXPECT_EQ(table.Records[1].Field(0).value, first);
        EXPECT_EQ(table.Records[1].Field(1).value, "10");
        EXPECT_EQ(table.Records[2].Field(0).value, "other");
        EXPECT_EQ(table.Records[2].Field(1).value, "36");
    }
}

// Keys given one and the same hash: only their sizes and bytes tell their
// groups apart (keys of one size, of other sizes, and the empty key), and a
// key found again gets its own group's state back.
TEST(Grouping, GroupTableTellsKeysWithOneHashApartByTheirBytes) {
    // Each group's state holds one int, as the writes below use.
    TqelGroupTable groups(sizeof(int));
    const size_t hash = 42;
    const std::string keys[] = {"ab", "ba", "abc", "", "a"};
    for (size_t index = 0; index < std::size(keys); ++index) {
        bool added = false;
        // Find returns the state of the key's group and sets added when the group is new.
        void* state = groups.Find(keys[index], hash, added);
        EXPECT_TRUE(added) << keys[index];
        *static_cast<int*>(state) = static_cast<int>(index);
    }
    // index-- > 0 counts from the last key down to 0, so lookups run in the reverse of insertion
    // order.
    for (size_t index = std::size(keys); index-- > 0;) {
        bool added = true;
        const void* state = groups.Find(keys[index], hash, added);
        EXPECT_FALSE(added) << keys[index];
        EXPECT_EQ(*static_cast<const int*>(state), static_cast<int>(index)) << keys[index];
    }
    // States() holds one state per key, in insertion order.
    ASSERT_EQ(groups.States().size(), std::size(keys));
    for (size_t index = 0; index < std::size(keys); ++index)
        EXPECT_EQ(*static_cast<const int*>(groups.States()[index]), static_cast<int>(index));
}

}  // namespace

namespace {

// Tens of thousands of distinct keys (so many that the sort takes its
// widest digits) come out in byte order, ascending and descending, each row
// with its own cells: codes that differ in their last bytes, long keys that
// share their first 8 bytes (only the rest tells them apart), short keys,
// bytes above 127, and the empty key; the rows start shuffled.
TEST(Sorting, ManyDistinctKeysInByteOrder) {
    // std::sort orders std::string by bytes, since char_traits<char> compares as unsigned char.
    // The expected order therefore fits only if the engine's text comparison also compares bytes.
    ASSERT_TRUE(LocaleComparesBytes());
    std::vector<std::string> keys;
    // 41000 numbers, each turned into a key of one of five shapes chosen by number % 5.
    for (int number = 0; number < 41000; ++number) {
        std::string digits = std::to_string(number);
        switch (number % 5) {
            case 0:
                // The digits are zero-padded to six, for example 25 gives "P-000025", so
                // neighbouring codes differ only in their last bytes.
                keys.push_back("P-" + std::string(6 - std::min<size_t>(6, digits.size()), '0') +
                               digits);
                break;
            case 1:
                // These keys all share the 8-byte prefix "Widget-A", so only the digits after it
                // order them.
                keys.push_back("Widget-A" + digits);
                break;
            case 2:
                // The first 1 to 4 digits, then two bytes above 127, then all the digits. For
                // example, 12 gives "1", those bytes, and then "12".
                keys.push_back(digits.substr(0, 1 + number % 4) + "\xC3\x84" + digits);
                break;
            case 3:
                // A letter from 'a' + number % 26 followed by the digits, for example 3 gives
                // "d3".
                keys.push_back(std::string(1, static_cast<char>('a' + number % 26)) + digits);
                break;
            default:
                // Three bytes above 127, the digits, and a long suffix.
                keys.push_back("\xE2\x82\xAC" + digits + "-long-enough-to-leave-the-cell");
                break;
        }
    }
    // The empty key sorts before every other key.
    keys.push_back("");
    // Sorting and then dropping duplicates gives the expected order of distinct keys.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::string> shuffled = keys;
    // A fixed seed makes the starting order reproducible.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    for (const bool ascending : {true, false}) {
        TqelRecordSet table;
        table.FieldNames = {"k", "n"};
        table.AggregateKinds = {toNone, toNone};
        for (const std::string& key : shuffled) {
            TqelRecord record;
            record.AddField(key);
            // Field n carries the key's size, so a row whose cells got separated from its key
            // fails the check.
            record.AddField(std::to_string(key.size()));
            table.Records.push_back(record);
        }
        // "-k" sorts descending.
        SortResult(table, ascending ? "k" : "-k");
        ASSERT_EQ(table.Records.size(), keys.size());
        for (size_t row = 0; row < keys.size(); ++row) {
            // The descending run expects the keys in reverse.
            const std::string& expected = ascending ? keys[row] : keys[keys.size() - 1 - row];
            ASSERT_EQ(table.Records[row].Field(0).value, expected) << row;
            ASSERT_EQ(table.Records[row].Field(1).value, std::to_string(expected.size())) << row;
        }
    }
}

}  // namespace
