// Grouping, HAVING and ordering of a SELECT's result table. All three work on
// the result's own columns (the aliases), never on source fields, and a name
// that is not a result column makes its step do nothing.

#include <cmath>
#include <unordered_map>

#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "sql/internal/qelSQLStatements.h"

namespace {

// Numbers of grouping and ordering: the strict conversion, 0 when the text is
// not a number.
double NumberOrZero(const std::string& text) {
    const std::optional<double> number = StrToFloatStrict(text);
    return number && std::isfinite(*number) ? *number : 0.0;
}

void InitialiseGroup(TqelRecord& row, const std::vector<TTokenOperator>& kinds) {
    row.GroupRows = 1;
    for (size_t column = 0; column < kinds.size() && column < row.Fields.size(); ++column) {
        TqelSQLRecordField& cell = row.Fields[column];
        if (kinds[column] == tosqlCount) {
            cell.value.assign(1, '1');
        } else if (kinds[column] == tosqlStdDev) {
            cell.sum = NumberOrZero(cell.value);
            cell.sum2 = cell.sum * cell.sum;
            cell.value.assign(1, '0');
        }
    }
}

void MergeIntoGroup(TqelRecord& group, const TqelRecord& row,
                    const std::vector<TTokenOperator>& kinds) {
    const double rows = group.GroupRows;
    for (size_t column = 0;
         column < kinds.size() && column < group.Fields.size() && column < row.Fields.size();
         ++column) {
        TqelSQLRecordField& cell = group.Fields[column];
        const std::string& text = row.Fields[column].value;
        switch (kinds[column]) {
            case tosqlCount:
                cell.value = SQLNumberToText(NumberOrZero(cell.value) + 1);
                break;
            case tosqlSum:
                cell.value = SQLNumberToText(NumberOrZero(cell.value) + NumberOrZero(text));
                break;
            case tosqlMAX:
                if (NumberOrZero(cell.value) < NumberOrZero(text)) cell.value = text;
                break;
            case tosqlMIN:
                if (NumberOrZero(cell.value) > NumberOrZero(text)) cell.value = text;
                break;
            case tosqlAvg:
                cell.value = SQLNumberToText(
                    (rows * NumberOrZero(cell.value) + NumberOrZero(text)) / (rows + 1));
                break;
            case tosqlStdDev: {
                const double number = NumberOrZero(text);
                cell.sum += number;
                cell.sum2 += number * number;
                const double mean = cell.sum / (rows + 1);
                const double variance = cell.sum2 / (rows + 1) - mean * mean;
                cell.value = SQLNumberToText(variance > 0 ? std::sqrt(variance) : 0.0);
                break;
            }
            default:
                break;
        }
    }
    ++group.GroupRows;
}

// The group key of a row: each group cell's length and text, so that no two
// different value lists give the same key.
std::string GroupKey(const TqelRecord& row, const std::vector<int>& columns) {
    std::string key;
    for (const int column : columns) {
        const std::string& value = column < row.FieldCount()
                                       ? row.Fields[static_cast<size_t>(column)].value
                                       : std::string();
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
class TResultSorter {
  public:
    TResultSorter(const TqelRecordSet& table, std::vector<TSortKey> keys) : keys_(std::move(keys)) {
        const size_t rows = table.Records.size();
        texts_.resize(keys_.size());
        numbers_.resize(keys_.size());
        for (size_t key = 0; key < keys_.size(); ++key) {
            const size_t column = static_cast<size_t>(keys_[key].Column);
            if (keys_[key].Numeric)
                numbers_[key].resize(rows);
            else
                texts_[key].resize(rows);
            for (size_t row = 0; row < rows; ++row) {
                const TqelRecord& record = table.Records[row];
                const std::string& text =
                    column < record.Fields.size() ? record.Fields[column].value : empty_;
                if (keys_[key].Numeric)
                    numbers_[key][row] = NumberOrZero(text);
                else
                    texts_[key][row] = &text;
            }
        }
        order_.resize(rows);
        for (size_t row = 0; row < rows; ++row) order_[row] = static_cast<int>(row);
    }

    std::vector<int> Sort() {
        if (order_.size() > 1) QuickSort(0, static_cast<int>(order_.size()) - 1);
        return order_;
    }

  private:
    int Compare(int a, int b) const {
        for (size_t key = 0; key < keys_.size(); ++key) {
            int left = a, right = b;
            if (!keys_[key].Ascending) std::swap(left, right);
            int result = 0;
            if (keys_[key].Numeric) {
                const double x = numbers_[key][static_cast<size_t>(left)];
                const double y = numbers_[key][static_cast<size_t>(right)];
                result = (x > y) - (x < y);
            } else {
                result = CompareLocaleStr(*texts_[key][static_cast<size_t>(left)],
                                          *texts_[key][static_cast<size_t>(right)]);
            }
            if (result != 0) return result;
        }
        return 0;
    }

    int At(int position) const { return order_[static_cast<size_t>(position)]; }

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
    std::vector<std::vector<const std::string*>> texts_;
    std::vector<std::vector<double>> numbers_;
    std::vector<int> order_;
    const std::string empty_;
};

}  // namespace

void GroupResult(TqelRecordSet& result, const std::string& groupBy) {
    bool aggregates = false;
    for (const TTokenOperator kind : result.AggregateKinds)
        aggregates = aggregates || kind != toNone;
    if (!aggregates || result.Records.empty()) return;
    std::vector<int> columns;
    if (!groupBy.empty()) {
        for (const std::string& name : SplitText(groupBy, ';')) {
            const int column = result.IndexOfField(name);
            if (column < 0) return;
            columns.push_back(column);
        }
    }
    for (TqelRecord& row : result.Records) {
        row.Marked = false;
        row.GroupRows = 0;
    }
    const std::vector<TTokenOperator>& kinds = result.AggregateKinds;
    if (columns.empty()) {
        TqelRecord& group = result.Records.front();
        InitialiseGroup(group, kinds);
        for (size_t row = 1; row < result.Records.size(); ++row) {
            MergeIntoGroup(group, result.Records[row], kinds);
            result.Records[row].Marked = true;
        }
    } else {
        // Keys view the cells of one plain group column (merging never changes
        // those, and rows do not move until the merged ones are deleted at the
        // end); other keys are texts kept in keys, which never reallocates.
        std::unordered_map<std::string_view, size_t> groups;
        groups.reserve(result.Records.size());
        const bool viewCells =
            columns.size() == 1 && kinds[static_cast<size_t>(columns[0])] == toNone;
        std::vector<std::string> keys;
        if (!viewCells) keys.reserve(result.Records.size());
        static const std::string kNoCell;
        for (size_t row = 0; row < result.Records.size(); ++row) {
            TqelRecord& record = result.Records[row];
            std::string_view key;
            if (viewCells) {
                key = columns[0] < record.FieldCount()
                          ? std::string_view(record.Fields[static_cast<size_t>(columns[0])].value)
                          : std::string_view(kNoCell);
            } else {
                keys.push_back(GroupKey(record, columns));
                key = keys.back();
            }
            const auto [entry, added] = groups.emplace(key, row);
            if (added) {
                InitialiseGroup(record, kinds);
            } else {
                MergeIntoGroup(result.Records[entry->second], record, kinds);
                record.Marked = true;
            }
        }
    }
    result.DeleteMarkedRecords();
}

void HavingResult(TqelSQLQuery& query, TqelRecordSet& result, int first, int last) {
    if (result.Records.empty()) return;
    TqelSQL& engine = query.Engine;
    engine.SetCurrentTable(&result);
    engine.SetOutputPhase(true);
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
    std::vector<TqelRecord> sorted;
    sorted.reserve(order.size());
    for (const int row : order)
        sorted.push_back(std::move(result.Records[static_cast<size_t>(row)]));
    result.Records = std::move(sorted);
}
