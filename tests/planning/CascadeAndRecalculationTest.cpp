// Renames and deletes cascading from Products and the import variants as the
// referential keys say, and the nested recalculations of the active orders
// and the single-product components when a quantity is edited.

#include <gtest/gtest.h>

#include "PlanningFixture.h"

// Fixture for the cascade and recalculation tests. Each test starts from the shared planning
// set-up with every dataset opened empty, so all counts and codes come only from the rows the test
// appends.
class CascadeTest : public PlanningTest {
  protected:
    void SetUp() override {
        PlanningTest::SetUp();
        OpenAllEmpty();
    }

    // Product codes of every record, whatever the filters show.
    static std::string Codes(TNimbQueryDataSet& dataset, const char* field = "Product") {
        // Master/detail filtration limits a detail dataset to the rows of its master's current
        // record. Switching it off for the walk lets the check see rows tied to any master. It is
        // switched back on afterwards, so later appends and moves filter as before.
        dataset.SetDisableMasterDetailFiltration(true);
        std::string codes;
        // Each value is followed by a space, so two rows of "A2" give "A2 A2 " and no rows give
        // the empty string.
        for (const std::string& row : Walk(dataset, {field})) codes += row + " ";
        dataset.SetDisableMasterDetailFiltration(false);
        return codes;
    }
};

TEST_F(CascadeTest, RenamingAndDeletingAProductCascade) {
    {
        // The guard keeps these seeding appends from starting calculations; the last test shows
        // that a move under the guard calls no calculation hook.
        TCalculationInProgressGuard quiet;
        AppendRow(module->Products, {{"Product", "B"}, {"ProductBaseQuantity", "1"}});
        AppendRow(module->Products, {{"Product", "A"},
                                     {"ProductDescription", "old"},
                                     {"ProductBaseQuantity", "1"},
                                     {"ProductUnits", "pcs"}});
        // Boms rows get no Product of their own. They are appended while A, the last appended
        // product, is the current Products row, and the later "A2 A2 " check shows both were tied
        // to A.
        AppendRow(module->Boms, {{"Component", "C1"}, {"ComponentBaseQuantity", "1"}});
        AppendRow(module->Boms, {{"Component", "C2"}, {"ComponentBaseQuantity", "1"}});
        for (const char* product : {"A", "B"}) {
            // Only A gets "old" and "pcs", mirroring its Products row; B's copies leave both
            // empty, like B's Products row.
            const std::string description = product == std::string("A") ? "old" : "";
            const std::string units = product == std::string("A") ? "pcs" : "";
            // Copies of the product row: the keys match all joined fields.
            for (TNimbQueryDataSet* copy :
                 {&module->SingleMRPProducts, &module->MultipleMRPProducts}) {
                AppendRow(*copy, {{"Product", product},
                                  {"ProductDescription", description},
                                  {"ProductBaseQuantity", "1"},
                                  {"ProductTargetQuantity", "1"},
                                  {"ProductUnits", units}});
            }
        }
        // The products summary row below is appended while C1 is the current components summary
        // row.
        AppendRow(module->MultipleMRPComponentsSummary, {{"Component", "C1"}});
        AppendRow(module->MultipleMRPProductsSummary,
                  {{"Product", "A"}, {"ProductDescription", "old"}, {"ProductUnits", "pcs"}});
        // As above, the products row below is appended while C1 is the current unique component.
        AppendRow(module->UniqueComponents, {{"Component", "C1"}});
        AppendRow(module->UniqueComponentsProducts, {{"Product", "A"},
                                                     {"ProductDescription", "old"},
                                                     {"ProductBaseQuantity", "1"},
                                                     {"ProductUnits", "pcs"}});
    }
    // The rename and the description change go in one post, so a single update drives every update
    // key from Products.
    ASSERT_TRUE(module->Products.Locate("Product", TVariant("A")));
    module->Products.Edit();
    module->Products.FieldByName("Product").SetAsString("A2");
    module->Products.FieldByName("ProductDescription").SetAsString("new");
    module->Products.Post();
    // The cascade raises no dialog.
    EXPECT_TRUE(dialogs.Events.empty());

    // Both Boms rows followed the rename through the Product=Product key.
    EXPECT_EQ(Codes(module->Boms), "A2 A2 ");
    // B's copies are untouched; only the rows matching A's product record were renamed.
    EXPECT_EQ(Codes(module->SingleMRPProducts), "A2 B ");
    EXPECT_EQ(Codes(module->MultipleMRPProducts), "A2 B ");
    EXPECT_EQ(Codes(module->MultipleMRPProductsSummary), "A2 ");
    // The description change cascaded too, since ProductDescription is among the summary key's
    // joined fields.
    EXPECT_EQ(Codes(module->MultipleMRPProductsSummary, "ProductDescription"), "new ");
    EXPECT_EQ(Codes(module->UniqueComponentsProducts), "A2 ");
    // The renamed Boms rows reach the table's file, not only the open dataset.
    EXPECT_NE(ReadFile("Boms").find("\"A2\""), std::string::npos);

    ASSERT_TRUE(module->Products.Locate("Product", TVariant("A2")));
    // Keys with rkDelete (into Boms, SingleMRPProducts and UniqueComponentsProducts) remove A2's
    // rows. Keys with only rkUpdate leave them.
    module->Products.Delete();
    EXPECT_EQ(Codes(module->Products), "B ");
    EXPECT_EQ(Codes(module->Boms), "");
    EXPECT_EQ(Codes(module->SingleMRPProducts), "B ");
    EXPECT_EQ(Codes(module->UniqueComponentsProducts), "");
    // Active orders and their summary keep the deleted product's rows.
    EXPECT_EQ(Codes(module->MultipleMRPProducts), "A2 B ");
    EXPECT_EQ(Codes(module->MultipleMRPProductsSummary), "A2 ");
    // The deletion also reaches the Boms file.
    EXPECT_EQ(ReadFile("Boms").find("\"A2\""), std::string::npos);
}

