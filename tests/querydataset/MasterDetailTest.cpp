// Master/detail filtration, the old-values store and the cascades of the
// referential keys, on a small Products/Boms pair.

#include "QueryDataSetFixture.h"
#include "platform/Error.h"

class MasterDetailTest : public QueryDataSetTest {
  protected:
    void SetUp() override {
        QueryDataSetTest::SetUp();
        WriteFile("Products",
                  "ProductsId;Product;Quantity;Level;Active\r\n1;\"A\";1;;\r\n2;\"B\";1;;\r\n3;"
                  "\"C\";1;;\r\n");
        WriteFile("Boms",
                  "BomsId;Product;Component;Quantity\r\n"
                  "1;\"B\";\"B1\";1\r\n2;\"A\";\"A1\";1\r\n3;\"C\";\"C1\";1\r\n"
                  "4;\"B\";\"B2\";1\r\n5;\"A\";\"A2\";1\r\n6;\"B\";\"B3\";1\r\n");
        DefineProducts(products);
        DefineBoms(boms);
        source.SetDataSet(&products);
        boms.SetMasterFields({"Product"});
        boms.SetMasterSource(&source);
        key.SetMasterDataSet(&products);
        key.SetSlaveDataSet(&boms);
        key.SetJoinedFields({"Product=Product"});
        key.SetReferentialKind(rkInsert | rkUpdate | rkDelete);
        key.SetEnabled(true);
        ASSERT_TRUE(products.LoadTable());
        ASSERT_TRUE(boms.LoadTable());
    }

    std::vector<std::string> Components() { return Walk(boms, {"Component"}); }
    bool Locate(TNimbQueryDataSet& dataSet, const std::string& product) {
        return dataSet.Locate("Product", TVariant(product));
    }

    TNimbQueryDataSet products;
    TNimbQueryDataSet boms;
    TDataSource source;
    TNimbReferentialKey key;
};

TEST_F(MasterDetailTest, ListsAreLinked) {
    EXPECT_EQ(products.MasterDataSetToList(), std::vector<TNimbQueryDataSet*>{&boms});
    EXPECT_EQ(boms.MasterDataSet(), &products);
    EXPECT_EQ(products.MasterRefKeysList(), std::vector<TNimbReferentialKey*>{&key});
    EXPECT_EQ(boms.SlaveRefKeysList(), std::vector<TNimbReferentialKey*>{&key});
    TNimbBufDataset plain;
    TDataSource plainSource(&plain);
    EXPECT_THROW(boms.SetMasterSource(&plainSource), EMervaneError);
    {
        TNimbReferentialKey temporary;
        temporary.SetMasterDataSet(&products);
        temporary.SetSlaveDataSet(&boms);
        EXPECT_EQ(products.MasterRefKeysList().size(), 2u);
    }
    EXPECT_EQ(products.MasterRefKeysList().size(), 1u);
}

TEST_F(MasterDetailTest, DetailFollowsTheMastersCurrentRecord) {
    // Both the plain walk (a filter handler makes every record be tested)
    // and the key-range walk (Boms sorted by its link field) give the same.
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        boms.OnFilterRecord = nullptr;
        boms.SetIndexFieldNames(variant == 2 ? "Product;BomsId" : "");
        if (variant == 0) boms.OnFilterRecord = [](TDataSet&, bool&) {};
        products.First();
        EXPECT_EQ(boms.FieldByName("Component").AsString(), variant == 2 ? "A1" : "A1");
        ASSERT_TRUE(Locate(products, "B"));
        EXPECT_EQ(boms.FieldByName("Component").AsString(), "B1");  // put on its first record
        EXPECT_EQ(Components(), (std::vector<std::string>{"B1", "B2", "B3"}));
        EXPECT_EQ(boms.RecordCount(), 6);
        EXPECT_EQ(boms.VisibleRecordCount(), 3);
        boms.Last();
        EXPECT_EQ(boms.FieldByName("Component").AsString(), "B3");
        boms.Prior();
        EXPECT_EQ(boms.FieldByName("Component").AsString(), "B2");
        products.Next();
        EXPECT_EQ(boms.FieldByName("Component").AsString(), "C1");
        EXPECT_EQ(Components(), std::vector<std::string>{"C1"});
        EXPECT_FALSE(boms.Locate("Component", TVariant("A1")));
        EXPECT_TRUE(boms.Locate("Component", TVariant("C1")));
    }
}

