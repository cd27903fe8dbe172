// The multi-level buildable quantity on small hand-made plants: the order
// in which shared materials are netted, whole and fractional results, the
// limiting parts, and the refusals.

#include <gtest/gtest.h>

#include "mrp/BuildableQuantity.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

struct TPlant {
    std::vector<TBuildableLine> Lines;
    std::vector<std::pair<std::string, double>> Bases;
    std::vector<std::pair<std::string, double>> Stock;

    TBuildableInputs Inputs() const {
        TBuildableInputs inputs;
        inputs.Lines = Lines;
        for (const auto& [product, base] : Bases) {
            inputs.BaseQuantities[product] = base;
            inputs.ProductUnits[product] = "pcs";
        }
        for (const auto& [material, stock] : Stock) inputs.Stock[material] += stock;
        return inputs;
    }
};

TBuildableLine Line(const std::string& product, const std::string& component, double quantity) {
    return {product, component, quantity, "pcs"};
}

std::string Limiting(const TBuildableQuantity& result) {
    std::string text;
    for (const TBuildableShortfall& part : result.Limiting) {
        if (!text.empty()) text += ",";
        text += part.Material;
    }
    return text;
}

TEST(BuildableQuantityTest, WorkedCases) {
    struct TCase {
        const char* Name;
        TPlant Plant;
        const char* Quantity;
        bool Whole;
        const char* Limiting;
    };
    const TCase cases[] = {
        // X is used by P directly and by S below it; S comes first in P's
        // bill, so X must wait for S's demand: n S built need n X, plus n
        // for P, against 3 in stock.
        {"shared part waits for every user",
         {{Line("P", "X", 1), Line("P", "S", 1), Line("S", "X", 1)},
          {{"P", 1}, {"S", 1}},
          {{"X", 3}}},
         "1",
         true,
         "X"},
        // The stock of S is used before S is built: 2 from stock, then X
        // (2 per S) allows 3 more.
        {"sub-assembly stock first",
         {{Line("P", "S", 1), Line("S", "X", 2)}, {{"P", 1}, {"S", 1}}, {{"S", 2}, {"X", 7}}},
         "5",
         true,
         "X"},
        // 1.5 S per P in whole units: 3 P need 4.5 S, so 5 are built, and
        // 5 X are more than the 4.5 in stock; 2 P build 3 S.
        {"whole builds of a sub-assembly",
         {{Line("P", "S", 3), Line("S", "X", 1)}, {{"P", 2}, {"S", 1}}, {{"X", 4.5}}},
         "2",
         true,
         "X"},
        // The same with a fractional base quantity of S (still 1 X per S):
        // nothing is rounded, 3 P need 4.5 S built from the 4.5 X.
        {"fractional base quantity",
         {{Line("P", "S", 3), Line("S", "X", 0.5)}, {{"P", 2}, {"S", 0.5}}, {{"X", 4.5}}},
         "3",
         false,
         "X"},
        // Parts may be needed in fractions of their units: 0.3 X per P
        // against 1 X still gives whole P.
        {"fractional part of whole products",
         {{Line("P", "X", 0.3)}, {{"P", 1}}, {{"X", 1}}},
         "3",
         true,
         "X"},
        {"a part without stock limits to 0",
         {{Line("P", "X", 1), Line("P", "Y", 2)}, {{"P", 1}}, {{"X", 9}}},
         "0",
         true,
         "Y"},
        {"negative stock counts as none",
         {{Line("P", "X", 1)}, {{"P", 1}}, {{"X", -4}}},
         "0",
         true,
         "X"},
        {"two parts run short together",
         {{Line("P", "X", 2), Line("P", "Y", 3)}, {{"P", 1}}, {{"X", 8}, {"Y", 12}}},
         "4",
         true,
         "X,Y"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        const TBuildableQuantity result = CalculateBuildableQuantity(item.Plant.Inputs(), "P");
        EXPECT_EQ(FloatToStr(result.Quantity), item.Quantity);
        EXPECT_EQ(result.WholeUnits, item.Whole);
        EXPECT_FALSE(result.Unlimited);
        EXPECT_EQ(Limiting(result), item.Limiting);
    }
}

TEST(BuildableQuantityTest, FractionalLimitPrintsAsTheExactQuotient) {
    // 0.15 X per 0.5 P against 1 X: the limit is 1 / 0.3.
    const TPlant plant{{Line("P", "X", 0.15)}, {{"P", 0.5}}, {{"X", 1}}};
    const TBuildableQuantity result = CalculateBuildableQuantity(plant.Inputs(), "P");
    EXPECT_FALSE(result.WholeUnits);
    EXPECT_EQ(FloatToStr(result.Quantity), "3.33333333333333");
    EXPECT_GT(result.NextQuantity, result.Quantity);
    EXPECT_EQ(Limiting(result), "X");
}

TEST(BuildableQuantityTest, UsesShowLevelsAndWhatIsBuilt) {
    // S is used by P and by T (below P); its level is the deeper one.
    const TPlant plant{{Line("P", "S", 1), Line("P", "T", 1), Line("T", "S", 1), Line("S", "X", 1)},
                       {{"P", 1}, {"S", 1}, {"T", 1}},
                       {{"S", 1}, {"X", 5}, {"P", 4}}};
    const TBuildableQuantity result = CalculateBuildableQuantity(plant.Inputs(), "P");
    // n P: n T built, S 2n, 1 from stock, 2n - 1 built from X: n = 3.
    EXPECT_EQ(result.Quantity, 3);
    struct TUse {
        const char* Material;
        int Level;
        double Needed, FromStock, Built;
    };
    const TUse expected[] = {
        {"P", 0, 3, 0, 3}, {"T", 1, 3, 0, 3}, {"S", 2, 6, 1, 5}, {"X", 3, 5, 5, 0}};
    ASSERT_EQ(result.Uses.size(), 4u);
    for (size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(expected[index].Material);
        EXPECT_EQ(result.Uses[index].Material, expected[index].Material);
        EXPECT_EQ(result.Uses[index].Level, expected[index].Level);
        EXPECT_EQ(result.Uses[index].Needed, expected[index].Needed);
        EXPECT_EQ(result.Uses[index].FromStock, expected[index].FromStock);
        EXPECT_EQ(result.Uses[index].Built, expected[index].Built);
    }
    ASSERT_EQ(result.Limiting.size(), 1u);
    EXPECT_EQ(result.Limiting[0].Needed, 7);  // 4 P: S 8, 7 built
}

TEST(BuildableQuantityTest, NoPartNeededIsUnlimited) {
    const TPlant plant{{Line("P", "X", 0)}, {{"P", 1}}, {}};
    const TBuildableQuantity result = CalculateBuildableQuantity(plant.Inputs(), "P");
    EXPECT_TRUE(result.Unlimited);
    EXPECT_EQ(result.Quantity, 1e15);
}

TEST(BuildableQuantityTest, RefusalsNameTheFault) {
    struct TCase {
        const char* Name;
        TPlant Plant;
        const char* Product;
        const char* Message;
    };
    const TCase cases[] = {
        {"unknown product",
         {{Line("P", "X", 1)}, {{"P", 1}}, {}},
         "Q",
         "The product Q is not in the table \"Products\"."},
        {"no bill",
         {{Line("P", "X", 1)}, {{"P", 1}, {"Q", 1}}, {}},
         "Q",
         "The product Q has no bill of materials, so nothing of it can be built."},
        {"zero base of a sub-assembly",
         {{Line("P", "S", 1), Line("S", "X", 1)}, {{"P", 1}, {"S", 0}}, {}},
         "P",
         "The product S has no valid base quantity (\"ProductBaseQuantity\" is 0, negative or "
         "empty), so the requirements of its components cannot be calculated. Please, correct "
         "it in the table \"Products\"."},
        {"sub-assembly not a product",
         {{Line("P", "S", 1), Line("S", "X", 1)}, {{"P", 1}}, {}},
         "P",
         "The product S has a bill of materials but is not in the table \"Products\", so its "
         "base quantity is unknown and it cannot be built."},
        {"negative line",
         {{Line("P", "X", -1)}, {{"P", 1}}, {}},
         "P",
         "The bill of materials of P has a negative quantity of X, so the buildable quantity "
         "cannot be searched."},
        {"cycle below the product",
         {{Line("P", "A", 1), Line("A", "B", 1), Line("B", "A", 1)},
          {{"P", 1}, {"A", 1}, {"B", 1}},
          {}},
         "P",
         "The bills of materials contain a cycle: A -> B -> A. A product is, directly or "
         "through its sub-products, its own component, so the dependent production orders "
         "would be added without end. The calculation is stopped. Please, correct the bills "
         "of materials in the table \"Boms\"."},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        try {
            CalculateBuildableQuantity(item.Plant.Inputs(), item.Product);
            ADD_FAILURE() << "no error";
        } catch (const EMervaneError& error) {
            EXPECT_STREQ(error.what(), item.Message);
        }
    }
}

}  // namespace