// Each variant gets one row in each of the four import tables. Every row is appended while its
// master in the chain is current, so V1's rows hang under V1 and V2's under V2.
TEST_F(CascadeTest, DeletingAnImportVariantDeletesItsTablesAndFields) {
    for (const char* name : {"V1", "V2"}) {
        AppendRow(module->ImportVariants, {{"Name", name}});
        AppendRow(module->ImportToTables, {{"DestinationTable", "Products"}});
        AppendRow(module->ImportToFields, {{"DestinationField", "Product"}});
        AppendRow(module->ImportFromTables, {{"SourceTable", "a.csv"}});
        AppendRow(module->ImportFromFields, {{"SourceField", "Code"}});
    }
    ASSERT_TRUE(module->ImportVariants.Locate("Name", TVariant("V1")));
    // The delete cascades two levels: V1's table rows go through the variant keys, and their field
    // rows through the table keys.
    module->ImportVariants.Delete();
    EXPECT_EQ(module->ImportVariants.RecordCount(), 1);
    EXPECT_EQ(module->ImportToTables.RecordCount(), 1);
    EXPECT_EQ(module->ImportToFields.RecordCount(), 1);
    EXPECT_EQ(module->ImportFromTables.RecordCount(), 1);
    EXPECT_EQ(module->ImportFromFields.RecordCount(), 1);
    // The surviving table row carries ImportVariantsId 2, the second variant's.
    EXPECT_EQ(Codes(module->ImportToTables, "ImportVariantsId"), "2 ");
}