TEST_F(MasterDetailTest, DetailOfAClosedMasterShowsEverything) {
    products.Close();
    boms.Refresh();
    EXPECT_EQ(Components().size(), 6u);
    boms.SetMasterDetailFiltration(false);
    EXPECT_FALSE(boms.Filtered());
}

TEST_F(MasterDetailTest, SavingADetailWritesAllItsRecords) {
    ASSERT_TRUE(Locate(products, "C"));
    boms.SaveTable();
    const std::string file = ReadFile("Boms");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 7);
    EXPECT_EQ(Components(), std::vector<std::string>{"C1"});
}

TEST_F(MasterDetailTest, RenameCascadesToEveryDetailRecordOnce) {
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        boms.SetIndexFieldNames(sorted ? "Product;BomsId" : "");
        const std::string from = sorted ? "Z" : "A";
        const std::string to = sorted ? "A" : "Z";
        ASSERT_TRUE(Locate(products, from));
        int posts = 0;
        std::vector<std::string> seenOld;
        boms.BeforePost = [&](TDataSet&) {
            ++posts;
            EXPECT_TRUE(products.CascadingUpdate());
            seenOld.push_back(products.OldValuesDataSet().FieldByName("Product").AsString());
        };
        products.Edit();
        products.FieldByName("Product").SetAsString(to);
        products.Post();
        boms.BeforePost = nullptr;
        EXPECT_EQ(posts, 2);
        EXPECT_EQ(seenOld, (std::vector<std::string>{from, from}));
        EXPECT_FALSE(products.CascadingUpdate());
        EXPECT_EQ(Components(),
                  (std::vector<std::string>{"A1", "A2"}));  // the detail follows the master
        EXPECT_TRUE(boms.Filtered());
        boms.SetDisableMasterDetailFiltration(true);
        EXPECT_EQ(Walk(boms, {"Product"}).size(), 6u);
        int renamed = 0;
        for (const std::string& product : Walk(boms, {"Product"})) renamed += product == to;
        EXPECT_EQ(renamed, 2);
        boms.SetDisableMasterDetailFiltration(false);
    }
}

TEST_F(MasterDetailTest, EditLeavingTheJoinedFieldsRunsNoUpdateCascade) {
    // Every detail record already holds the master's values: re-posting each
    // would rewrite nothing and cost a walk of the whole detail per edit.
    ASSERT_TRUE(Locate(products, "A"));
    int posts = 0;
    boms.BeforePost = [&](TDataSet&) { ++posts; };
    products.Edit();
    products.FieldByName("Quantity").SetAsFloat(42);
    products.Post();
    EXPECT_EQ(posts, 0);
    products.Edit();
    products.FieldByName("Product").SetAsString("A");  // written, but unchanged
    products.Post();
    EXPECT_EQ(posts, 0);
    boms.BeforePost = nullptr;
    EXPECT_EQ(Components(), (std::vector<std::string>{"A1", "A2"}));
}

TEST_F(MasterDetailTest, DeleteCascadeKeepsTheOtherRecordsInOrder) {
    ASSERT_TRUE(Locate(products, "B"));
    products.Delete();
    EXPECT_FALSE(products.CascadingDelete());
    boms.SetMasterDetailFiltration(false);
    EXPECT_EQ(Components(), (std::vector<std::string>{"A1", "C1", "A2"}));
}

TEST_F(MasterDetailTest, InsertCascadePrefillsTheDetailKey) {
    ASSERT_TRUE(Locate(products, "B"));
    boms.Append();
    EXPECT_EQ(boms.FieldByName("Product").AsString(), "B");
    EXPECT_FALSE(boms.CascadingInsert());
    boms.FieldByName("Component").SetAsString("B4");
    boms.Post();
    EXPECT_EQ(Components(), (std::vector<std::string>{"B1", "B2", "B3", "B4"}));
    EXPECT_EQ(boms.OldValuesDataSet().RecordCount(), 1);
    EXPECT_EQ(boms.OldValuesDataSet().FieldByName("BomsId").DataType(), TFieldType::Integer);
}

// The old values are put into their dataset only when it is read; they must
// still be the record as it was when editing began, after the post, after
// further edits that nobody read, and after the dataset was closed.
TEST_F(MasterDetailTest, OldValuesAreTheRecordWhenEditingBegan) {
    const auto oldProduct = [&] {
        return products.OldValuesDataSet().FieldByName("Product").AsString();
    };
    const auto rename = [&](const std::string& from, const std::string& to) {
        ASSERT_TRUE(Locate(products, from));
        products.Edit();
        products.FieldByName("Product").SetAsString(to);
        products.Post();
    };
    key.SetEnabled(false);
    rename("B", "X");
    EXPECT_EQ(oldProduct(), "B");
    EXPECT_EQ(products.FieldByName("Product").AsString(), "X");
    rename("C", "Y");
    rename("X", "W");  // two copies in a row, the first never read
    EXPECT_EQ(oldProduct(), "X");
    rename("A", "V");
    products.Close();
    EXPECT_EQ(oldProduct(), "A");
    EXPECT_EQ(products.OldValuesDataSet().RecordCount(), 1);
    EXPECT_EQ(products.OldValuesDataSet().FieldByName("ProductsId").AsInteger(), 1);
}

