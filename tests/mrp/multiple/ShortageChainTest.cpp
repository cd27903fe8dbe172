// The derivation chain of a shortage on hand-made results: priority order
// whatever order the rows are stored in, productions reached once, sums that
// do or do not add up, the origin of orders from their comments, and the
// purchase steps of each kind of lot-size rule.

#include <gtest/gtest.h>

#include "mrp/ShortageChain.h"
#include "platform/Error.h"

namespace {

// Builds one result row and derives both shortages from it, clipped at zero. For example, Row(2,
// "Q", "X", 10, 8, 27, 20) gives Shortage 2 and ShortageTotal 27 - 20 = 7.
TResultComponent Row(int32_t order, const std::string& product, const std::string& component,
                     double required, double available, double requiredTotal, double stock) {
    TResultComponent row;
    row.OrderId = order;
    row.Product = product;
    row.Component = component;
    row.Units = "pcs";
    row.Required = required;
    row.Available = available;
    row.RequiredTotal = requiredTotal;
    row.AvailableTotal = stock;
    row.Shortage = required > available ? required - available : 0;
    row.ShortageTotal = requiredTotal > stock ? requiredTotal - stock : 0;
    return row;
}

// The comment field is what ReadOrderHistory reads to tell how the order came about; an empty
// comment reads as "entered".
TResultOrder Order(int32_t id, const std::string& name, const std::string& product, double target,
                   const std::string& comment = "") {
    return {id, name, product, "", "pcs", comment, target};
}

// The shortage comes before the purchase quantity, so the two can differ when a lot-size rule
// changed the item.
TResultPurchase Purchase(int32_t id, const std::string& component, double shortage, double quantity,
                         const std::string& comment = "") {
    return {id, component, "", "pcs", comment, shortage, quantity};
}

// An empty rule table: no material has a lot-size rule, so the production notes stay empty.
const TQuantityConstraintTable kNoRules{std::unordered_map<std::string, TQuantityConstraint>()};

// X is required by three orders, stored out of priority order: 12 of the
// stock of 20 go to order 1, the remaining 8 to order 2 (short 2), order 3
// gets nothing (short 5). Order 3 is of sub-assembly S, which the order of
// P is short of; P is also made by order 2.
TMRPResults SharedResults() {
    TMRPResults results;
    // Order 3 is stored first and carries the appended-order note, so its history reads
    // AppendedByExplosion.
    results.Orders = {Order(3, "Auto3", "S", 5,
                            "Mervane: Automatically appended production "
                            "order by Mervane."),
                      Order(1, "O1", "P", 6), Order(2, "O2", "Q", 10)};
    // The rows are stored against priority order, 3, 2, 1. The X rows share the totals 27 required
    // and 20 in stock, so the shortage total of X is 7.
    results.Components = {
        Row(3, "S", "X", 5, 0, 27, 20),
        Row(2, "Q", "X", 10, 8, 27, 20),
        Row(1, "P", "X", 12, 20, 27, 20),
        Row(1, "P", "S", 6, 1, 6, 1),
    };
    // The one purchase item of X covers exactly its shortage total of 7.
    results.Purchases = {Purchase(1, "X", 7, 7)};
    return results;
}

TEST(ShortageChainTest, RequirementsInPriorityOrderAddUpToTheShortageTotal) {
    // The list {"P", "Q", "S"} names the products. X is not in it, so the chain treats X as
    // bought, not made.
    const TShortageChain chain = ExplainShortage(SharedResults(), {"P", "Q", "S"}, kNoRules, "X");
    const TChainShortage& shortage = chain.Shortage;
    ASSERT_EQ(shortage.Requirements.size(), 3u);
    // The 20 in stock are handed out by order id: 12 to order 1, the 8 left to order 2 (short 2 of
    // 10), none to order 3 (short 5).
    const double expected[][3] = {{12, 12, 0}, {10, 8, 2}, {5, 0, 5}};  // required, given, short
    for (size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // The requirements come out sorted 1, 2, 3, though the rows were stored 3, 2, 1.
        EXPECT_EQ(shortage.Requirements[index].OrderId, static_cast<int32_t>(index + 1));
        EXPECT_EQ(shortage.Requirements[index].Required, expected[index][0]);
        EXPECT_EQ(shortage.Requirements[index].Allocated, expected[index][1]);
        EXPECT_EQ(shortage.Requirements[index].Shortage, expected[index][2]);
    }
    // ShortageTotal is 27 - 20 from the totals; ShortageSum is 0 + 2 + 5 from the rows. They
    // match, so AddsUp is true.
    EXPECT_EQ(shortage.ShortageTotal, 7);
    EXPECT_EQ(shortage.ShortageSum, 7);
    EXPECT_TRUE(shortage.AddsUp);
    // Only the order of S is explained upwards: neither P nor Q is short as a
    // component.
    EXPECT_EQ(shortage.Requirements[0].Production, -1);
    EXPECT_EQ(shortage.Requirements[1].Production, -1);
    // Production is an index into chain.Productions, or -1 where no production explains the
    // requirement.
    ASSERT_GE(shortage.Requirements[2].Production, 0);
    const TChainProduction& production =
        chain.Productions[static_cast<size_t>(shortage.Requirements[2].Production)];
    EXPECT_EQ(production.Product, "S");
    EXPECT_EQ(production.PlannedTotal, 5);
    // S is required 6 with 1 in stock, so its shortage total of 5 matches the 5 its order plans.
    EXPECT_EQ(production.Shortage.ShortageTotal, 5);
    ASSERT_EQ(production.Shortage.Requirements.size(), 1u);
    // S is short only in the row of O1, so the chain goes up through that order alone.
    EXPECT_EQ(production.Shortage.Requirements[0].Order, "O1");
    EXPECT_EQ(production.Orders.at(0).History.Origin, TOrderOrigin::AppendedByExplosion);
    EXPECT_FALSE(chain.IsProduct);
    EXPECT_TRUE(chain.OnPurchaseList);
}

TEST(ShortageChainTest, AProductReachedTwiceIsExplainedOnceAndThenReferred) {
    // Two orders of S need X; S is short as a component of O1.
    TMRPResults results;
    results.Orders = {Order(1, "O1", "P", 4), Order(2, "A2", "S", 3), Order(3, "A3", "S", 1)};
    results.Components = {Row(1, "P", "S", 4, 0, 4, 0), Row(2, "S", "X", 3, 0, 4, 0),
                          Row(3, "S", "X", 1, 0, 4, 0)};
    // Two orders make S, but S is explained once, so there is one production.
    const TShortageChain chain = ExplainShortage(results, {"P", "S"}, kNoRules, "X");
    EXPECT_EQ(chain.Productions.size(), 1u);
    int productions = 0;
    int referred = 0;
    // The nodes show the production of S twice: once in full and once as a line that refers back
    // to it.
    for (const TChainNode& node : ShortageChainNodes(chain)) {
        if (node.Kind != TChainNodeKind::Production) continue;
        ++productions;
        if (node.Text == "why S is made: see above") ++referred;
    }
    EXPECT_EQ(productions, 2);
    EXPECT_EQ(referred, 1);
}

TEST(ShortageChainTest, ALotRuleOfASubAssemblyExplainsTheQuantityAboveItsShortage) {
    // S is short 7 for O1; its order plans 10, what its batches of 5 make.
    TMRPResults results;
    results.Orders = {Order(1, "O1", "P", 7), Order(2, "A2", "S", 10)};
    results.Components = {Row(1, "P", "S", 7, 0, 7, 0), Row(2, "S", "X", 10, 0, 10, 0)};
    using TRules = std::unordered_map<std::string, TQuantityConstraint>;
    // Batches of 5 on a shortage of 7 give 10. That equals the quantity the order of S plans, so
    // the note says the rule makes 10 of 7.
    const TShortageChain batches = ExplainShortage(
        results, {"P", "S"},
        TQuantityConstraintTable(TRules{{"S", TQuantityConstraint{true, 0, 0, 5}}}), "X");
    ASSERT_EQ(batches.Productions.size(), 1u);
    EXPECT_EQ(batches.Productions[0].LotRuleNote,
              "lot-size rule of S: discrete, MultipleQuantity 5; it makes 10 pcs of 7 pcs");
    // A rule that would make another quantity is named, with no claim.
    const TShortageChain other = ExplainShortage(
        results, {"P", "S"},
        TQuantityConstraintTable(TRules{{"S", TQuantityConstraint{true, 0, 0, 4}}}), "X");
    // Batches of 4 would give 8, not the 10 planned, so the note names the rule without saying
    // what it makes.
    EXPECT_EQ(other.Productions[0].LotRuleNote, "lot-size rule of S: discrete, MultipleQuantity 4");
    // Without a rule nothing is said.
    EXPECT_EQ(ExplainShortage(results, {"P", "S"}, kNoRules, "X").Productions[0].LotRuleNote, "");
}

TEST(ShortageChainTest, ARowsSumThatDiffersFromTheTotalIsSaid) {
    // A negative requirement hands stock back to the orders after it, so the
    // rows no longer add up to required total - stock.
    TMRPResults results;
    results.Orders = {Order(1, "O1", "P", 1), Order(2, "O2", "P", 1)};
    // The first row is short 10 (20 required, 10 available). The second row, -5, is short 0. The
    // rows sum to 10, but the total is 15 - 10 = 5.
    TResultComponent first = Row(1, "P", "X", 20, 10, 15, 10);
    TResultComponent second = Row(2, "P", "X", -5, 0, 15, 10);
    results.Components = {first, second};
    const TShortageChain chain = ExplainShortage(results, {"P"}, kNoRules, "X");
    EXPECT_EQ(chain.Shortage.ShortageSum, 10);
    EXPECT_EQ(chain.Shortage.ShortageTotal, 5);
    EXPECT_FALSE(chain.Shortage.AddsUp);
    const std::vector<TChainNode> nodes = ShortageChainNodes(chain);
    bool said = false;
    // Only the last Sum node decides, since each one overwrites the flag.
    for (const TChainNode& node : nodes) {
        if (node.Kind == TChainNodeKind::Sum) {
            said = node.Text.find("not to the shortage total 5 pcs") != std::string::npos;
        }
    }
    EXPECT_TRUE(said);
}

TEST(ShortageChainTest, AComponentOutsideTheResultsIsRefused) {
    try {
        // The empty product list does not matter here: NOPE is neither in a component row nor in a
        // purchase, so the call must throw with this message.
        ExplainShortage(SharedResults(), {}, kNoRules, "NOPE");
        FAIL() << "no error";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(),
                     "The component NOPE is not in the results of the last calculation (it is "
                     "neither a component of an active order nor on the purchase list).");
    }
}

