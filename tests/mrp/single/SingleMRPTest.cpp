/*
 * Checks the single-product calculation on a small plant of seven products whose bills and stocks
 * SetUp writes. DoSingleMRPCalculation fills SingleMRPProducts and calculates the first product.
 * Making another product current recalculates it through the after-scroll rule;
 * RecalculateSingleMRP reworks the component rows it already has, while CalculateSingleMRP rereads
 * the bill. Results land in SingleMRPComponents, one row per component with required, available
 * and shortage quantities, and in SingleMRPFooter, which shows how much of the product can be
 * produced. After each path the in-progress flag must be clear and no grid left frozen.
 */
#include <string>
#include <vector>

#include "MRPSingleFixture.h"
#include "mrp/SingleMRP.h"
#include "platform/Error.h"

namespace {

using Strings = std::vector<std::string>;

// The order of the fields in each component string, ending with the Enough flag.
const Strings kComponentFields = {"Component", "ComponentRequiredQuantity",
                                  "ComponentAvailableQuantity", "ComponentShortageQuantity",
                                  "Enough"};
const Strings kFooterFields = {"Product", "QuantityCanBeProduced", "QuantityThatCanBeProduced",
                               "ProductUnits"};

class SingleMRP : public MrpSingleTest {
  protected:
    void SetUp() override {
        MrpSingleTest::SetUp();
        // E has no bill lines, F has only a zero component quantity and Z has base 0, so each
        // covers one edge case.
        WriteTable("Products", kProductsHeader,
                   {R"(1;"A";"Assembly A";2;"pcs";"")", R"(2;"B";"Bench B";1;"pcs";"")",
                    R"(3;"C";"Cover C";1;"pcs";"")", R"(4;"E";"Empty bill";1;"pcs";"")",
                    R"(5;"F";"Zero line";1;"pcs";"")", R"(6;"O'Neil";"Quoted code";1;"pcs";"")",
                    R"(7;"Z";"Zero base";0;"pcs";"")"});
        WriteTable("Boms", kBomsHeader,
                   {R"("A";1;"X";"Part X";4;"pcs";"")", R"("A";2;"Y";"Part Y";1;"kg";"")",
                    R"("A";3;"W";"Part W";2;"pcs";"")", R"("B";4;"X";"Part X";1;"pcs";"")",
                    R"("C";5;"Y";"Part Y";10;"kg";"")", R"("F";6;"X";"Part X";0;"pcs";"")",
                    R"("O'Neil";7;"Y";"Part Y";1;"kg";"")", R"("Z";8;"X";"Part X";1;"pcs";"")"});
        // X has two stock rows (3 + 5), W none.
        WriteTable("Stocks", kStocksHeader,
                   {R"(1;"X";"Part X";3;"pcs")", R"(2;"Y";"Part Y";10;"kg")",
                    R"(3;"X";"Part X";5;"pcs")"});
        Load();
    }

    // Makes the product current as a click in its grid would (the
    // after-scroll rule calculates it).
    void Select(const std::string& product) {
        ASSERT_TRUE(module->SingleMRPProducts.Locate("Product", TVariant(product)));
    }

    Strings Components() const { return Rows(module->SingleMRPComponents, kComponentFields); }
    Strings Footer() const { return Rows(module->SingleMRPFooter, kFooterFields); }
};

TEST_F(SingleMRP, LoadAndCalculateFillsTheListAndCalculatesTheFirstProduct) {
    DoSingleMRPCalculation();
    // Each product's target starts at its base quantity, so A gets 2 and Z gets 0.
    EXPECT_EQ(Rows(module->SingleMRPProducts, {"Product", "ProductTargetQuantity"}),
              (Strings{"A|2", "B|1", "C|1", "E|1", "F|1", "O'Neil|1", "Z|0"}));
    EXPECT_EQ(Text(module->SingleMRPProducts, "Product"), "A");
    // X: 4 x 2 / 2 = 4 of 3 + 5 on stock; Y: 1 of 10; W: 2, none on stock.
    EXPECT_EQ(Components(), (Strings{"X|4|8|0|True", "Y|1|10|0|True", "W|2|0|2|False"}));
    // The scarcest component W allows 2 x 0 / 2 = 0.
    EXPECT_EQ(Footer(), (Strings{"A|False|0|pcs"}));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_FALSE(CalculationInProgress);
    ExpectControlsEnabled();
}

TEST_F(SingleMRP, SelectingAProductRecalculatesItWithOneFooterRow) {
    DoSingleMRPCalculation();
    Select("B");
    // Stock of X allows 8 benches for a target of 1.
    EXPECT_EQ(Components(), (Strings{"X|1|8|0|True"}));
    EXPECT_EQ(Footer(), (Strings{"B|True|8|pcs"}));
    EXPECT_EQ(module->SingleMRPFooter.RecordCount(), 1);
    // Available exactly equal to required: no shortage, enough.
    Select("C");
    EXPECT_EQ(Components(), (Strings{"Y|10|10|0|True"}));
    EXPECT_EQ(Footer(), (Strings{"C|True|1|pcs"}));
    // A code holding a quote goes through the statements as one value.
    Select("O'Neil");
    EXPECT_EQ(Components(), (Strings{"Y|1|10|0|True"}));
    EXPECT_EQ(Footer(), (Strings{"O'Neil|True|10|pcs"}));
}

TEST_F(SingleMRP, RecalculateKeepsTheRowsWhileCalculateRereadsTheBill) {
    DoSingleMRPCalculation();
    // The bill of A changes on disk after the calculation.
    WriteTable("Boms", kBomsHeader,
               {R"("A";1;"X";"Part X";6;"pcs";"")", R"("A";2;"Y";"Part Y";1;"kg";"")"});
    TNimbQueryDataSet& products = module->SingleMRPProducts;
    {
        TCalculationInProgressGuard typing;
        products.Edit();
        products.FieldByName("ProductTargetQuantity").SetAsFloat(1);
        products.Post();
    }
    RecalculateSingleMRP();
    // The rows kept from the old bill are scaled to target 1 over base 2: X 4 x 1 / 2 = 2, Y 0.5,
    // W 1; the shortage of W is 1.
    EXPECT_EQ(Components(), (Strings{"X|2|8|0|True", "Y|0.5|10|0|True", "W|1|0|1|False"}));
    EXPECT_EQ(Footer(), (Strings{"A|False|0|pcs"}));
    CalculateSingleMRP();
    // After rereading, X is 6 x 1 / 2 = 3 and W is gone, since the new bill lacks it.
    EXPECT_EQ(Components(), (Strings{"X|3|8|0|True", "Y|0.5|10|0|True"}));
    // X allows 1 x 8 / 3, Y allows 20: the footer takes the smaller.
    EXPECT_EQ(Footer(), (Strings{"A|True|2.66666666666667|pcs"}));
}

TEST_F(SingleMRP, TypingARequiredQuantitySetsTheTargetAndTheOtherComponents) {
    DoSingleMRPCalculation();
    TNimbQueryDataSet& components = module->SingleMRPComponents;
    // Makes X the current component row before its required quantity is edited.
    ASSERT_TRUE(components.Locate("Component", TVariant("X")));
    components.Edit();
    components.FieldByName("ComponentRequiredQuantity").SetAsFloat(8);
    components.Post();
    // 8 of X stand for 2 x 8 / 4 = 4 of A; Y and W follow.
    EXPECT_EQ(Text(module->SingleMRPProducts, "ProductTargetQuantity"), "4");
    EXPECT_EQ(Components(), (Strings{"X|8|8|0|True", "Y|2|10|0|True", "W|4|0|4|False"}));
    EXPECT_EQ(Footer(), (Strings{"A|False|0|pcs"}));
    EXPECT_FALSE(CalculationInProgress);
}

TEST_F(SingleMRP, EmptyBillOrZeroComponentQuantityLeavesTheDatasetsEmptySilently) {
    // Both a product with no bill lines and one with only a zero-quantity line take the same
    // silent path.
    for (const char* product : {"E", "F"}) {
        SCOPED_TRACE(product);
        DoSingleMRPCalculation();
        Select(product);
        // Even the products list is emptied, while the dataset stays open.
        EXPECT_EQ(module->SingleMRPProducts.RecordCount(), 0);
        EXPECT_EQ(module->SingleMRPComponents.RecordCount(), 0);
        EXPECT_EQ(module->SingleMRPFooter.RecordCount(), 0);
        EXPECT_TRUE(module->SingleMRPProducts.Active());
        EXPECT_TRUE(dialogs.Messages().empty());
        EXPECT_FALSE(CalculationInProgress);
        ExpectControlsEnabled();
    }
}

TEST_F(SingleMRP, ZeroBaseQuantityIsReportedByName) {
    DoSingleMRPCalculation();
    {
        // Within the guard the after-scroll rule does not run, so Z becomes current without being
        // calculated.
        TCalculationInProgressGuard selecting;
        ASSERT_TRUE(module->SingleMRPProducts.Locate("Product", TVariant("Z")));
    }
    // The partial recalculation raises, naming the product.
    try {
        RecalculateSingleMRP();
        FAIL() << "no error";
    } catch (const EMervaneError& error) {
        EXPECT_NE(std::string(error.what()).find("the product: Z is zero or empty"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(CalculationInProgress);
    ExpectControlsEnabled();
    // The calculation tells the user and computes nothing from the zero.
    const TSingleMRPOutcome outcome = RunSingleMRPCalculation();
    // Failed and MessageShown report that the user saw the zero-base message once and nothing was
    // calculated.
    EXPECT_TRUE(outcome.Failed);
    EXPECT_TRUE(outcome.MessageShown);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0],
              "The product base quantity of the product: Z is zero or empty, so the required "
              "quantities of its components can not be calculated.\r\nPlease, correct the "
              "\"ProductBaseQuantity\" field of the product in the table \"Products\".");
    EXPECT_EQ(module->SingleMRPComponents.RecordCount(), 0);
    EXPECT_EQ(module->SingleMRPFooter.RecordCount(), 0);
    EXPECT_FALSE(CalculationInProgress);
    ExpectControlsEnabled();
}

TEST_F(SingleMRP, NothingRunsWhileAnotherProcedureIsBusy) {
    DoSingleMRPCalculation();
    // Sets the flag as another running procedure would; neither the full run nor the recalculation
    // does anything then.
    CalculationInProgress = true;
    EXPECT_FALSE(RunSingleMRPCalculation().Ran);
    RecalculateSingleMRP();
    // The recalculation leaves the flag as it found it, and the footer below still holds the first
    // calculation's row.
    EXPECT_TRUE(CalculationInProgress);
    CalculationInProgress = false;
    EXPECT_EQ(Footer(), (Strings{"A|False|0|pcs"}));
}

}  // namespace