class RecalculationTest : public CascadeTest {
  protected:
    // Two active orders of P (base 1): order 1 with C1 (base 1) and C2
    // (base 3) at target 2, order 2 with C1 at target 5.
    void SeedOrders() {
        TCalculationInProgressGuard quiet;
        AppendRow(module->Products, {{"Product", "P"}, {"ProductBaseQuantity", "1"}});
        // This row gets MultipleMRPProductsId 1. Its C1 component below keeps required quantity 5
        // in every check, which shows that edits on the other row leave it alone.
        AppendRow(module->MultipleMRPProducts, {{"Order", "O2"},
                                                {"Product", "P"},
                                                {"ProductBaseQuantity", "1"},
                                                {"ProductTargetQuantity", "5"}});
        AppendRow(module->MultipleMRPComponents, {{"Component", "C1"},
                                                  {"ComponentBaseQuantity", "1"},
                                                  {"ComponentRequiredQuantity", "5"}});
        // Renaming to O1 under the guard runs no recalculation. Afterwards both product rows are
        // order O1 of product P, so only MultipleMRPProductsId, a master field of the components
        // link, tells their components apart.
        module->MultipleMRPProducts.First();
        module->MultipleMRPProducts.Edit();
        module->MultipleMRPProducts.FieldByName("Order").SetAsString("O1");
        module->MultipleMRPProducts.Post();
        AppendRow(module->MultipleMRPProducts, {{"Order", "O1"},
                                                {"Product", "P"},
                                                {"ProductBaseQuantity", "1"},
                                                {"ProductTargetQuantity", "2"}});
        // Appended while the second product row (id 2) is current, so this C1 and the C2 below
        // belong to it.
        AppendRow(module->MultipleMRPComponents, {{"Component", "C1"},
                                                  {"ComponentBaseQuantity", "1"},
                                                  {"ComponentRequiredQuantity", "2"}});
        AppendRow(module->MultipleMRPComponents, {{"Component", "C2"},
                                                  {"ComponentBaseQuantity", "3"},
                                                  {"ComponentRequiredQuantity", "6"}});
    }

    // Gives the ids of all component rows, then "/ ", then their required quantities, in record
    // order; after seeding it reads "1 2 2 / 5 2 6 ".
    std::string AllComponents() {
        return Codes(module->MultipleMRPComponents, "MultipleMRPProductsId") + "/ " +
               Codes(module->MultipleMRPComponents, "ComponentRequiredQuantity");
    }
};

TEST_F(RecalculationTest, EditedTargetQuantityRecalculatesTheOrdersComponents) {
    SeedOrders();
    // After seeding, the current product row is the last one appended: id 2, at target 2.
    ASSERT_EQ(module->MultipleMRPProducts.FieldByName("MultipleMRPProductsId").AsInteger(), 2);
    module->MultipleMRPProducts.Edit();
    module->MultipleMRPProducts.FieldByName("ProductTargetQuantity").SetAsFloat(4);
    module->MultipleMRPProducts.Post();
    EXPECT_TRUE(dialogs.Events.empty());
    // The in-progress flag is cleared again once the recalculation ends.
    EXPECT_FALSE(CalculationInProgress);
    // Raising the target from 2 to 4 doubles row 2's components: C1 goes from 2 to 4 and C2 from 6
    // to 12. This fits base × target ÷ ProductBaseQuantity (3 × 4 ÷ 1 = 12). Row 1's C1 stays at
    // 5.
    EXPECT_EQ(AllComponents(), "1 2 2 / 5 4 12 ");
    // The edited product row ends posted and browsing, with the new value kept.
    EXPECT_EQ(module->MultipleMRPProducts.State(), TDataSetState::Browse);
    EXPECT_EQ(module->MultipleMRPProducts.FieldByName("ProductTargetQuantity").AsString(), "4");
}