// Texts longer than a value holds inline are kept once by the record store
// and shared by the cells, the record being edited and the old values: an
// edit that leaves such a text, replaces it or is cancelled must leave the
// right text in the record and in the old values, also read after Close.
TEST_F(MasterDetailTest, LongTextsKeepTheirValuesThroughEditsAndOldValues) {
    const std::string first = "product number 16";
    const std::string second = "product number 217";
    const auto product = [&] { return products.FieldByName("Product").AsString(); };
    const auto oldProduct = [&] {
        return products.OldValuesDataSet().FieldByName("Product").AsString();
    };
    const auto edit = [&](const char* field, const TVariant& value, bool post) {
        products.Edit();
        products.FieldByName(field).SetValue(value);
        if (post)
            products.Post();
        else
            products.Cancel();
    };
    key.SetEnabled(false);
    ASSERT_TRUE(Locate(products, "B"));
    edit("Product", TVariant(first), true);
    edit("Quantity", TVariant(2.0), true);  // the long text stays as it was
    EXPECT_EQ(product(), first);
    EXPECT_EQ(oldProduct(), first);
    edit("Product", TVariant(second), false);
    EXPECT_EQ(product(), first);
    edit("Product", TVariant(second), true);
    EXPECT_EQ(product(), second);
    EXPECT_EQ(oldProduct(), first);
    edit("Quantity", TVariant(3.0), true);
    products.Close();
    EXPECT_EQ(oldProduct(), second);
    EXPECT_EQ(products.OldValuesDataSet().FieldByName("Quantity").AsFloat(), 2.0);
}

TEST_F(MasterDetailTest, DisabledKeysAndNewMastersDoNotCascade) {
    key.SetEnabled(false);
    ASSERT_TRUE(Locate(products, "A"));
    products.Edit();
    products.FieldByName("Product").SetAsString("Z");
    products.Post();
    products.Delete();
    boms.Append();
    EXPECT_TRUE(boms.FieldByName("Product").IsNull());
    boms.Cancel();
    boms.SetMasterDetailFiltration(false);
    EXPECT_EQ(Walk(boms, {"Product"}), (std::vector<std::string>{"B", "A", "C", "B", "A", "B"}));

    key.SetEnabled(true);
    boms.SetMasterDetailFiltration(true);
    products.Append();  // a new master record: its post never cascades an update
    products.FieldByName("Product").SetAsString("B");
    bool cascaded = false;
    boms.BeforeEdit = [&](TDataSet&) { cascaded = true; };
    products.Post();
    EXPECT_FALSE(cascaded);
}

TEST_F(MasterDetailTest, MasterIsPostedFirst) {
    ASSERT_TRUE(Locate(products, "A"));
    products.Edit();
    products.FieldByName("Product").SetAsString("Z");
    boms.Edit();
    boms.FieldByName("Quantity").SetAsFloat(9);
    boms.Post();  // posts Products first; its rename reaches this very record
    EXPECT_EQ(products.State(), TDataSetState::Browse);
    EXPECT_EQ(boms.State(), TDataSetState::Browse);
    EXPECT_EQ(Walk(boms, {"Product", "Component", "Quantity"}),
              (std::vector<std::string>{"Z|A1|9", "Z|A2|1"}));
    EXPECT_EQ(boms.RecordCount(), 6);
}

TEST_F(MasterDetailTest, CascadeErrorsRestoreTheSlave) {
    key.SetJoinedFields({"Nothing=Product"});
    ASSERT_TRUE(Locate(products, "A"));
    products.Edit();
    products.FieldByName("Product").SetAsString("Z");
    EXPECT_THROW(products.Post(), EMervaneError);
    EXPECT_FALSE(products.CascadingUpdate());
    EXPECT_TRUE(boms.Filtered());
    EXPECT_FALSE(boms.DisableMasterDetailFiltration());
    EXPECT_EQ(products.FieldByName("Product").AsString(), "Z");  // the post itself happened
}

