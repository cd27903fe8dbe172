// Grouping, HAVING and ordering of a SELECT's result table. All three work on
// the result's own columns (the aliases), never on source fields, and a name
// that is not a result column makes its step do nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "sql/internal/qelGroupTable.h"
#include "sql/internal/qelSQLFunctions.h"
#include "sql/internal/qelSQLStatements.h"
#include "sql/internal/qelStatementState.h"

namespace {

// Running state of one aggregate column of one group. Number, once read, is
// always the number the group's current text reads as, so each merge computes
// exactly what merging through the texts computes; the texts are written
// once, when the last row is merged, so the group rows are not visited per
// row. The first row's text is read as a number only when a merge needs it:
// many groups have one row, or the same text in every row.
struct TAggregateState {
    double Number = 0.0;    // COUNT, SUM, AVG, MAX, MIN: the current text's number; STDDEV: sum
    double Raw = 0.0;       // SUM, AVG: the last result before it became text
    double Sum2 = 0.0;      // STDDEV: sum of squares
    std::string_view Text;  // SUM, AVG: the first row's text; MAX, MIN: the current text
    bool NumberRead = false;
    bool Replaced = false;  // MAX, MIN: a later row's text replaced the first row's

    double CurrentNumber() {
        if (!NumberRead) {
            Number = StrictNumberOrZero(Text);
            NumberRead = true;
        }
        return Number;
    }
};

// One aggregate column of the result and how its groups merge.
struct TAggregateColumn {
    size_t Column = 0;
    TTokenOperator Kind = toNone;
    // MAX or MIN of the one group column: every row of a group holds the
    // group's key there, the same text, so merging never replaces it.
    bool KeyText = false;
};

// The number that the text form of value reads back as. A whole number below
// 1e15 is written as its digits, which read back as the same number (the
// sum with +0 turns -0, written "0", into the 0 that "0" reads as).
double ThroughText(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return value + 0.0;
    return StrictNumberOrZero(SQLNumberToText(value));
}

std::string_view CellText(const TqelRecord& row, size_t column) {
    return column < row.Fields.size() ? row.Fields[column].value.view() : std::string_view();
}

// The start of a group's state; its aggregates' states follow.
struct TGroupHead {
    size_t FirstRow = 0;
    int32_t Rows = 0;
};

// Starts a group at its first row. The texts a merge compares with are
// copied next to the group's state: the merges of later rows then read
// those copies instead of the first row.
void StartGroup(TAggregateState* states, const TqelRecord& row,
                const std::vector<TAggregateColumn>& columns, TqelGroupTable& copies) {
    for (size_t index = 0; index < columns.size(); ++index) {
        TAggregateState& state = states[index];
        const std::string_view text = CellText(row, columns[index].Column);
        switch (columns[index].Kind) {
            case tosqlCount:
                state.Number = 1;
                state.NumberRead = true;
                break;
            case tosqlStdDev:
                state.Number = StrictNumberOrZero(text);
                state.NumberRead = true;
                state.Sum2 = state.Number * state.Number;
                break;
            default:  // SUM, AVG, MAX, MIN: the text, read as a number when needed
                if (!columns[index].KeyText) state.Text = copies.Keep(text);
                state.NumberRead = false;
                break;
        }
    }
}

// Merges a row into a group that has rows rows so far.
void MergeIntoGroup(TAggregateState* states, const TqelRecord& row, int32_t rows,
                    const std::vector<TAggregateColumn>& columns) {
    for (size_t index = 0; index < columns.size(); ++index) {
        TAggregateState& state = states[index];
        if (columns[index].KeyText) continue;
        const std::string_view text = CellText(row, columns[index].Column);
        switch (columns[index].Kind) {
            case tosqlCount:
                state.Number += 1;  // whole numbers read back exactly
                break;
            case tosqlSum:
                state.Raw = state.CurrentNumber() + StrictNumberOrZero(text);
                state.Number = ThroughText(state.Raw);
                break;
            case tosqlAvg:
                state.Raw = (rows * state.CurrentNumber() + StrictNumberOrZero(text)) / (rows + 1);
                state.Number = ThroughText(state.Raw);
                break;
            case tosqlMAX:
            case tosqlMIN: {
                // The same text reads as the same number, which replaces
                // nothing (the comparison is strict).
                if (text == state.Text) break;
                const double number = StrictNumberOrZero(text);
                const double current = state.CurrentNumber();
                const bool replace =
                    columns[index].Kind == tosqlMAX ? current < number : current > number;
                if (replace) {
                    state.Number = number;
                    state.Text = text;
                    state.Replaced = true;
                }
                break;
            }
            case tosqlStdDev: {
                const double number = StrictNumberOrZero(text);
                state.Number += number;
                state.Sum2 += number * number;
                break;
            }
            default:
                break;
        }
    }
}

// Writes a group's aggregate texts into its first row.
void FinishGroup(TqelRecord& first, const TAggregateState* states, int32_t rows,
                 const std::vector<TAggregateColumn>& columns) {
    first.GroupRows = rows;
    for (size_t index = 0; index < columns.size(); ++index) {
        if (columns[index].Column >= first.Fields.size()) continue;
        const TAggregateState& state = states[index];
        TqelSQLRecordField& cell = first.Fields[columns[index].Column];
        switch (columns[index].Kind) {
            case tosqlCount:
                cell.value = SQLNumberToText(state.Number);
                break;
            case tosqlSum:
            case tosqlAvg:
                if (rows > 1) cell.value = SQLNumberToText(state.Raw);
                break;
            case tosqlMAX:
            case tosqlMIN:
                if (state.Replaced) cell.value = state.Text;
                break;
            case tosqlStdDev: {
                const double mean = state.Number / rows;
                const double variance = state.Sum2 / rows - mean * mean;
                cell.value = SQLNumberToText(rows > 1 && variance > 0 ? std::sqrt(variance) : 0.0);
                break;
            }
            default:
                break;
        }
    }
}

// The group key of a row: each group cell's length and text, so that no two
// different value lists give the same key.
std::string GroupKey(const TqelRecord& row, const std::vector<int>& columns) {
    std::string key;
    for (const int column : columns) {
        const std::string_view value = CellText(row, static_cast<size_t>(column));
        key += std::to_string(value.size());
        key.push_back(':');
        key += value;
    }
    return key;
}

struct TSortKey {
    int Column = -1;
    bool Ascending = true;
    bool Numeric = false;
};

bool RemoveFirst(std::string& text, char ch) {
    const size_t found = text.find(ch);
    if (found == std::string::npos) return false;
    text.erase(found, 1);
    return true;
}

// The quicksort of the result rows on a permutation: equal rows may change
// their order, and these exact steps fix how.
// The keys are read once into arrays per key, in row order (numbers, the
// texts' places and, when texts compare by bytes, their first 8 bytes), so
// most comparisons read two numbers that lie together instead of reaching
// into the rows' cells.
class TResultSorter {
  public:
    TResultSorter(const TqelRecordSet& table, std::vector<TSortKey> keys) : keys_(std::move(keys)) {
        const size_t rows = table.Records.size();
        texts_.resize(keys_.size());
        prefixes_.resize(keys_.size());
        numbers_.resize(keys_.size());
        for (size_t key = 0; key < keys_.size(); ++key) {
            if (keys_[key].Numeric) {
                numbers_[key].resize(rows);
                continue;
            }
            texts_[key].resize(rows);
            if (byBytes_) prefixes_[key].resize(rows);
        }
        // Row by row, all keys of a row together: on large results reading
        // a row's cells is a cache miss, and the key cells of one row mostly
        // share their cache lines, so one pass pays it once for all keys
        // (and a text's prefix).
        struct TFill {
            size_t Column;
            double* Numbers;
            std::string_view* Texts;
            uint64_t* Prefixes;
        };
        std::vector<TFill> fills;
        for (size_t key = 0; key < keys_.size(); ++key) {
            const bool numeric = keys_[key].Numeric;
            fills.push_back({static_cast<size_t>(keys_[key].Column),
                             numeric ? numbers_[key].data() : nullptr,
                             numeric ? nullptr : texts_[key].data(),
                             !numeric && byBytes_ ? prefixes_[key].data() : nullptr});
        }
        for (size_t row = 0; row < rows; ++row) {
            const TqelRecord& record = table.Records[row];
            for (const TFill& fill : fills) {
                const std::string_view text = CellText(record, fill.Column);
                if (fill.Numbers != nullptr) {
                    fill.Numbers[row] = StrictNumberOrZero(text);
                    continue;
                }
                fill.Texts[row] = text;
                if (fill.Prefixes != nullptr) fill.Prefixes[row] = BytePrefix(text);
            }
        }
        order_.resize(rows);
        for (size_t row = 0; row < rows; ++row) order_[row] = static_cast<int>(row);
        for (size_t key = 0; key < keys_.size(); ++key) {
            TKeyView view;
            view.Ascending = keys_[key].Ascending;
            view.Numbers = keys_[key].Numeric ? numbers_[key].data() : nullptr;
            view.Texts = texts_[key].data();
            view.Prefixes = !keys_[key].Numeric && byBytes_ ? prefixes_[key].data() : nullptr;
            views_.push_back(view);
        }
    }