TEST(ShortageChainTest, ASubAssemblyIsMadeNotBought) {
    // S is in the product list and has no purchase item, so the chain explains its own production,
    // not a purchase.
    const TShortageChain chain = ExplainShortage(SharedResults(), {"P", "Q", "S"}, kNoRules, "S");
    EXPECT_TRUE(chain.IsProduct);
    EXPECT_FALSE(chain.OnPurchaseList);
    ASSERT_GE(chain.OwnProduction, 0);
    const std::vector<TChainNode> nodes = ShortageChainNodes(chain);
    ASSERT_GE(nodes.size(), 2u);
    // The chain ends at the planned order that makes S, Auto3.
    EXPECT_EQ(nodes.back().Kind, TChainNodeKind::PlannedOrder);
    EXPECT_EQ(nodes.back().Order, "Auto3");
}

TEST(ShortageChainTest, OrderHistoryComesFromTheCalculationsNotes) {
    struct TCase {
        const char* Comment;
        const char* Text;
    };
    // The table expects the note at the very start to mean appended, and a leading space to mean
    // split off by a lot-size rule. A note after other text means raised, and a change note after
    // the appended note adds "lot-size rule applied".
    const TCase cases[] = {
        {"", "entered"},
        {"Rush", "entered"},
        {"Mervane: Automatically appended production order by Mervane.",
         "appended by the explosion"},
        {" Mervane: Automatically appended production order by Mervane.",
         "split off by a lot-size rule"},
        {"RushMervane: Production quantity automatically increased by Mervane.",
         "raised by the explosion"},
        {"Mervane: Automatically appended production order by Mervane. Mervane: Order "
         "automatically changed by Mervane. Production quantity changed from: 3 to: 5 pcs.",
         "appended by the explosion, lot-size rule applied"},
        {" Mervane: Production quantity automatically changed by Mervane.",
         "entered, consolidated"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Comment);
        EXPECT_EQ(OrderHistoryText(ReadOrderHistory(item.Comment)), item.Text);
    }
}

