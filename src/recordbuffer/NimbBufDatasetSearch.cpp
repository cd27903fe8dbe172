// TNimbCustomBufDataset: the filter, Locate and Lookup.

#include <algorithm>
#include <utility>

#include "platform/Error.h"
#include "platform/ScopeExit.h"
#include "recordbuffer/FilterParser.h"
#include "recordbuffer/NimbBufDataset.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/Gallop.h"
#include "recordbuffer/internal/RecordStore.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::CompareCells;
using recordbuffer_internal::PartitionPointFrom;
using recordbuffer_internal::SplitFieldNameViews;
using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TBufRecord;
using recordbuffer_internal::TKeyField;

// ---- filter --------------------------------------------------------------

// The fields a filter may name, as the parser takes them. A filtered walk
// that sets one filter per key parses many texts over the same fields, so
// the list is kept while the fields stay as they are (compared here, which
// costs far less than copying every name).
std::shared_ptr<const std::vector<TFilterField>> TNimbCustomBufDataset::FilterFields() const {
    size_t bound = 0;
    bool same = filterFields_ != nullptr;
    for (int index = 0; index < FieldCount(); ++index) {
        const TField& field = Fields(index);
        if (!field.IsBound()) continue;
        if (same) {
            same = bound < filterFields_->size();
            if (same) {
                const TFilterField& known = (*filterFields_)[bound];
                same = known.DataType == field.DataType() && known.Size == field.Size() &&
                       known.CellIndex == field.FieldDefIndex() && known.Name == field.FieldName();
            }
        }
        ++bound;
    }
    if (same && bound == filterFields_->size()) return filterFields_;
    auto fields = std::make_shared<std::vector<TFilterField>>();
    for (int index = 0; index < FieldCount(); ++index) {
        const TField& field = Fields(index);
        if (!field.IsBound()) continue;
        fields->push_back(
            TFilterField{field.FieldName(), field.DataType(), field.Size(), field.FieldDefIndex()});
    }
    filterFields_ = std::move(fields);
    return filterFields_;
}

void TNimbCustomBufDataset::ParseFilterText(const std::string& text,
                                            std::unique_ptr<TNimbBufDatasetParser>& parser) {
    auto fresh = std::make_unique<TNimbBufDatasetParser>(
        FilterFields(), (FilterOptions() & foNoPartialCompare) == 0,
        (FilterOptions() & foCaseInsensitive) != 0);
    fresh->ParseExpression(text);
    parser = std::move(fresh);
}

bool TNimbCustomBufDataset::Accepts(TBufRecord* record) const {
    if (!Filtered()) return true;
    // The record test runs in filter state, with the tested record as the
    // record every field reads.
    auto* self = const_cast<TNimbCustomBufDataset*>(this);
    TBufRecord* const savedRecord = filterRecord_;
    const TDataSetState savedState = State();
    TScopeExit restore([&] {
        self->filterRecord_ = savedRecord;
        self->SetState(savedState);
    });
    self->filterRecord_ = record;
    self->SetState(TDataSetState::Filter);
    bool accept = true;
    if (OnFilterRecord) OnFilterRecord(*self, accept);
    if (accept && filterParser_ != nullptr && filterParser_->HasExpression()) {
        accept = filterParser_->Evaluate(store_->Cells(record));
    }
    if (accept) accept = self->AcceptRecordStep();
    restore.Run();
    return accept;
}

void TNimbCustomBufDataset::SetFilter(const std::string& text) {
    if (text == filterText_) return;
    if (!Active()) {
        filterText_ = text;
        return;
    }
    std::unique_ptr<TNimbBufDatasetParser> parser;
    if (!text.empty()) ParseFilterText(text, parser);
    filterParser_ = std::move(parser);
    filterText_ = text;
    if (Filtered()) ReReadVisible();
}