    std::vector<int> Sort() {
        if (order_.size() > 1 && !SortDistinctKeys())
            QuickSort(0, static_cast<int>(order_.size()) - 1);
        return order_;
    }

  private:
    // One sort key's data, read straight by Compare.
    struct TKeyView {
        bool Ascending = true;
        const double* Numbers = nullptr;          // numeric keys
        const std::string_view* Texts = nullptr;  // text keys
        const uint64_t* Prefixes = nullptr;       // text keys compared by bytes
    };

    int Compare(int a, int b) const {
        // Most pairs differ in the first bytes of the first key.
        if (!views_.empty() && views_[0].Prefixes != nullptr) {
            const uint64_t* prefixes = views_[0].Prefixes;
            const uint64_t x = prefixes[static_cast<size_t>(a)];
            const uint64_t y = prefixes[static_cast<size_t>(b)];
            if (x != y) return (x < y) == views_[0].Ascending ? -1 : 1;
        }
        for (const TKeyView& key : views_) {
            const size_t left = static_cast<size_t>(key.Ascending ? a : b);
            const size_t right = static_cast<size_t>(key.Ascending ? b : a);
            int result = 0;
            if (key.Numbers != nullptr) {
                const double x = key.Numbers[left];
                const double y = key.Numbers[right];
                result = (x > y) - (x < y);
            } else {
                result = CompareTexts(key, left, right);
            }
            if (result != 0) return result;
        }
        return 0;
    }

