/*
 * Tests the single-MRP validation routines against small Products, Boms and active-order tables
 * that each test writes and then loads. ValidateActiveOrders either repairs order rows from
 * Products or stops at the first faulty row. ValidateProductsAndBoms checks base and component
 * quantities, duplicates, empty bills and cycles. ReadEveryBomLine reads every bill line whatever
 * Boms currently shows. After each run the tests compare the return value, the dialog messages and
 * questions, the MRP log lines and where each dataset's cursor stands. They also check that
 * CalculationInProgress is cleared and the controls are enabled again, whether the run succeeded
 * or stopped.
 */
#include <string>
#include <vector>

#include "MRPSingleFixture.h"
#include "mrp/Validation.h"
#include "mrp/internal/MultipleMRPInternal.h"

namespace {

using Strings = std::vector<std::string>;

// Matches only a prefix: rfind starting at position 0 can only find start at index 0, so the
// result is 0 on a match and npos otherwise. An empty start returns 0, so it counts as a prefix of
// any text.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}
// True when part occurs anywhere in text; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The catalogue written in SetUp has one product per fault the stop cases need. P2 has no bill, P3
// has base 0, P4 has a component line with quantity 0, and P7 has base 2E16. A* and AB exist for
// the wildcard check.
class Validation : public MrpSingleTest {
  protected:
    void SetUp() override {
        MrpSingleTest::SetUp();
        WriteTable("Products", kProductsHeader,
                   {R"(1;"P1";"Pump";5;"pcs";"")", R"(2;"P2";"No bill";5;"pcs";"")",
                    R"(3;"P3";"Zero base";0;"pcs";"")", R"(4;"P4";"Bad line";1;"pcs";"")",
                    R"(5;"A*";"Star code";1;"pcs";"")", R"(6;"AB";"Plain code";1;"pcs";"")",
                    R"(7;"P7";"Huge base";2E16;"pcs";"")"});
        // Not in product order: the dataset numbers the lines 1..6 as they
        // come, the working copy numbers them again in product order.
        WriteTable("Boms", kBomsHeader,
                   {R"("P4";1;"X";"Part X";1;"pcs";"")", R"("P1";2;"X";"Part X";2;"pcs";"")",
                    R"("P1";3;"Y";"Part Y";1;"pcs";"")", R"("P3";4;"X";"Part X";1;"pcs";"")",
                    R"("P4";5;"Z";"Part Z";0;"pcs";"")", R"("AB";6;"X";"Part X";1;"pcs";"")"});
    }

    // A valid first order, then the given one.
    void ActiveOrders(const std::string& second) {
        // Row 1 is a valid P1 order: base 5 matches Products and the target is 10. Any reported
        // fault therefore belongs to row Id 2, which shows that row 1 passed before validation
        // stopped. Load must follow the write so the module sees the new table.
        WriteTable("MultipleMRPProducts", kActiveOrdersHeader,
                   {R"(1;"O1";"P1";"Pump";5;10;"pcs";False;0;"")", second});
        Load();
    }

