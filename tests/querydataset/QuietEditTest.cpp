// Writing fields of many records without Edit and Post: the quiet store
// leaves what Edit, the setters and Post leave, and is refused wherever an
// edit could be seen (events, listeners, indexes, filters, details).

#include "QueryDataSetFixture.h"
#include "platform/Error.h"

namespace {

// Every cell of every record in the current order, and the old values.
std::vector<std::string> State(TNimbQueryDataSet& products) {
    std::vector<std::string> rows = {"changed " + std::to_string(products.ChangedSinceTableFile())};
    for (int row = 0; row < products.VisibleRecordCount(); ++row) {
        std::string text;
        for (int field = 0; field < products.FieldCount(); ++field)
            text += products.ReadVisibleField(row, field).ToString() + "|";
        rows.push_back(text);
    }
    TNimbBufDataset& old = products.OldValuesDataSet();
    std::string text = "old ";
    if (old.Active() && old.RecordCount() == 1) {
        old.First();
        for (int field = 0; field < old.FieldCount(); ++field)
            text += old.Fields(field).AsString() + "|";
    }
    rows.push_back(text);
    return rows;
}

}  // namespace

class QuietEditTest : public QueryDataSetTest {
  protected:
    void SetUp() override {
        QueryDataSetTest::SetUp();
        // Not in key order; "B" twice, not adjacent.
        WriteFile("Products",
                  "ProductsId;Product;Quantity;Level;Active\r\n"
                  "1;\"C\";1;3;True\r\n2;\"B\";2;;False\r\n3;\"A\";3;1;\r\n4;\"B\";4;2;True\r\n");
        for (TNimbQueryDataSet* dataSet : {&edited, &quiet}) {
            DefineProducts(*dataSet);
            ASSERT_TRUE(dataSet->LoadTable());
            dataSet->SetIndexFieldNames("Product");
        }
    }
    std::vector<TField*> Written(TNimbQueryDataSet& dataSet) {
        return {&dataSet.FieldByName("Quantity"), &dataSet.FieldByName("Active"),
                &dataSet.FieldByName("Level")};
    }

    TNimbQueryDataSet edited;
    TNimbQueryDataSet quiet;
};

TEST_F(QuietEditTest, LeavesWhatEditAndPostLeave) {
    // Values by walk position: a float, a boolean from a number, an integer
    // from a float, and nulls.
    const std::vector<std::vector<TVariant>> values = {
        {TVariant(0.5), TVariant(true), TVariant(7.0)},
        {TVariant(), TVariant(0.0), TVariant(int64_t{9})},
        {TVariant(-2.25), TVariant(false), TVariant()},
        {TVariant(1e300), TVariant(2.0), TVariant(int64_t{-4})},
    };
    edited.First();
    quiet.First();
    ASSERT_TRUE(quiet.EditsQuietly(Written(quiet)));
    for (const std::vector<TVariant>& row : values) {
        edited.Edit();
        for (size_t field = 0; field < row.size(); ++field)
            Written(edited)[field]->SetValue(row[field]);
        edited.Post();
        quiet.StoreQuietly(Written(quiet), row);
        EXPECT_EQ(quiet.State(), TDataSetState::Browse);
        EXPECT_EQ(State(quiet), State(edited));
        edited.Next();
        quiet.Next();
    }
    EXPECT_EQ(quiet.Eof(), edited.Eof());
    // The saved files are the same bytes.
    quiet.SaveTable();
    const std::string quietFile = ReadFile("Products");
    edited.SaveTable();
    EXPECT_EQ(quietFile, ReadFile("Products"));
}