    // The first 8 bytes of text as a big-endian number, 0 bytes after its
    // end: when two prefixes differ, they order as the texts do byte by byte
    // (a text that ends first has a 0 where the other has a byte, and is the
    // shorter one before that byte).
    static uint64_t BytePrefix(std::string_view text) {
        uint64_t prefix = 0;
        for (size_t index = 0; index < 8; ++index) {
            prefix <<= 8;
            if (index < text.size()) prefix |= static_cast<unsigned char>(text[index]);
        }
        return prefix;
    }

    static int CompareTexts(const TKeyView& key, size_t left, size_t right) {
        const std::string_view x = key.Texts[left];
        const std::string_view y = key.Texts[right];
        if (key.Prefixes != nullptr) {
            const uint64_t a = key.Prefixes[left];
            const uint64_t b = key.Prefixes[right];
            if (a != b) return a < b ? -1 : 1;
            // Equal prefixes of two texts of at most 8 bytes: the shorter
            // one is a beginning of the other.
            if (x.size() <= 8 && y.size() <= 8)
                return (x.size() > y.size()) - (x.size() < y.size());
        }
        return CompareLocaleStr(x, y);
    }

    int At(int position) const { return order_[static_cast<size_t>(position)]; }

    // Orders items by their number, equal numbers in their present order:
    // one counting pass per digit from the lowest, skipping a digit that all
    // numbers share. The counts of all digits are taken in one read of the
    // items first. Many items take 11-bit digits (six passes instead of
    // eight): each pass reads and writes every item, and many items do not
    // fit the cache; for fewer items the counts of 8-bit digits are less
    // to clear and sum.
    static void SortByNumber(std::vector<std::pair<uint64_t, int>>& items) {
        if (items.size() >= 32768)
            SortByDigits<11>(items);
        else
            SortByDigits<8>(items);
    }

    template <int kBits>
    static void SortByDigits(std::vector<std::pair<uint64_t, int>>& items) {
        constexpr int kDigits = (64 + kBits - 1) / kBits;
        constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
        std::vector<size_t> counts(kDigits << kBits, 0);
        for (const auto& item : items) {
            for (int digit = 0; digit < kDigits; ++digit)
                ++counts[(static_cast<size_t>(digit) << kBits) +
                         ((item.first >> (digit * kBits)) & kMask)];
        }
        std::vector<std::pair<uint64_t, int>> sorted(items.size());
        for (int digit = 0; digit < kDigits; ++digit) {
            size_t* places = &counts[static_cast<size_t>(digit) << kBits];
            const int shift = digit * kBits;
            if (places[(items.front().first >> shift) & kMask] == items.size()) continue;
            size_t start = 0;
            for (size_t value = 0; value <= kMask; ++value)
                start += std::exchange(places[value], start);
            for (const auto& item : items) sorted[places[(item.first >> shift) & kMask]++] = item;
            items.swap(sorted);
        }
    }

