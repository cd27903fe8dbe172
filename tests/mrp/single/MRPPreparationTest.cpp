/*
 * Checks how orders and products get into the active-orders list (MultipleMRPProducts) and how
 * that list is reordered. Each test starts from the fixture's temporary folder, with two products
 * and five orders written as CSV and read by Load(). The scripted dialogs queue the answers and
 * record the questions and messages. Appending runs through the record rules, so a doubtful order
 * raises a question whose answer decides whether its row is kept. Most tests also check that
 * CalculationInProgress ends false and that no grid is left frozen. Rows are compared as
 * "field|field" strings built by Rows(), which never moves the cursor.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MRPSingleFixture.h"
#include "mrp/MRPPreparation.h"
#include "platform/Error.h"

namespace {

using Strings = std::vector<std::string>;

// The columns Active() joins, in the order its strings show them: id, order, product, description,
// base, target, units, comment.
const Strings kActiveFields = {
    "MultipleMRPProductsId", "Order",        "Product", "ProductDescription", "ProductBaseQuantity",
    "ProductTargetQuantity", "ProductUnits", "Comment"};

class MRPPreparation : public MrpSingleTest {
  protected:
    void SetUp() override {
        MrpSingleTest::SetUp();
        // P0 has base quantity 0 on purpose, to raise the zero-base question when an order for it
        // is appended.
        WriteTable("Products", kProductsHeader,
                   {R"(1;"P1";"Pump";2;"pcs";"")", R"(2;"P0";"Zero base";0;"pcs";"")"});
        // O-3 names a product that Products lacks, O-4 has an empty target and O-5 a zero target,
        // so each doubtful case appears once besides P0's zero base.
        WriteTable("Orders", kOrdersHeader,
                   {R"(1;"O-1";"P1";"";10;"";"first")", R"(2;"O-2";"P0";"";5;"";"")",
                    R"(3;"O-3";"UNKNOWN";"Unknown thing";7;"box";"")", R"(4;"O-4";"P1";"";;"";"")",
                    R"(5;"O-5";"P1";"";0;"";"")"});
        Load();
    }

    Strings Active() const { return Rows(module->MultipleMRPProducts, kActiveFields); }

    void GoToOrder(const std::string& order) {
        // The located record becomes the current order; the helper fails the test if the code is
        // not in Orders.
        ASSERT_TRUE(module->Orders.Locate("Order", TVariant(order)));
    }
};

TEST_F(MRPPreparation, AppendAllOrdersAsksAboutEachDoubtfulOrder) {
    // O-2 is made current first, so the check on the Orders cursor at the end shows that appending
    // all orders puts it back where it was.
    GoToOrder("O-2");
    // Only one input answer is queued, for the base quantity of UNKNOWN; cancelling leaves that
    // base at 0, as row 3 of the list shows.
    dialogs.InputAnswers.push_back(std::nullopt);  // base quantity of UNKNOWN: cancelled
    AppendAllOrdersToCalculation();
    EXPECT_EQ(Active(), (Strings{"1|O-1|P1|Pump|2|10|pcs|first", "2|O-2|P0|Zero base|0|5|pcs|",
                                 "3|O-3|UNKNOWN|Unknown thing|0|7|box|", "4|O-4|P1|Pump|2|0|pcs|",
                                 "5|O-5|P1|Pump|2|0|pcs|"}));
    const Strings questions = dialogs.Questions();
    // Four questions come up: P0's zero base, the missing UNKNOWN, and the zero targets of O-4 and
    // O-5. All five rows are still appended.
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[0],
              "In the table \"Products\", for the product: P0, field \"ProductBaseQuantity\" is 0. "
              "This will cause MRP calculation to fail!\r\nYou should check the corresponding "
              "record in the table \"Products\" and correct this. \"ProductBaseQuantity\" field "
              "must be valid numeric value and must not be 0 or null.\r\nIf you correct the value "
              "in the table \"Products\", the corresponding value in the list of active orders "
              "will be automatically updated.\r\nAre you sure you want to append this order?");
    EXPECT_EQ(questions[1],
              "In the table \"Orders\", row ID: 3, a product: UNKNOWN is listed. However, I could "
              "not find corresponding product UNKNOWN in the table \"Products\". \r\nThere must be "
              "valid record for the product in the table \"Products\", as well as valid "
              "corresponding records in the \"BOMS\" table. Otherwise, MRP calculation will fail! "
              "\r\nAre you sure you want to append this order?");
    EXPECT_EQ(questions[2],
              "In the table \"Orders\", row ID: 4, a product: P1 is listed, with target production "
              "quantity set to 0.\r\nProduction target quantity must be valid numeric value and "
              "must not be 0 or Null. Otherwise, MRP calculation will fail! \r\nIf you append this "
              "production order, you can manually correct the target quantity afterwards.\r\nDo "
              "you want to append this order?");
    // The empty quantity of O-4 was read as 0 when Orders was loaded (its
    // record rule turns null into 0), so O-4 and O-5 get the same question.
    EXPECT_EQ(questions[3], "In the table \"Orders\", row ID: 5" + questions[2].substr(32));
    EXPECT_EQ(dialogs.Messages(),
              (Strings{"I will append all orders to the list of active productions orders.\r\nIn "
                       "order to prevent invalid data that could crash application, Mervane will "
                       "validate data during appending.\r\nPlease, be patient...",
                       "Appending finished. Review the list of active orders."}));
    EXPECT_EQ(Text(module->Orders, "Order"), "O-2");
    EXPECT_FALSE(CalculationInProgress);
    ExpectControlsEnabled();
}

TEST_F(MRPPreparation, NoAbandonsOnlyThatOrder) {
    // No to the zero base of P0 and to the missing UNKNOWN; Yes to the rest.
    dialogs.Answers = {TModalResult::No, TModalResult::No};
    AppendAllOrdersToCalculation();
    // Only the abandoned orders are missing; the kept ones stay in Orders order.
    EXPECT_EQ(Rows(module->MultipleMRPProducts, {"Order"}), (Strings{"O-1", "O-4", "O-5"}));
    // The ids are consecutive from 1, leaving no gap where the two abandoned orders would have
    // been.
    EXPECT_EQ(Rows(module->MultipleMRPProducts, {"MultipleMRPProductsId"}),
              (Strings{"1", "2", "3"}));
}

// All orders are looked up in one pass over the products; the rows must be
// those that one statement per order gives, also for a code that Products
// holds twice (the first row counts) and for codes that differ in case only.
TEST_F(MRPPreparation, AppendingAllEqualsAppendingEachOrder) {
    // The products are rewritten: P1 twice with different data, p1 differing only in case, and a
    // code holding a quote.
    WriteTable("Products", kProductsHeader,
               {R"(1;"P1";"Pump";2;"pcs";"")", R"(2;"P1";"Pump, second row";9;"box";"")",
                R"(3;"p1";"Lower case";4;"kg";"")", R"(4;"O'Neil";"Quoted";3;"pcs";"")"});
    WriteTable("Orders", kOrdersHeader,
               {R"(1;"O-1";"P1";"";10;"";"")", R"(2;"O-2";"p1";"";5;"";"")",
                R"(3;"O-3";"O'Neil";"";7;"";"")", R"(4;"O-4";"P1";"";1;"";"")"});
    Load();
    AppendAllOrdersToCalculation();
    const Strings together = Active();
    // O-1 and O-4 take the first P1 row (Pump, 2, pcs), and O-2 gets the p1 row, not P1's.
    EXPECT_EQ(together, (Strings{"1|O-1|P1|Pump|2|10|pcs|", "2|O-2|p1|Lower case|4|5|kg|",
                                 "3|O-3|O'Neil|Quoted|3|7|pcs|", "4|O-4|P1|Pump|2|1|pcs|"}));
    // No MultipleMRPProducts file exists here, so reloading opens the active list empty again
    // before appending order by order.
    Load();
    {
        // The guard is held as Load holds it, to keep the rules silent while each order is
        // appended by the product code of the current Orders record.
        TCalculationInProgressGuard appending;
        module->Orders.First();
        while (!module->Orders.Eof()) {
            AppendOrderToCalculation(Text(module->Orders, "Product"));
            module->Orders.Next();
        }
    }
    EXPECT_EQ(Active(), together);
}

TEST_F(MRPPreparation, AFailingProductStatementLeavesNothingHalfDone) {
    // The product table cannot be read by the statement any more.
    std::filesystem::remove(folder + "/Products.csv");
    // A directory now has the table file's name, so the statement reading Products fails, not the
    // folder's lookup of the file.
    std::filesystem::create_directory(folder + "/Products.csv");
    // The error reaches the caller, yet nothing is half appended, the closing message is still
    // shown and the in-progress flag is cleared.
    EXPECT_THROW(AppendAllOrdersToCalculation(), EMervaneError);
    EXPECT_EQ(module->MultipleMRPProducts.RecordCount(), 0);
    EXPECT_EQ(dialogs.Messages().back(), "Appending finished. Review the list of active orders.");
    EXPECT_FALSE(CalculationInProgress);
    ExpectControlsEnabled();
    GoToOrder("O-1");
    // The single-order path raises too, and leaves its query dataset closed.
    EXPECT_THROW(AppendCurrentOrderToCalculation(), EMervaneError);
    EXPECT_FALSE(module->NimbQueryDataSetQryProductToMultipleMRPProducts.Active());
    ExpectControlsEnabled();
}

TEST_F(MRPPreparation, BaseQuantityOfAnUnknownProductFromTheInputBox) {
    struct TInputCase {
        const char* Name;
        std::optional<std::string> Input;
        const char* Base;
        bool InvalidMessage;
    };
    // The input-box outcomes for the base of UNKNOWN: cancel gives 0, a number is taken as typed,
    // and anything else falls back to the order's target 7 with a message.
    const std::vector<TInputCase> cases = {
        {"cancelled", std::nullopt, "0", false},
        {"a number", std::string("2.5"), "2.5", false},
        {"not a number", std::string("abc"), "7", true},
    };
    for (const TInputCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Reloading and clearing the dialogs give each case an empty active list and empty records
        // of questions and messages.
        Load();
        dialogs.Clear();
        dialogs.InputAnswers = {test.Input};
        GoToOrder("O-3");
        {
            TCalculationInProgressGuard appending;
            AppendOrderToCalculation("UNKNOWN");
        }
        EXPECT_EQ(
            Rows(module->MultipleMRPProducts, {"ProductBaseQuantity", "ProductTargetQuantity"}),
            (Strings{std::string(test.Base) + "|7"}));
        const Strings messages = dialogs.Messages();
        if (test.InvalidMessage) {
            EXPECT_EQ(messages,
                      (Strings{"Invalid value! Product base quantity must be valid number. Setting "
                               "value to be the same as \"ProductTargetQuantity\": 7"}));
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST_F(MRPPreparation, SelectedOrderGoesThroughTheFullRecordRule) {
    GoToOrder("O-5");
    AppendCurrentOrderToCalculation();
    // Yes to the zero target; the rule of the active orders then gives the
    // order its product's base quantity as target, with its note.
    EXPECT_EQ(Active(), (Strings{"1|O-5|P1|Pump|2|2|pcs|Mervane: \"ProductTargetQuantity\" "
                                 "automatically changed by Mervane to default value "
                                 "(\"ProductBaseQuantity\")."}));
    // rfind with position 0 returns 0 only when the message begins with the given text, so this is
    // a prefix check.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].rfind("Invalid input of the production target quantity", 0),
              0u);
}

TEST_F(MRPPreparation, SelectedProductIsAppendedWithItsBaseQuantity) {
    ASSERT_TRUE(module->Products.Locate("Product", TVariant("P1")));
    // Appends the current Products record twice; duplicates are not merged, and each row has an
    // empty order and its base quantity 2 as target.
    AppendProductToCalculation();
    AppendProductToCalculation();
    EXPECT_EQ(Active(), (Strings{"1||P1|Pump|2|2|pcs|", "2||P1|Pump|2|2|pcs|"}));
    // The two produced-quantity fields start as False and 0 on each appended row.
    EXPECT_EQ(
        Rows(module->MultipleMRPProducts, {"QuantityCanBeProduced", "QuantityThatCanBeProduced"}),
        (Strings{"False|0", "False|0"}));
    ExpectControlsEnabled();
}

TEST_F(MRPPreparation, MovingAnOrderRenumbersTheList) {
    // Three active orders where An has target n and only A3 has a comment, so the loop below can
    // tell whether every field moved with its order.
    WriteTable(
        "MultipleMRPProducts", kActiveOrdersHeader,
        {R"(1;"A1";"P1";"Pump";2;1;"pcs";False;0;"")", R"(2;"A2";"P1";"Pump";2;2;"pcs";False;0;"")",
         R"(3;"A3";"P1";"Pump";2;3;"pcs";False;0;"c3")"});
    struct TMoveCase {
        const char* Name;
        int From;  // record number made current
        std::function<void()> Move;
        const char* Orders;
        int Current;
    };
    // Position 7 lies beyond the three rows, and the moved row ends up last, at record 3.
    const std::vector<TMoveCase> cases = {
        {"last to the beginning", 3, MoveProductOrderToBeginning, "A3 A1 A2", 1},
        {"first upwards stays first", 1, MoveProductOrderUpwards, "A1 A2 A3", 1},
        {"first downwards", 1, MoveProductOrderDownwards, "A2 A1 A3", 2},
        {"last downwards stays last", 3, MoveProductOrderDownwards, "A1 A2 A3", 3},
        {"first to the end", 1, MoveProductOrderToEnd, "A2 A3 A1", 3},
        {"middle to position 7", 2, [] { MoveProductOrder(7); }, "A1 A3 A2", 3},
    };
    for (const TMoveCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Reloading restores A1 A2 A3 from the file before each case, so the cases do not build on
        // one another.
        Load();
        TNimbQueryDataSet& active = module->MultipleMRPProducts;
        // Record numbers count from 1, so 3 makes the last order current.
        active.SetRecNo(test.From);
        // A component row linked to the old numbering.
        TNimbQueryDataSet& components = module->MultipleMRPComponents;
        // A component row tied to id 1; after any move the components dataset must be open and
        // empty.
        components.Append();
        components.FieldByName("MultipleMRPProductsId").SetAsInteger(1);
        components.FieldByName("Product").SetAsString("P1");
        components.FieldByName("Component").SetAsString("X");
        components.Post();
        test.Move();
        std::string orders;
        for (const std::string& order : Rows(active, {"Order"})) {
            orders += (orders.empty() ? "" : " ") + order;
        }
        EXPECT_EQ(orders, test.Orders);
        EXPECT_EQ(Rows(active, {"MultipleMRPProductsId"}), (Strings{"1", "2", "3"}));
        EXPECT_EQ(active.RecNo(), test.Current);
        // Every field travels with its order: An has target n, A3 its comment.
        for (const std::string& row : Rows(active, {"Order", "ProductTargetQuantity", "Comment"})) {
            // The digit after "A" gives the expected target, and "3" gives the expected comment.
            const std::string number = row.substr(1, 1);
            EXPECT_EQ(row, "A" + number + "|" + number + "|" + (number == "3" ? "c3" : ""));
        }
        EXPECT_TRUE(components.Active());
        EXPECT_EQ(components.RecordCount(), 0);
        EXPECT_TRUE(module->PurchaseList.Active());
        EXPECT_FALSE(CalculationInProgress);
        ExpectControlsEnabled();
    }
}

TEST_F(MRPPreparation, MovingInAnEmptyListChangesNothing) {
    // Moving with no rows leaves the list empty and the flag clear.
    MoveProductOrderToEnd();
    EXPECT_EQ(module->MultipleMRPProducts.RecordCount(), 0);
    EXPECT_FALSE(CalculationInProgress);
}

}  // namespace