void TNimbCustomBufDataset::SetFiltered(bool value) {
    if (value == filtered_) return;
    filtered_ = value;
    rowsValid_ = false;  // the rows were read under the other setting
    if (Active()) ReReadVisible();
}

// ---- searching -----------------------------------------------------------

TBufRecord* TNimbCustomBufDataset::FindFirstMatch(const std::vector<int>& defIndexes,
                                                  const std::vector<TVariant>& keys,
                                                  TLocateOptions options) const {
    const bool caseInsensitive = (options & loCaseInsensitive) != 0;
    const bool partial = (options & loPartialKey) != 0;
    std::vector<TFieldType> types;
    for (int cell : defIndexes) types.push_back(FieldDefs()[cell].DataType);
    const auto matches = [&](TBufRecord* record) {
        const TVariant* cells = store_->Cells(record);
        for (size_t key = 0; key < defIndexes.size(); ++key) {
            size_t partialChars = 0;
            if (partial && IsTextFieldType(types[key]) && keys[key].IsText()) {
                partialChars = recordbuffer_internal::Utf8Length(keys[key].Text());
                if (partialChars == 0) continue;  // an empty partial key matches any text
            }
            if (CompareCells(cells[defIndexes[key]], keys[key], types[key], caseInsensitive,
                             partialChars) != 0) {
                return false;
            }
        }
        return true;
    };

    ResolveDeferred();
    const TBufIndex& index = CurrentIndex();
    // A binary search is possible when the index's leading key fields are
    // exactly the searched fields and index equality includes the searched
    // equality (a case-insensitive search needs case-insensitive key fields).
    bool ordered = index.Sorted() && !partial && index.Plan.size() >= defIndexes.size();
    std::vector<const TVariant*> keyInPlan;
    for (size_t position = 0; ordered && position < defIndexes.size(); ++position) {
        const TKeyField& planField = index.Plan[position];
        const auto at = std::find(defIndexes.begin(), defIndexes.end(), planField.Cell);
        if (at == defIndexes.end()) {
            ordered = false;
            break;
        }
        if (caseInsensitive && IsTextFieldType(planField.Type) && !planField.CaseInsensitive) {
            ordered = false;
        }
        keyInPlan.push_back(&keys[at - defIndexes.begin()]);
    }
    // An exact, case-sensitive search on text keys matches exactly the
    // records whose stored texts are byte-equal to the keys (the locale
    // comparison ranks only byte-equal texts equal), so the value-to-records
    // map answers it without a walk over every record; its entries are in
    // the current order, so the first accepted one is the scan's answer.
    bool exactText = !ordered && !caseInsensitive && !partial;
    for (size_t key = 0; exactText && key < defIndexes.size(); ++key) {
        exactText = IsTextFieldType(types[key]) && keys[key].IsText();
    }
    if (exactText) {
        for (TBufRecord* record : KeyBucket(defIndexes, keys)) {
            if (Accepts(record)) return record;
        }
        return nullptr;
    }
    if (!ordered) {
        for (TBufRecord* record = index.Head(); record != nullptr; record = index.Next(record)) {
            if (matches(record) && Accepts(record)) return record;
        }
        return nullptr;
    }
    const auto compareToKey = [&](TBufRecord* record) {
        const TVariant* cells = store_->Cells(record);
        for (size_t position = 0; position < keyInPlan.size(); ++position) {
            const TKeyField& planField = index.Plan[position];
            int result = CompareCells(cells[planField.Cell], *keyInPlan[position], planField.Type,
                                      planField.CaseInsensitive);
            if (result != 0) return planField.Descending ? -result : result;
        }
        return 0;
    };
    EnsureOrder();
    // Look-ups often come in key order (a walk over another table sorted the
    // same way), so the search starts where the previous one ended.
    size_t at = PartitionPointFrom(searchHint_, order_.size(), [&](size_t position) {
        return compareToKey(order_[position]) < 0;
    });
    searchHint_ = at;
    for (; at < order_.size() && compareToKey(order_[at]) == 0; ++at) {
        if (matches(order_[at]) && Accepts(order_[at])) return order_[at];
    }
    return nullptr;
}