// ---- purchase steps -----------------------------------------------------------

std::vector<std::string> StepTexts(const std::vector<TResultPurchase>& purchases,
                                   const TQuantityConstraint* rule, double shortage) {
    // Builds one order of P short of X by the given amount, with no stock, so the shortage total
    // of X equals that amount. A rule, if one is given, is registered for X only.
    TMRPResults results;
    results.Orders = {Order(1, "O1", "P", 1)};
    results.Components = {Row(1, "P", "X", shortage, 0, shortage, 0)};
    results.Purchases = purchases;
    std::unordered_map<std::string, TQuantityConstraint> rules;
    if (rule != nullptr) rules.emplace("X", *rule);
    const TShortageChain chain =
        ExplainShortage(results, {"P"}, TQuantityConstraintTable(rules), "X");
    std::vector<std::string> texts;
    for (const TPurchaseStep& step : chain.PurchaseSteps) texts.push_back(step.Text);
    return texts;
}

// These notes are added to purchase comments; the cases join them to mark an item as changed by
// the rule, split off from another item, or consolidated.
const char* kChanged =
    " Mervane: component purchase requirement automatically changed by Mervane. Purchase "
    "quantity changed from: 1 to: 2 pcs.";
const char* kSplit = " Mervane: Automatically appended purchase list item by Mervane.";
const char* kFused = " Mervane: Purchase quantity automatically changed by Mervane.";