    // When no two rows have equal keys there is one sorted order, and the
    // quicksort gives it too: the rows are put in order by the first key's
    // 8-byte prefix (two numbers to compare instead of the keys), then each
    // run of equal prefixes by all keys. False, with the rows left in their
    // first order, when the first key has no prefixes or two rows turn out
    // equal (their order is then the quicksort's to decide).
    bool SortDistinctKeys() {
        if (views_.empty() || views_[0].Prefixes == nullptr) return false;
        const uint64_t* prefixes = views_[0].Prefixes;
        const uint64_t flip = views_[0].Ascending ? 0 : ~uint64_t{0};
        std::vector<std::pair<uint64_t, int>> byPrefix(order_.size());
        for (size_t row = 0; row < order_.size(); ++row)
            byPrefix[row] = {prefixes[row] ^ flip, static_cast<int>(row)};
        SortByNumber(byPrefix);
        for (size_t row = 0; row < order_.size(); ++row) order_[row] = byPrefix[row].second;
        // Rows of different prefixes never compare equal: equal rows can
        // only stand next to each other inside a run.
        const auto less = [this](int a, int b) { return Compare(a, b) < 0; };
        for (size_t start = 0; start < byPrefix.size();) {
            size_t end = start + 1;
            while (end < byPrefix.size() && byPrefix[end].first == byPrefix[start].first) ++end;
            if (end - start > 1 && !SortRunOfDistinctKeys(start, end, less)) {
                for (size_t index = 0; index < order_.size(); ++index)
                    order_[index] = static_cast<int>(index);
                return false;
            }
            start = end;
        }
        return true;
    }

    // Sorts order_[start, end) by all keys; false when two of its rows are equal.
    template <typename TLess>
    bool SortRunOfDistinctKeys(size_t start, size_t end, const TLess& less) {
        std::sort(order_.begin() + start, order_.begin() + end, less);
        for (size_t row = start + 1; row < end; ++row) {
            if (Compare(order_[row - 1], order_[row]) == 0) return false;
        }
        return true;
    }