    // The log lines between the opening line and the closing ones.
    Strings LogBody() const {
        if (log.MRP.size() < 3) return {};
        return Strings(log.MRP.begin() + 1, log.MRP.end() - 2);
    }
};

// Order 1 lacks its description, base quantity and units. Order 2 has base 3 where Products says
// 5. All four values are taken from Products, so validation succeeds without a dialog and both
// rows end up reading "Pump|5|pcs".
TEST_F(Validation, ActiveOrdersAreRepairedFromProducts) {
    WriteTable(
        "MultipleMRPProducts", kActiveOrdersHeader,
        {R"(1;"O1";"P1";"";0;10;"";False;0;"")", R"(2;"O2";"P1";"Pump";3;4;"pcs";False;0;"")"});
    Load();
    // Row 2 is made current first, so the test can check that the routine comes back to it after
    // walking every order.
    module->MultipleMRPProducts.SetRecNo(2);
    EXPECT_TRUE(ValidateActiveOrders());
    EXPECT_EQ(Rows(module->MultipleMRPProducts,
                   {"ProductDescription", "ProductBaseQuantity", "ProductUnits"}),
              (Strings{"Pump|5|pcs", "Pump|5|pcs"}));
    // Each log entry starts with this row prefix and its CRLF, followed by one or more "-->"
    // lines. For row 1 the entries come in the order base quantity, description, units.
    const std::string first = "Error detected in a record, row Id:1, order: O1, product: P1.\r\n";
    const std::string second = "Error detected in a record, row Id:2, order: O2, product: P1.\r\n";
    // The zero base quantity is repaired once: the agreement check then
    // finds it equal and says nothing.
    EXPECT_EQ(
        LogBody(),
        (Strings{first + "-->Product base quantity was not entered in the field "
                         "\"ProductBaseQuantity\" or it was zero or null.\r\n-->Successfuly "
                         "corrected by Mervane, since value for base quantity is found in the "
                         "corresponding record in the table \"Products\".",
                 first + "-->Product description was not entered in the field "
                         "\"ProductDescription\".\r\n-->Successfuly corrected by Mervane, since "
                         "value for product description is found in the corresponding record in "
                         "the table \"Products\".",
                 first + "-->Product units was not entered in the field \"ProductUnits\".\r\n"
                         "-->Successfuly corrected by Mervane, since value for product units is "
                         "found in the corresponding record in the table \"Products\".",
                 second + "-->Product base quantity differs from the corresponding record in the "
                          "table \"Products\".\r\n-->Successfuly corrected by Mervane, value for "
                          "the base quantity is updated, according to value in the table "
                          "\"Products\"."}));
    // The log is one opening line, the body, then a success line and a timing line. LogBody
    // depends on exactly these two closing lines.
    EXPECT_TRUE(StartsWith(log.MRP.front(), "Validation of active production orders started at: "));
    EXPECT_TRUE(StartsWith(log.MRP[log.MRP.size() - 2],
                           "Validation of active production orders successfuly finished at: "));
    EXPECT_TRUE(StartsWith(log.MRP.back(), "Time used for validation of production orders: "));
    EXPECT_TRUE(dialogs.Messages().empty());
    // Back on the order that was current.
    EXPECT_EQ(module->MultipleMRPProducts.RecNo(), 2);
    // Validation must clear the calculation flag and must not leave Boms1 active.
    EXPECT_FALSE(CalculationInProgress);
    EXPECT_FALSE(module->Boms1.Active());
    ExpectControlsEnabled();
}

// Each case puts one faulty order in row 2 and expects false with exactly one dialog, whose text
// is also the only log body line. All cases share one test, so the log, the dialogs and the order
// table are reset for each case.
TEST_F(Validation, ActiveOrdersStopAtTheFirstFault) {
    struct TStopCase {
        const char* Name;
        const char* Order;    // the second active order
        const char* Message;  // the start of the message after the row's prefix
        // An empty string means Products must still stand on P1, where the loop places it before
        // validating.
        const char* Product;  // the product Products shows afterwards ("" unchanged)
        // A value of 0 skips the check on the Boms cursor.
        int BomsId;           // the line Boms shows afterwards (0 unchanged)
    };
    // The two NOPE cases differ only in base quantity. With base 0 the missing base is reported
    // first, with a note that Products has no record. With base 1 the lookup failure itself is
    // reported. The two P3 cases show that Products' zero base stops validation whether the order
    // holds 0 or 3.
    const std::vector<TStopCase> cases = {
        {"empty product", R"(2;"O2";"";"";5;1;"pcs";False;0;"")",
         ", product: ???\r\n-->Product name/code is not entered in the field \"Product\". "
         "\"Product\" field is obligatory and must not be empty. Please, provide unique material "
         "code/name for the product.",
         "", 0},
        {"unknown product without base quantity", R"(2;"O2";"NOPE";"";0;1;"pcs";False;0;"")",
         ", product: NOPE.\r\n-->Product base quantity was not entered in the field "
         "\"ProductBaseQuantity\" or it is zero or null.\r\n-->Mervane can not find corresponding "
         "record in the table \"Products\".\r\n Please provide corresponding records in tables "
         "\"Products\" and \"Boms\", or remove the invalid production order.",
         "", 0},
        {"zero target", R"(2;"O2";"P1";"Pump";5;0;"pcs";False;0;"")",
         ", product: P1.\r\n-->Product target quantity was not entered in the field "
         "\"ProductTargetQuantity\" or it is zero or null. Please, provide valid value for "
         "production quantity!",
         "", 0},
        {"target beyond the quantity limit", R"(2;"O2";"P1";"Pump";5;2E16;"pcs";False;0;"")",
         ", product: P1.\r\n-->The quantity 2E16 in the field \"ProductTargetQuantity\" is beyond "
         "1E15, the largest quantity Mervane calculates with. Please, provide valid value for "
         "production quantity!",
         "", 0},
        {"base quantity in Products beyond the limit",
         R"(2;"O2";"P7";"Huge base";2E16;1;"pcs";False;0;"")",
         ", product: P7.\r\n-->The quantity 2E16 in the field \"ProductBaseQuantity\" is beyond "
         "1E15, the largest quantity Mervane calculates with. Please, correct the field "
         "\"ProductBaseQuantity\" of the product in the table \"Products\"!",
         "P7", 0},
        {"unknown product", R"(2;"O2";"NOPE";"";1;1;"pcs";False;0;"")",
         ", product: NOPE.--->There is no corresponding record for the product: NOPE, in the "
         "table \"Products\"! MRP calculation will fail if corresponding records are not provided "
         "in tables \"Products\" and \"Boms\".\r\nPlease, review and correct the record in the "
         "list of active orders for MRP calculation.\r\nAlso, please provide valid records in "
         "tables \"Products\" and \"Boms\". Valid bill of materials is prerequisite for "
         "successful MRP calculation.",
         "", 0},
        {"no bill of materials", R"(2;"O2";"P2";"No bill";5;1;"pcs";False;0;"")",
         ", product: P2.--->There are no corresponding records for the product: P2, in the table "
         "\"Boms\" (Bills of materials)! MRP calculation will fail if corresponding records are "
         "not provided in the table \"Boms\".\r\nPlease, review and correct the record in the list "
         "of active orders for MRP calculation.\r\nAlso, please provide valid records in tables "
         "\"Products\" and \"Boms\". Valid bill of materials is prerequisite for successful MRP "
         "calculation.",
         "P2", 0},
        // "A*" would select the lines of "AB" if the filter matched partially.
        {"a star in the code is no wildcard", R"(2;"O2";"A*";"Star code";1;1;"pcs";False;0;"")",
         ", product: A*.--->There are no corresponding records for the product: A*, in the table",
         "A*", 0},
        // Reported and shown by the line's own identifier (5), not the
        // working copy's numbering (6).
        {"zero component quantity", R"(2;"O2";"P4";"Bad line";1;1;"pcs";False;0;"")",
         ", product: P4.\r\n-->There is an error in corresponding record in the table \"BOMS\" "
         "(Bill of materials), row ID: 5, Component: Z! ComponentBaseQuantity is null or 0, which "
         "is invalid. MRP calculation would fail.\r\nPlease, correct the corresponding bill of "
         "materials, in the table \"BOMS\"!",
         "P4", 5},
        // Products itself holds 0: nothing to repair from.
        {"zero base quantity in Products", R"(2;"O2";"P3";"Zero base";0;1;"pcs";False;0;"")",
         ", product: P3.\r\n-->Product base quantity is zero or null in the corresponding record "
         "in the table \"Products\", so Mervane can not correct it. MRP calculation would fail."
         "\r\nPlease, correct the field \"ProductBaseQuantity\" of the product in the table "
         "\"Products\"!",
         "P3", 0},
        {"zero base quantity in Products, order says 3",
         R"(2;"O2";"P3";"Zero base";3;1;"pcs";False;0;"")",
         ", product: P3.\r\n-->Product base quantity is zero or null in the corresponding record "
         "in the table \"Products\"",
         "P3", 0},
    };
    for (const TStopCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Without these resets a case would see the messages and log lines of the cases before it.
        log.MRP.clear();
        dialogs.Clear();
        ActiveOrders(test.Order);
        // Placing Products on P1 lets cases with an empty Product check that the routine left it
        // there. Cases naming a product check that the cursor moved to the faulty one.
        ASSERT_TRUE(module->Products.Locate("Product", TVariant("P1")));
        EXPECT_FALSE(ValidateActiveOrders());
        const std::string expected =
            std::string("Error detected in a record, row Id:2, order: O2") + test.Message;
        // Exactly one dialog shows that validation stops at the first fault instead of collecting
        // all of them.
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_TRUE(StartsWith(dialogs.Messages()[0], expected)) << dialogs.Messages()[0];
        // The log body holds the dialog's text and nothing else, so the valid row 1 adds no line.
        ASSERT_EQ(LogBody(), (Strings{dialogs.Messages()[0]}));
        EXPECT_TRUE(StartsWith(log.MRP[log.MRP.size() - 2],
                               "Validation of active production orders was unsuccessful! "
                               "Validation stopped at: "));
        // The order cursor stays on the faulty row 2.
        EXPECT_EQ(module->MultipleMRPProducts.RecNo(), 2);
        // Example: "no bill of materials" expects Products on P2, while "zero target" expects it
        // still on P1.
        EXPECT_EQ(Text(module->Products, "Product"), *test.Product ? test.Product : "P1");
        if (test.BomsId != 0) {
            EXPECT_EQ(module->Boms.FieldByName("BomsId").AsInteger(), test.BomsId);
        }
        EXPECT_FALSE(CalculationInProgress);
        ExpectControlsEnabled();
    }
}

// Each case replaces both tables, queues one reply to the empty-bill question, then checks the
// return value, at most one information box, and where Products and Boms stand. Quantities of
// exactly 1E15 and -1E15 pass; 2E16 and -2E16 fail.
TEST_F(Validation, ProductsAndBillsOfMaterials) {
    struct TDataCase {
        const char* Name;
        Strings Products;
        Strings Boms;
        // Cancel makes the routine return false without an information box; OK lets it go on to
        // the next product.
        TModalResult Answer;  // to an empty bill of materials
        bool Result;
        const char* Message;    // the first information box ("" none)
        const char* Product;    // where Products stands afterwards
        const char* Component;  // where Boms stands afterwards ("" anywhere)
    };
    // p1 and its single line p1Line form a complete valid product, reused so that most cases
    // contain one.
    const std::string p1 = R"(1;"P1";"Pump";5;"pcs";"")";
    const std::string p1Line = R"("P1";1;"X";"Part X";2;"pcs";"")";
    // Duplicate codes are listed in order of first appearance, each with its row IDs ascending.
    // Example: P2 first occurs at row 1, so "P2 (row IDs: 1, 3, 6)" comes before "P1 (row IDs: 2,
    // 5)", and Products ends on P2. In the cycle case A uses C and B, and B uses A; the path is
    // reported as A -> B -> A, and Boms ends on A's line for B. In "empty bill, go on", P2's
    // missing bill is accepted and P5 is then checked, so the cursors end on P5 and X.
    const std::vector<TDataCase> cases = {
        {"all valid",
         {p1, R"(2;"P2";"Valve";1;"pcs";"")"},
         {p1Line, R"("P2";2;"Y";"Part Y";1;"pcs";"")"},
         TModalResult::OK,
         true,
         "",
         "P2",
         "Y"},
        {"zero base quantity",
         {p1, R"(2;"P3";"Zero";0;"pcs";"")"},
         {p1Line},
         TModalResult::OK,
         false,
         "Product base quantity is invalid!\r\n-->Product base quantity is zero or null, for the "
         "product: P3, row ID:2!\r\nPlease, correct the \"ProductBaseQuantity\" field, which has "
         "to be valid numeric value and must not be zero or null!",
         "P3",
         ""},
        {"empty bill, cancelled",
         {p1, R"(2;"P2";"Valve";1;"pcs";"")"},
         {p1Line},
         TModalResult::Cancel,
         false,
         "",
         "P2",
         ""},
        {"empty bill, go on",
         {R"(1;"P2";"Valve";1;"pcs";"")", R"(2;"P5";"Pipe";1;"pcs";"")"},
         {R"("P5";1;"X";"Part X";1;"pcs";"")"},
         TModalResult::OK,
         true,
         "",
         "P5",
         "X"},
        {"zero component quantity",
         {p1},
         {R"("P1";7;"Z";"Part Z";0;"pcs";"")", p1Line},
         TModalResult::OK,
         false,
         "Component base quantity is invalid, in the bill of materials for the product: P1, row "
         "ID:1!\r\n-->Component base quantity is zero or null, for the component: Z, row ID:7!"
         "\r\nPlease, correct the \"ComponentBaseQuantity\" field, which has to be valid numeric "
         "value and must not be zero or null!",
         "P1",
         "Z"},
        {"quantities at the limit",
         {R"(1;"P1";"Pump";1E15;"pcs";"")"},
         {R"("P1";1;"X";"Part X";-1E15;"pcs";"")"},
         TModalResult::OK,
         true,
         "",
         "P1",
         "X"},
        {"base quantity beyond the limit",
         {p1, R"(2;"P3";"Huge";2E16;"pcs";"")"},
         {p1Line},
         TModalResult::OK,
         false,
         "Product base quantity is invalid!\r\n-->The quantity 2E16 in the field "
         "\"ProductBaseQuantity\" is beyond 1E15, the largest quantity Mervane calculates with. "
         "Product: P3, row ID:2.\r\nPlease, correct the \"ProductBaseQuantity\" field!",
         "P3",
         ""},
        {"component quantity beyond the limit",
         {p1},
         {R"("P1";7;"Z";"Part Z";-2E16;"pcs";"")", p1Line},
         TModalResult::OK,
         false,
         "Component base quantity is invalid, in the bill of materials for the product: P1, row "
         "ID:1!\r\n-->The quantity -2E16 in the field \"ComponentBaseQuantity\" is beyond 1E15, "
         "the largest quantity Mervane calculates with. Component: Z, row ID:7.\r\nPlease, "
         "correct the \"ComponentBaseQuantity\" field!",
         "P1",
         "Z"},
        // Not adjacent, and the first row is not the smallest code.
        {"duplicate products",
         {R"(1;"P2";"Valve";1;"pcs";"")", R"(2;"P1";"Pump";5;"pcs";"")",
          R"(3;"P2";"Valve again";1;"pcs";"")", R"(4;"P9";"Other";1;"pcs";"")",
          R"(5;"P1";"Pump again";5;"pcs";"")", R"(6;"P2";"Valve third";1;"pcs";"")"},
         {p1Line},
         TModalResult::OK,
         false,
         "Duplicate products!\r\n-->These product codes are entered more than once in the table "
         "\"Products\": P2 (row IDs: 1, 3, 6), P1 (row IDs: 2, 5).\r\nPlease, keep one record "
         "for each product and remove the others!",
         "P2",
         ""},
        {"duplicate bill lines",
         {p1},
         {p1Line, R"("P1";2;"Y";"Part Y";1;"pcs";"")", R"("P1";3;"X";"Part X";4;"pcs";"")"},
         TModalResult::OK,
         false,
         "Duplicate lines in the bill of materials for the product: P1, row ID:1!\r\n-->These "
         "components are listed more than once: X (row IDs: 1, 3).\r\nPlease, keep one line for "
         "each component of the product in the table \"Boms\"!",
         "P1",
         ""},
        {"cycle",
         {R"(1;"A";"Frame";1;"pcs";"")", R"(2;"B";"Tube";1;"pcs";"")"},
         {R"("A";1;"C";"Cap";1;"pcs";"")", R"("A";2;"B";"Tube";1;"pcs";"")",
          R"("B";3;"A";"Frame";1;"pcs";"")"},
         TModalResult::OK,
         false,
         "Cycle in the bills of materials!\r\n-->The product: A is, directly or through its "
         "sub-products, its own component: A -> B -> A!\r\nMRP calculation with dependent orders "
         "would never end.\r\nPlease, correct the bills of materials in the table \"Boms\"!",
         "A",
         "B"},
    };
    for (const TDataCase& test : cases) {
        SCOPED_TRACE(test.Name);
        dialogs.Clear();
        // Only one answer is queued, and the two empty-bill cases each need exactly one question.
        dialogs.Answers = {test.Answer};
        WriteTable("Products", kProductsHeader, test.Products);
        WriteTable("Boms", kBomsHeader, test.Boms);
        Load();
        // The last product (and its last line) is current before.
        module->Products.Last();
        module->Boms.Last();
        EXPECT_EQ(ValidateProductsAndBoms(), test.Result);
        const Strings messages = dialogs.Messages();
        // An empty Message means no information box at all, including when the empty-bill question
        // is cancelled.
        if (*test.Message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], test.Message);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(Text(module->Products, "Product"), test.Product);
        if (*test.Component) {
            EXPECT_EQ(Text(module->Boms, "Component"), test.Component);
        }
        ExpectControlsEnabled();
    }
}