TBufRecord* TNimbCustomBufDataset::LocateRecord(std::string_view keyFields,
                                                const std::vector<TVariant>& keyValues,
                                                TLocateOptions options) const {
    const std::vector<std::string_view> names = SplitFieldNameViews(keyFields);
    std::vector<TVariant> values = keyValues;
    if (values.size() == 1 && values[0].Kind() == TVariant::TKind::Array)
        values = values[0].Items();
    std::vector<int> cells;
    std::vector<TVariant> keys;
    for (size_t position = 0; position < names.size(); ++position) {
        const TField& field = FieldByName(names[position]);
        if (!field.IsBound()) {
            throw EMervaneError("Missing (compatible) underlying dataset, can not open");
        }
        cells.push_back(field.FieldDefIndex());
        const TVariant value = position < values.size() ? values[position] : TVariant();
        if (IsTextFieldType(field.DataType()) || value.IsNull()) {
            keys.push_back(value.IsNull() ? TVariant() : TVariant(value.ToString()));
            continue;
        }
        try {
            keys.push_back(field.ConvertForStore(value));
        } catch (const EMervaneError&) {
            return nullptr;  // a value the field cannot hold matches no record
        }
    }
    if (names.empty() || recordCount_ == 0) return nullptr;
    return FindFirstMatch(cells, keys, options);
}

bool TNimbCustomBufDataset::Locate(std::string_view keyFields,
                                   const std::vector<TVariant>& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    TBufRecord* found = LocateRecord(keyFields, keyValues, options);
    if (found == nullptr) return false;
    MoveTo(found);
    return true;
}

namespace {

// One value for one result field, an array of them for several.
template <typename TRead>
TVariant ResultValue(const std::vector<const TField*>& results, TRead read) {
    if (results.size() == 1) return read(*results[0]);
    std::vector<TVariant> items;
    for (const TField* field : results) items.push_back(read(*field));
    return TVariant::Array(std::move(items));
}

}  // namespace

// Lookup moves to the found record, reads it and moves back. When a move
// leaves no trace (MoveLeavesNoTrace: no handler or control sees it, and
// the details it refreshes are refreshed again by the move back), going
// there and back ends exactly as one move to the current record does: the
// record is read where it lies, and the cursor moves once, onto itself,
// which runs the scroll steps of the move back (the details end on their
// first record for the current one).
TVariant TNimbCustomBufDataset::Lookup(std::string_view keyFields,
                                       const std::vector<TVariant>& keyValues,
                                       std::string_view resultFields) {
    CheckActive();
    CheckBrowseMode();
    std::vector<const TField*> results;
    for (const std::string_view name : SplitFieldNameViews(resultFields))
        results.push_back(&FieldByName(name));
    const TBookmark remembered = GetBookmark();
    TBufRecord* const here = current_;
    TBufRecord* const found = LocateRecord(keyFields, keyValues, 0);
    if (found == nullptr) return TVariant();
    if (here == nullptr || !MoveLeavesNoTrace()) {
        MoveTo(found);
        TVariant value = ResultValue(results, [](const TField& field) { return field.Value(); });
        if (BookmarkValid(remembered)) GotoBookmark(remembered);
        return value;
    }
    // What the fields read on the found record in browse state.
    const TVariant* cells = store_->Cells(found);
    TVariant value = ResultValue(results, [cells](const TField& field) {
        return field.FieldDefIndex() < 0 ? TVariant() : cells[field.FieldDefIndex()];
    });
    try {
        MoveTo(here);
    } catch (...) {
        // Only a fault in the details' set-up (a joined field that does not
        // exist) raises here; it raised in the move to the found record
        // too, which left the cursor there.
        current_ = found;
        throw;
    }
    return value;
}