TEST_F(QuietEditTest, RefusedWhereAnEditCouldBeSeen) {
    quiet.First();
    const std::vector<TField*> written = Written(quiet);
    EXPECT_TRUE(quiet.EditsQuietly(written));
    EXPECT_FALSE(quiet.EditsQuietly({&quiet.FieldByName("Product")}));    // an index key
    EXPECT_FALSE(quiet.EditsQuietly({&edited.FieldByName("Quantity")}));  // another dataset's
    const struct {
        const char* Name;
        std::function<void()> Make, Undo;
    } cases[] = {
        {"before post", [&] { quiet.BeforePost = [](TDataSet&) {}; },
         [&] { quiet.BeforePost = nullptr; }},
        {"after scroll", [&] { quiet.AfterScroll = [](TDataSet&) {}; },
         [&] { quiet.AfterScroll = nullptr; }},
        {"edit state", [&] { quiet.Edit(); }, [&] { quiet.Cancel(); }},
        {"read-only field", [&] { quiet.FieldByName("Level").SetReadOnly(true); },
         [&] { quiet.FieldByName("Level").SetReadOnly(false); }},
        {"filter text",
         [&] {
             quiet.SetFilter("Quantity > 0");
             quiet.SetFiltered(true);
         },
         [&] {
             quiet.SetFiltered(false);
             quiet.SetFilter("");
         }},
        {"a second index on a written field", [&] { quiet.AddIndex("ByLevel", "Level"); }, [] {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        test.Make();
        EXPECT_FALSE(quiet.EditsQuietly(written));
        test.Undo();
    }
    EXPECT_TRUE(quiet.EditsQuietly({&quiet.FieldByName("Quantity")}));
    // Filtered without a test of its own: nothing can hide.
    quiet.SetFiltered(true);
    EXPECT_TRUE(quiet.EditsQuietly({&quiet.FieldByName("Quantity")}));
    quiet.SetFiltered(false);
    // A listening grid sees every edit.
    TDataSource grid(&quiet);
    grid.OnNotify = [](const TDataNotification&) {};
    EXPECT_FALSE(quiet.EditsQuietly({&quiet.FieldByName("Quantity")}));
    grid.OnNotify = nullptr;
    quiet.Close();
    EXPECT_FALSE(quiet.EditsQuietly({&quiet.FieldByName("Quantity")}));
}

TEST_F(QuietEditTest, MastersAndDetailsEditLoudly) {
    TNimbQueryDataSet boms;
    WriteFile("Boms",
              "BomsId;Product;Component;Quantity\r\n1;\"B\";\"B1\";1\r\n2;\"A\";\"A1\";1\r\n");
    DefineBoms(boms);
    TDataSource source(&quiet);
    boms.SetMasterFields({"Product"});
    boms.SetMasterSource(&source);
    ASSERT_TRUE(boms.LoadTable());
    quiet.First();
    boms.First();
    // The master's post refreshes a detail that shows records; the detail's
    // record test reads the master fields.
    EXPECT_FALSE(quiet.EditsQuietly({&quiet.FieldByName("Quantity")}));
    EXPECT_FALSE(boms.EditsQuietly({&boms.FieldByName("Quantity")}));
}

TEST_F(QuietEditTest, ARefusedValueChangesNothing) {
    quiet.First();
    const std::vector<std::string> before = State(quiet);
    EXPECT_THROW(quiet.StoreQuietly(Written(quiet),
                                    {TVariant(1.0), TVariant(true), TVariant(std::string("5"))}),
                 EMervaneError);
    EXPECT_THROW(
        quiet.StoreQuietly(Written(quiet), {TVariant(1.0), TVariant(true), TVariant(1e30)}),
        EMervaneError);  // no integer holds it
    EXPECT_EQ(State(quiet), before);
    EXPECT_EQ(quiet.State(), TDataSetState::Browse);
}

// A number stored into a text field becomes a text; one longer than a cell
// holds in place is kept by the record store, as a post keeps it.
TEST_F(QuietEditTest, ANumberIntoATextFieldAsAPostStoresIt) {
    WriteFile("AllTypes",
              "Id;Text;Code;Count;Amount;Flag;Stamp\r\n1;\"x\";;;;;\r\n2;\"y\";;;;;\r\n");
    TNimbQueryDataSet loud;
    TNimbQueryDataSet still;
    for (TNimbQueryDataSet* dataSet : {&loud, &still}) {
        DefineAllTypes(*dataSet);
        ASSERT_TRUE(dataSet->LoadTable());
    }
    const std::vector<TVariant> values = {TVariant(1.0 / 3.0), TVariant(int64_t{12})};
    loud.First();
    still.First();
    const std::vector<TField*> text = {&still.FieldByName("Text")};
    ASSERT_TRUE(still.EditsQuietly(text));
    for (const TVariant& value : values) {
        loud.Edit();
        loud.FieldByName("Text").SetValue(value);
        loud.Post();
        still.StoreQuietly(text, {value});
        loud.Next();
        still.Next();
    }
    EXPECT_EQ(State(still), State(loud));
    EXPECT_EQ(Walk(still, {"Text"}), (std::vector<std::string>{"0.333333333333333", "12"}));
}