// Every line whatever Boms shows (here the lines of P1, its master's current
// product), in the order the working copy's index gives: read in place
// while Boms has that index, through the copy when Boms is sorted otherwise
// (the copy numbers the lines again in the order Boms shows them, so P1's
// lines then come by component). Boms shows what it showed before.
TEST_F(Validation, EveryBomLineInTheOrderOfTheCopy) {
    // Five lines in no product order; P1 has three of them, with identifiers 2, 3 and 5 and
    // components X, Y and A.
    WriteTable("Boms", kBomsHeader,
               {R"("P4";1;"X";"Part X";1;"pcs";"")", R"("P1";2;"X";"Part X";2;"pcs";"")",
                R"("P1";3;"Y";"Part Y";1;"pcs";"")", R"("AB";4;"X";"Part X";1;"pcs";"")",
                R"("P1";5;"A";"Part A";1;"pcs";"")"});
    Load();
    // With Products on P1, Boms as its detail shows only P1's lines, yet the reader must return
    // all five.
    ASSERT_TRUE(module->Products.Locate("Product", TVariant(std::string("P1"))));
    // Joins each line as Product>Component with a trailing space, so the whole order can be
    // compared as one string.
    const auto everyLine = [&] {
        std::string text;
        for (const TBomLine& line : mrp_internal::ReadEveryBomLine(*module))
            text += line.Product + ">" + line.Component + " ";
        return text;
    };
    const Strings shown = Rows(module->Boms, {"BomsId", "Component"});
    ASSERT_EQ(shown, (Strings{"2|X", "3|Y", "5|A"}));
    // Lines come grouped by product code. Within P1 they follow identifiers 2, 3, 5 (X, Y, A), the
    // order of the working copy's index.
    EXPECT_EQ(everyLine(), "AB>X P1>X P1>Y P1>A P4>X ");
    // Reading must leave Boms showing the same three P1 lines and must leave master-detail
    // filtration enabled.
    EXPECT_EQ(Rows(module->Boms, {"BomsId", "Component"}), shown);
    EXPECT_FALSE(module->Boms.DisableMasterDetailFiltration());

    // Sorting Boms by Component makes the reader go through the copy. P1's lines then come as A,
    // X, Y, and Boms keeps its new sort order afterwards.
    module->Boms.SetIndexFieldNames("Component");
    EXPECT_EQ(everyLine(), "AB>X P1>A P1>X P1>Y P4>X ");
    EXPECT_EQ(Rows(module->Boms, {"BomsId", "Component"}), (Strings{"5|A", "2|X", "3|Y"}));
    // The reader must close Boms1 when it is done.
    EXPECT_FALSE(module->Boms1.Active());
    ExpectControlsEnabled();
}