TEST(PurchaseStepsTest, EachRuleIsExplainedStepByStep) {
    struct TCase {
        const char* Name;
        TQuantityConstraint Rule;
        double Shortage;
        std::vector<TResultPurchase> Items;
        std::vector<std::string> Steps;
    };
    // Each case lists every step text in order. For example, multiple 25 with minimum 40 turns 12
    // into 50, since 40 is not a whole multiple, and the 38 added is reported as coming from the
    // lot sizes.
    const std::vector<TCase> cases = {
        {"whole multiples",
         {true, 0, 0, 25},
         12,
         {Purchase(1, "X", 12, 25, kChanged)},
         {"shortage total: 12 pcs", "lot-size rule of X: discrete, MultipleQuantity 25",
          "lot 1: 25 pcs for the remaining 12 pcs, raised by 13 pcs to a whole multiple of 25",
          "purchase quantity: 25 pcs = shortage total 12 pcs + 13 pcs from the lot sizes"}},
        {"minimum of whole multiples",
         {true, 40, 0, 25},
         12,
         {Purchase(1, "X", 12, 50, kChanged)},
         {"shortage total: 12 pcs",
          "lot-size rule of X: discrete, MultipleQuantity 25, MinQuantity 40",
          "lot 1: 50 pcs for the remaining 12 pcs, raised by 38 pcs to the minimum lot",
          "purchase quantity: 50 pcs = shortage total 12 pcs + 38 pcs from the lot sizes"}},
        {"split and not consolidated",
         {false, 0, 100, 0},
         250,
         {Purchase(1, "X", 250, 100, kChanged), Purchase(2, "X", 250, 100, kSplit),
          Purchase(3, "X", 250, 50, kSplit)},
         {"shortage total: 250 pcs", "lot-size rule of X: not discrete, MaxQuantity 100",
          "lot 1: 100 pcs of the remaining 250 pcs: the largest lot the rule allows",
          "lot 2: 100 pcs of the remaining 150 pcs: the largest lot the rule allows",
          "lot 3: the remaining 50 pcs",
          "not consolidated: 3 purchase items, 100 + 100 + 50 = 250 pcs",
          "purchase quantity: 250 pcs, the shortage total"}},
        {"a rule that changes nothing",
         {false, 5, 0, 0},
         12,
         {Purchase(1, "X", 12, 12)},
         {"shortage total: 12 pcs",
          "lot-size rule of X: not discrete, MinQuantity 5: it leaves 12 pcs as it is",
          "purchase quantity: 12 pcs, the shortage total"}},
        {"constraints switched off",
         {false, 60, 0, 0},
         12,
         {Purchase(1, "X", 12, 12)},
         {"shortage total: 12 pcs",
          "lot-size rule of X: not discrete, MinQuantity 60: not applied (quantity constraints "
          "were switched off for the calculation)",
          "purchase quantity: 12 pcs, the shortage total"}},
        {"edited by hand",
         {false, 60, 100, 0},
         130,
         {Purchase(1, "X", 130, 170, std::string(kChanged) + kFused)},
         {"shortage total: 130 pcs",
          "lot-size rule of X: not discrete, MinQuantity 60, MaxQuantity 100",
          "lot 1: 100 pcs of the remaining 130 pcs: the largest lot the rule allows",
          "lot 2: 60 pcs for the remaining 30 pcs, raised by 30 pcs to the minimum lot",
          "consolidated into one purchase item: 100 + 60 = 160 pcs", "purchase quantity: 170 pcs",
          "the purchase list holds 170 pcs, not the 160 pcs these steps give: the list was "
          "edited, or the lot-size rule changed, after the calculation"}},
    };
    // Each case passes its own rule by address; the rule is copied into the table inside
    // StepTexts.
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(StepTexts(item.Items, &item.Rule, item.Shortage), item.Steps);
    }
    // This trace stays in force to the end of the test. It covers the call with a null rule, where
    // the steps must say that X has no lot-size rule and buy the shortage total as it is.
    SCOPED_TRACE("no rule");
    EXPECT_EQ(StepTexts({Purchase(1, "X", 7.5, 7.5)}, nullptr, 7.5),
              (std::vector<std::string>{"shortage total: 7.5 pcs", "no lot-size rule for X",
                                        "purchase quantity: 7.5 pcs, the shortage total"}));
}

}  // namespace
