// Narrowed filtered walks (key range or value map) must show exactly what
// testing every record shows.

#include <optional>
#include <random>

#include "QueryDataSetFixture.h"
#include "querydataset/internal/FilterEquality.h"

using querydataset_internal::RequiredEqualities;

// Each case passes a filter text and the partial flag to RequiredEqualities and compares the
// returned Field=Text pairs in order. Only single equalities of quoted text joined by AND come
// back. OR, parentheses, a NOT-prefixed term, <>, concatenation, an empty text, an unterminated
// quote and the field name UPPER yield nothing. Doubled quotes are undone, an AND inside quotes
// stays text, and a text with * is kept only when partial is false.
TEST(FilterEquality, RequiredTerms) {
    struct Case {
        const char* filter;
        bool partial;
        // Pairs are listed in the order the terms appear in the filter, since the whole vector is
        // compared.
        std::vector<std::string> expected;  // "Field=Text"
    };
    const std::vector<Case> cases = {
        {"Component='X'", true, {"Component=X"}},
        {"Component = 'O''Neil'", true, {"Component=O'Neil"}},
        {"Component = \"a\"\"b\"", true, {"Component=a\"b"}},
        {"Component='X' AND Qty > 1", true, {"Component=X"}},
        {"Product='P' and Component='C'", true, {"Product=P", "Component=C"}},
        {"NOT Component='X' AND Product='P'", true, {"Product=P"}},
        {"Component='X' OR Product='P'", true, {}},
        {"(Component='X')", true, {}},
        {"Component='AB*'", true, {}},
        {"Component='AB*'", false, {"Component=AB*"}},
        {"Component=''", true, {}},
        {"Component='X' + 'Y'", true, {}},
        {"UPPER = 'X'", true, {}},
        {"Component <> 'X'", true, {}},
        {"Component = 'unterminated", true, {}},
        {"Component = 'a AND b'", true, {"Component=a AND b"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.filter);
        std::vector<std::string> found;
        // Joining each result as Field=Text lets one EXPECT_EQ check names, texts and order
        // together.
        for (const auto& equality : RequiredEqualities(test.filter, test.partial)) {
            found.push_back(equality.Field + "=" + equality.Text);
        }
        EXPECT_EQ(found, test.expected);
    }
}

namespace {

// Component rows of orders: Id AutoInc, OrderId Integer, Product, Component,
// Quantity; sorted by order first, as the stock allocation walks them.
void DefineRows(TNimbQueryDataSet& rows, TNimbConnection& connection) {
    rows.SetName("Rows");
    rows.SetNimbConnection(&connection);
    rows.FieldDefs().Add("RowsId", TFieldType::AutoInc);
    rows.FieldDefs().Add("OrderId", TFieldType::Integer);
    rows.FieldDefs().Add("Product", TFieldType::String, 10);
    rows.FieldDefs().Add("Component", TFieldType::String, 10);
    rows.FieldDefs().Add("Quantity", TFieldType::Float);
    ASSERT_TRUE(rows.OpenEmpty());
    // The index is set after opening, so walks run by OrderId and then by the auto-increment id,
    // giving both datasets the same order.
    rows.SetIndexFieldNames("OrderId;RowsId");
}

std::string Code(const char* prefix, int number) {
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

std::string Equals(const char* field, const std::string& value) {
    std::string text = field;
    text += "='";
    text += value;
    text += "'";
    return text;
}

}  // namespace

TEST_F(QueryDataSetTest, NarrowedWalksMatchPlainWalks) {
    TNimbQueryDataSet fast;
    TNimbQueryDataSet plain;
    DefineRows(fast, connection);
    DefineRows(plain, connection);
    // fast has no handler and so may take a narrowed walk; comparing it with plain is the point of
    // the test.
    plain.OnFilterRecord = [](TDataSet&, bool&) {};  // every record is tested

    // The fixed seed draws the same rows, filters and changes on every run, so a failure repeats.
    std::mt19937 random(7);
    // Returns 0 to count-1 by modulo, e.g. pick(5) yields P0 to P4 through Code.
    const auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    for (int row = 0; row < 300; ++row) {
        const int order = pick(20);
        const std::string product = Code("P", pick(5));
        const std::string component = Code("C", pick(12));
        // Both datasets receive identical rows in identical order, so their RowsId values match
        // one for one.
        for (TNimbQueryDataSet* dataSet : {&fast, &plain}) {
            dataSet->Append();
            dataSet->FieldByName("OrderId").SetAsInteger(order);
            dataSet->FieldByName("Product").SetAsString(product);
            dataSet->FieldByName("Component").SetAsString(component);
            dataSet->FieldByName("Quantity").SetAsFloat(row);
            dataSet->Post();
        }
    }
    const std::vector<std::string> fields = {"RowsId", "OrderId", "Component", "Quantity"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const std::string component = Code("C", pick(13));  // C12 matches nothing
        std::string filter = Equals("Component", component);
        // Two rounds in three put a Product equality before the Component one, so single terms and
        // AND-joined terms are both tried.
        if (round % 3 != 0) filter = Equals("Product", Code("P", pick(5))) + " AND " + filter;
        for (TNimbQueryDataSet* dataSet : {&fast, &plain}) {
            dataSet->SetFilter(filter);
            dataSet->SetFiltered(true);
        }
        ASSERT_EQ(Walk(fast, fields), Walk(plain, fields));
        EXPECT_EQ(fast.VisibleRecordCount(), plain.VisibleRecordCount());
        // The allocation loop: edit every visible row as it is walked.
        for (TNimbQueryDataSet* dataSet : {&fast, &plain}) {
            // Quantity is not in the filter, so these edits change no record's visibility, but
            // each post happens in the middle of a filtered walk.
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                dataSet->Edit();
                dataSet->FieldByName("Quantity")
                    .SetAsFloat(dataSet->FieldByName("Quantity").AsFloat() + 1);
                dataSet->Post();
            }
        }
        // Now and then a change that moves records or changes the key.
        const int change = pick(4);
        const int target = 1 + pick(std::max(1, fast.RecordCount()));
        for (TNimbQueryDataSet* dataSet : {&fast, &plain}) {
            // Filtering is off while the change is made, so the chosen record may be one the
            // filter hides.
            dataSet->SetFiltered(false);
            dataSet->SetRecNo(std::min(target, dataSet->RecordCount()));
            // Change 0 gives the record this round's component so it can become visible; 1 moves
            // it to another order and so changes its sort key; 2 deletes, but only while more than
            // 50 records remain; 3 changes nothing.
            if (change == 0) {
                dataSet->Edit();
                dataSet->FieldByName("Component").SetAsString(component);
                dataSet->Post();
            } else if (change == 1) {
                dataSet->Edit();
                dataSet->FieldByName("OrderId").SetAsInteger(round % 20);
                dataSet->Post();
            } else if (change == 2 && dataSet->RecordCount() > 50) {
                dataSet->Delete();
            }
            dataSet->SetFiltered(true);
        }
        ASSERT_EQ(Walk(fast, fields), Walk(plain, fields));
        fast.Last();
        plain.Last();
        // Last must land on the same visible record in both, checking the end of the narrowed walk
        // as well as its contents.
        EXPECT_EQ(fast.FieldByName("RowsId").AsString(), plain.FieldByName("RowsId").AsString());
    }
}

// A detail joined on an integer field, in the order of appending (so its
// records are found through the map of values): the first keys asked for
// after a change are answered by a walk, later ones by the whole map; both
// must show the same lines, and a changed key must be seen at once.
TEST_F(QueryDataSetTest, DetailOnAnIntegerKeyShowsItsLinesForEveryMaster) {
    TNimbQueryDataSet orders;
    TNimbQueryDataSet lines;
    DefineRows(orders, connection);
    DefineRows(lines, connection);
    // An empty index leaves lines in append order, so the detail is not sorted by its link field.
    lines.SetIndexFieldNames("");
    // A missing order leaves OrderId null, as for line c, which no master shows.
    const auto append = [](TNimbQueryDataSet& dataSet, std::optional<int> order,
                           const char* component) {
        dataSet.Append();
        if (order) dataSet.FieldByName("OrderId").SetAsInteger(*order);
        dataSet.FieldByName("Component").SetAsString(component);
        dataSet.Post();
    };
    // Orders get ids 1 to 4 with an empty component; order 4 has no lines at first.
    for (const int order : {1, 2, 3, 4}) append(orders, order, "");
    append(lines, 2, "a");
    append(lines, 1, "b");
    append(lines, std::nullopt, "c");
    append(lines, 2, "d");
    append(lines, 3, "e");
    append(lines, 1, "f");
    append(lines, 2, "g");
    TDataSource source(&orders);
    lines.SetMasterFields({"OrderId"});
    lines.SetMasterSource(&source);
    lines.SetMasterDetailFiltration(true);

    // For order 2 the walk meets a, d and g in append order, giving "adg".
    const auto linesOf = [&](int order) {
        orders.SetRecNo(order);  // orders sorted by OrderId: record n holds order n
        std::string shown;
        for (const std::string& row : Walk(lines, {"Component"})) shown += row;
        return shown;
    };
    EXPECT_EQ(linesOf(2), "adg");
    EXPECT_EQ(linesOf(1), "bf");
    EXPECT_EQ(linesOf(3), "e");
    EXPECT_EQ(linesOf(4), "");
    // Asking again for a key already answered must give the same lines as the first time.
    EXPECT_EQ(linesOf(2), "adg");

    // With order 3 current, e is the detail's only record, so First and the edit move e from order
    // 3 to order 4.
    orders.SetRecNo(3);
    lines.First();
    lines.Edit();
    lines.FieldByName("OrderId").SetAsInteger(4);
    lines.Post();
    // Straight after the post, 4 must show e and 3 nothing, while orders 1 and 2 keep their lines.
    EXPECT_EQ(linesOf(4), "e");
    EXPECT_EQ(linesOf(3), "");
    EXPECT_EQ(linesOf(1), "bf");
    EXPECT_EQ(linesOf(2), "adg");
}