// With a single bill-less product and no answer queued, validation still returns true. The
// question must carry the code after a line break and the row ID 4.
TEST_F(Validation, EmptyBillQuestionText) {
    WriteTable("Products", kProductsHeader, {R"(4;"P2";"Valve";1;"pcs";"")"});
    WriteTable("Boms", kBomsHeader, {});
    Load();
    EXPECT_TRUE(ValidateProductsAndBoms());
    EXPECT_EQ(dialogs.Questions(),
              (Strings{"Empty BOM (bill of materials)!\r\n-->There are no corresponding records "
                       "in the table \"Boms\", for the product: \r\nP2, row ID:4!?\r\nContinue?"}));
}

// The command asks for confirmation first. Cancel returns no value and leaves even an old log line
// untouched.
TEST_F(Validation, CommandsAskFirstAndTellTheResult) {
    ActiveOrders(R"(2;"O2";"P1";"Pump";5;1;"pcs";False;0;"")");
    log.MRP = {"an old line"};
    dialogs.Answers = {TModalResult::Cancel};
    EXPECT_FALSE(RunValidateOrdersCommand().has_value());
    EXPECT_EQ(log.MRP, (Strings{"an old line"}));

    // With no answer queued, the command runs the order validation, which succeeds and reports
    // through two information boxes.
    EXPECT_EQ(RunValidateOrdersCommand(), std::optional<bool>(true));
    EXPECT_EQ(dialogs.Questions().back(), "Are you sure you want to start data validation?");
    EXPECT_EQ(dialogs.Messages(), (Strings{"Validation was successful.", "Finished!"}));
    EXPECT_TRUE(StartsWith(log.MRP.front(), "Validation of active production orders started"));
    EXPECT_FALSE(CalculationInProgress);
    ExpectControlsEnabled();

    dialogs.Clear();
    EXPECT_EQ(RunValidateDataCommand(), std::optional<bool>(false));  // P2 has no bill: OK, then P3
    const Strings messages = dialogs.Messages();
    // Expected messages: the start notice, then the P3 base-quantity error, then the failure
    // notice last.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front(),
              "Starting data validation. Please, be patient, this might take a while...");
    EXPECT_EQ(messages.back(), "Validation unsuccessful!");
    EXPECT_TRUE(Contains(messages[1], "for the product: P3"));
}

}  // namespace