TEST_F(MasterDetailTest, PersistentDetailSavesAfterEachChange) {
    boms.SetPersistentSave(true);
    products.SetPersistentSave(true);
    ASSERT_TRUE(Locate(products, "C"));
    products.Delete();
    EXPECT_EQ(ReadFile("Boms").find("C1"), std::string::npos);
    EXPECT_EQ(ReadFile("Products").find("\"C\""), std::string::npos);
}

TEST_F(MasterDetailTest, EachTestedDetailRecordRunsTheAfterScrollStepInFilterState) {
    int inFilter = 0;
    int inBrowse = 0;
    boms.AfterScroll = [&](TDataSet& dataSet) {
        if (dataSet.State() == TDataSetState::Filter)
            ++inFilter;
        else if (dataSet.State() == TDataSetState::Browse)
            ++inBrowse;
    };
    ASSERT_TRUE(Locate(products, "C"));
    // Every record tested on the way to the first C record ran the handler in
    // filter state; the move itself ran it once in browse state.
    EXPECT_GE(inFilter, 3);
    EXPECT_GE(inBrowse, 1);
    EXPECT_EQ(boms.FieldByName("Component").AsString(), "C1");
}

// A look-up in the master reads the found record and leaves the master where
// it was; the detail ends on the first record of the master's current
// product, as after moving to the found record and back. With a handler on
// the detail both moves are seen; without, nothing tells them apart. Both
// detail walks: the key range (sorted by the link field, where the A range
// starts the order and the B range is entered from its end) and the map of
// values (default order).
TEST_F(MasterDetailTest, LookupLeavesTheDetailOnTheFirstRecordOfTheCurrentMaster) {
    struct TCase {
        const char* current;
        const char* wanted;
        int wantedId;  // 0: no such product
        const char* firstOfCurrent;
        const char* lastOfCurrent;
        const char* firstOfWanted;
    };
    const TCase cases[] = {
        {"A", "C", 3, "A1", "A2", "C1"},
        {"B", "A", 1, "B1", "B3", "A1"},
        {"B", "B", 2, "B1", "B3", "B1"},
        {"C", "Z", 0, "C1", "C1", ""},
    };
    for (const char* order : {"Product;BomsId", ""}) {
        for (const bool observed : {false, true}) {
            for (const TCase& test : cases) {
                SCOPED_TRACE(std::string(order) + (observed ? " observed " : " ") + test.current +
                             " looks up " + test.wanted);
                boms.AfterScroll = nullptr;
                boms.SetIndexFieldNames(order);
                ASSERT_TRUE(Locate(products, test.current));
                boms.Last();
                ASSERT_EQ(boms.FieldByName("Component").AsString(), test.lastOfCurrent);
                std::vector<std::string> seen;
                if (observed) {
                    boms.AfterScroll = [&](TDataSet& dataSet) {
                        if (dataSet.State() == TDataSetState::Browse)
                            seen.push_back(dataSet.FieldByName("Component").AsString());
                    };
                }
                const TVariant found = products.Lookup(
                    "Product", TVariant(std::string(test.wanted)), "ProductsId;Product");
                if (test.wantedId == 0) {
                    EXPECT_TRUE(found.IsNull());
                } else {
                    ASSERT_EQ(found.Kind(), TVariant::TKind::Array);
                    EXPECT_EQ(found.Items()[0].ToString(), std::to_string(test.wantedId));
                    EXPECT_EQ(found.Items()[1].ToString(), test.wanted);
                }
                EXPECT_EQ(products.FieldByName("Product").AsString(), test.current);
                const bool moved = test.wantedId != 0;
                EXPECT_EQ(boms.FieldByName("Component").AsString(),
                          moved ? test.firstOfCurrent : test.lastOfCurrent);
                EXPECT_EQ(boms.Bof(), moved);
                if (observed) {
                    const std::vector<std::string> both{test.firstOfWanted, test.firstOfCurrent};
                    EXPECT_EQ(seen, moved ? both : std::vector<std::string>{});
                }
            }
        }
    }
}

// A detail joined on a field it lacks raises at the look-up's move, which
// leaves the master on the found record.
TEST_F(MasterDetailTest, LookupWithAFaultyDetailStaysOnTheFoundRecord) {
    ASSERT_TRUE(Locate(products, "B"));
    boms.SetMasterFields({"Nope"});
    EXPECT_THROW(products.Lookup("Product", TVariant(std::string("C")), "ProductsId"),
                 EMervaneError);
    EXPECT_EQ(products.FieldByName("Product").AsString(), "C");
}