TEST_F(RecalculationTest, EditedRequiredQuantityDoublesTheOrder) {
    SeedOrders();
    // With filtration on, First reaches the components of the current product row, id 2, whose
    // first component is C1 at 2.
    module->MultipleMRPComponents.First();
    ASSERT_EQ(module->MultipleMRPComponents.FieldByName("Component").AsString(), "C1");
    module->MultipleMRPComponents.Edit();
    // Going from 2 to 4 is a factor of 2, which carries over to the target (2 to 4) and to every
    // other component of that row.
    module->MultipleMRPComponents.FieldByName("ComponentRequiredQuantity").SetAsFloat(4);
    module->MultipleMRPComponents.Post();
    EXPECT_EQ(
        dialogs.Messages(),
        std::vector<std::string>{
            "You have just changed value for required quantity of a component. I will now "
            "calculate and change the product target quantity, as well as required quantities of "
            "all components for the current product/order item. However, other columns and "
            "summary data will not be automatically recalculated. In order to recalculate them, "
            "you have to press the button for partial MRP calculation, after you finish "
            "editing."});
    EXPECT_FALSE(CalculationInProgress);
    EXPECT_EQ(module->MultipleMRPProducts.FieldByName("ProductTargetQuantity").AsString(), "4");
    // The edited row stays current.
    EXPECT_EQ(module->MultipleMRPComponents.FieldByName("Component").AsString(), "C1");
    // The result is the same as editing the target to 4 directly.
    EXPECT_EQ(AllComponents(), "1 2 2 / 5 4 12 ");

    // Posting without a change of the quantity recalculates nothing.
    dialogs.Clear();
    module->MultipleMRPComponents.Edit();
    module->MultipleMRPComponents.FieldByName("ComponentDescription").SetAsString("cable");
    module->MultipleMRPComponents.Post();
    // The description edit posts without any message.
    EXPECT_TRUE(dialogs.Events.empty());
}

TEST_F(RecalculationTest, SingleProductComponentEditBackComputesTheTarget) {
    int recalculations = 0;
    int calculations = 0;
    // The hook fails the test if the recalculation runs while the in-progress flag is still set.
    CalculationHooks().RecalculateSingleMRP = [&] {
        EXPECT_FALSE(CalculationInProgress);
        ++recalculations;
    };
    CalculationHooks().CalculateSingleMRP = [&] { ++calculations; };
    {
        TCalculationInProgressGuard quiet;
        AppendRow(module->SingleMRPProducts,
                  {{"Product", "P"}, {"ProductBaseQuantity", "2"}, {"ProductTargetQuantity", "2"}});
        AppendRow(module->SingleMRPComponents, {{"Component", "C1"},
                                                {"ComponentBaseQuantity", "1"},
                                                {"ComponentRequiredQuantity", "1"}});
        // Q is a second product, so moving between the two rows can be counted.
        AppendRow(module->SingleMRPProducts, {{"Product", "Q"}, {"ProductBaseQuantity", "1"}});
    }
    // The appends under the guard ran no calculation.
    EXPECT_EQ(calculations, 0);
    module->SingleMRPProducts.First();
    // Moving to P, the first product, runs the calculation once.
    EXPECT_EQ(calculations, 1);
    module->SingleMRPComponents.First();
    module->SingleMRPComponents.Edit();
    // The target is back-computed as required × ProductBaseQuantity ÷ ComponentBaseQuantity: 3 × 2
    // ÷ 1 = 6.
    module->SingleMRPComponents.FieldByName("ComponentRequiredQuantity").SetAsFloat(3);
    module->SingleMRPComponents.Post();
    EXPECT_EQ(recalculations, 1);
    // Unlike the active-order edit, this one shows no message.
    EXPECT_TRUE(dialogs.Events.empty());
    EXPECT_EQ(module->SingleMRPProducts.FieldByName("ProductTargetQuantity").AsString(), "6");
    EXPECT_EQ(module->SingleMRPComponents.FieldByName("ComponentRequiredQuantity").AsString(), "3");

    module->SingleMRPProducts.Last();
    // Moving to Q calculates again.
    EXPECT_EQ(calculations, 2);
    {
        TCalculationInProgressGuard quiet;
        module->SingleMRPProducts.First();
    }
    // Under the guard, moving back to P runs no calculation.
    EXPECT_EQ(calculations, 2);
}