    void QuickSort(int low, int high) {
        while (low < high) {
            int i = low;
            int j = high;
            int pivot = (low + high) / 2;
            do {
                while (Compare(At(i), At(pivot)) < 0) ++i;
                while (Compare(At(pivot), At(j)) < 0) --j;
                if (i <= j) {
                    std::swap(order_[static_cast<size_t>(i)], order_[static_cast<size_t>(j)]);
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The smaller part by recursion, the larger by the loop.
            if (j - low < high - i) {
                if (low < j) QuickSort(low, j);
                low = i;
            } else {
                if (i < high) QuickSort(i, high);
                high = j;
            }
        }
    }

    std::vector<TSortKey> keys_;
    std::vector<std::vector<std::string_view>> texts_;
    const bool byBytes_ = LocaleComparesBytes();
    std::vector<std::vector<uint64_t>> prefixes_;  // per text key, when byBytes_
    std::vector<TKeyView> views_;
    std::vector<std::vector<double>> numbers_;
    std::vector<int> order_;
};

}  // namespace

void GroupResult(TqelRecordSet& result, const std::string& groupBy) {
    const std::vector<TTokenOperator>& kinds = result.AggregateKinds;
    std::vector<TAggregateColumn> aggregates;
    for (size_t column = 0; column < kinds.size(); ++column) {
        if (kinds[column] != toNone) aggregates.push_back({column, kinds[column]});
    }
    if (aggregates.empty() || result.Records.empty()) return;
    std::vector<int> columns;
    if (!groupBy.empty()) {
        for (const std::string& name : SplitText(groupBy, ';')) {
            const int column = result.IndexOfField(name);
            if (column < 0) return;
            columns.push_back(column);
        }
    }
    for (TAggregateColumn& aggregate : aggregates) {
        aggregate.KeyText = (aggregate.Kind == tosqlMAX || aggregate.Kind == tosqlMIN) &&
                            columns.size() == 1 &&
                            aggregate.Column == static_cast<size_t>(columns[0]);
    }
    for (TqelRecord& row : result.Records) {
        row.Marked = false;
        row.GroupRows = 0;
    }
    // A key is a row's cell (one column) or made per row (several columns).
    // Each group holds its row count, its first row and its aggregates'
    // states, followed by the copies of the texts its merges compare with
    // (StartGroup). Without GROUP BY every row belongs to one group.
    const size_t width = aggregates.size();
    TqelGroupTable groups(sizeof(TGroupHead) + width * sizeof(TAggregateState));
    // On a large result the slot and the group of a row are random places:
    // the keys are made kAhead rows ahead of their row, their slots asked
    // for then, and their groups kAhead / 2 rows ahead (the slot has
    // arrived by then), so a row mostly finds both in the cache.
    constexpr size_t kAhead = 16;
    std::array<std::string_view, kAhead> keys;
    std::array<size_t, kAhead> hashes{};
    std::array<std::string, kAhead> made;  // keys of several columns
    const size_t rows = result.Records.size();
    const auto prepare = [&](size_t row) {
        const size_t at = row % kAhead;
        const TqelRecord& record = result.Records[row];
        if (columns.size() == 1) {
            keys[at] = CellText(record, static_cast<size_t>(columns[0]));
        } else if (columns.size() > 1) {
            made[at] = GroupKey(record, columns);
            keys[at] = made[at];
        }
        hashes[at] = TqelGroupTable::HashOf(keys[at]);
        groups.PrefetchSlot(hashes[at]);
    };
    for (size_t row = 0; row < std::min(rows, kAhead); ++row) prepare(row);
    for (size_t row = 0; row < rows; ++row) {
        TqelRecord& record = result.Records[row];
        bool added = false;
        auto* head =
            static_cast<TGroupHead*>(groups.Find(keys[row % kAhead], hashes[row % kAhead], added));
        auto* states = reinterpret_cast<TAggregateState*>(head + 1);
        if (added) {
            new (head) TGroupHead{row, 1};
            for (size_t index = 0; index < width; ++index) new (states + index) TAggregateState();
            StartGroup(states, record, aggregates, groups);
        } else {
            MergeIntoGroup(states, record, head->Rows, aggregates);
            ++head->Rows;
            record.Marked = true;
        }
        if (row + kAhead < rows) prepare(row + kAhead);
        if (row + kAhead / 2 < rows) groups.PrefetchGroup(hashes[(row + kAhead / 2) % kAhead]);
    }
    for (void* group : groups.States()) {
        const auto* head = static_cast<const TGroupHead*>(group);
        FinishGroup(result.Records[head->FirstRow],
                    reinterpret_cast<const TAggregateState*>(head + 1), head->Rows, aggregates);
    }
    result.DeleteMarkedRecords();
}

void HavingResult(TqelSQLQuery& query, TqelRecordSet& result, int first, int last) {
    if (result.Records.empty()) return;
    TqelSQL& engine = query.Engine;
    engine.Statement().SetCurrentTable(&result);
    engine.Statement().SetOutputPhase(true);
    query.Condition.SetTokens(query.Tokens, first, last);
    for (TqelRecord& row : result.Records) row.Marked = false;
    for (int row = 0; row < result.RecordCount(); ++row) {
        result.Cursor = row;
        if (!query.Condition.EvaluateCondition())
            result.Records[static_cast<size_t>(row)].Marked = true;
    }
    result.DeleteMarkedRecords();
}

void SortResult(TqelRecordSet& result, const std::string& orderBy) {
    if (orderBy.empty() || result.Records.size() < 2) return;
    std::vector<TSortKey> keys;
    for (std::string name : SplitText(orderBy, ';')) {
        TSortKey key;
        key.Numeric = RemoveFirst(name, '#');
        key.Ascending = !RemoveFirst(name, '-');
        RemoveFirst(name, '+');
        key.Column = result.IndexOfField(name);
        if (key.Column < 0) return;
        keys.push_back(key);
    }
    const std::vector<int> order = TResultSorter(result, std::move(keys)).Sort();
    // The records are gathered in the new order, reading the old array at
    // random: the record eight places ahead is asked for early.
    constexpr size_t kAhead = 8;
    std::vector<TqelRecord> sorted;
    sorted.reserve(order.size());
    for (size_t index = 0; index < order.size(); ++index) {
        if (index + kAhead < order.size())
            __builtin_prefetch(&result.Records[static_cast<size_t>(order[index + kAhead])]);
        sorted.push_back(std::move(result.Records[static_cast<size_t>(order[index])]));
    }
    result.Records = std::move(sorted);
}
