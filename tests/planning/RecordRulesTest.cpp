// The record rules of the master tables: corrections, notes, messages and
// discards, with the dialog answers recorded, and their silence while
// CalculationInProgress is set.

#include <gtest/gtest.h>

#include "PlanningFixture.h"
#include "platform/Error.h"

namespace {

// The message expected when a record is posted with an empty code. The product test expects it
// alone, and the order test expects it as the second message, right after the duplicate warning.
const std::string kEmptyProduct =
    "Canceling row input because an error found in the record!\r\nProduct name/code is not "
    "entered in the field Product.\r\nProduct is obligatory to set and must not be empty. "
    "Please, provide unique material code.";

}  // namespace

class RecordRulesTest : public PlanningTest {
  protected:
    // The base set-up runs before OpenAllEmpty, so each test starts with every table open and
    // empty. That is why the first row a test adds is reported with record id 1.
    void SetUp() override {
        PlanningTest::SetUp();
        OpenAllEmpty();
    }

    // Adds products with the rules silent.
    void SeedProducts(const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
        // For this scope the guard sets CalculationInProgress, which silences the rules: no dialog
        // and no discard. Only nulls are corrected, as RulesOnlyCorrectNullsDuringCalculations
        // shows. Rows appended after the function returns go through every rule again.
        TCalculationInProgressGuard quiet;
        for (const auto& row : rows) AppendRow(module->Products, row);
    }
};

// A product without a code is refused as a whole. The message is shown, the dataset is back in
// Browse with the appended row gone, the cursor is on the seeded A1 row, and the table file is
// byte for byte what it was before.
TEST_F(RecordRulesTest, ProductWithEmptyCodeIsDiscarded) {
    SeedProducts({{{"Product", "A1"}, {"ProductBaseQuantity", "1"}}});
    const std::string fileBefore = ReadFile("Products");
    module->Products.Append();
    module->Products.FieldByName("ProductDescription").SetAsString("no code");
    // Post ends with EAbort rather than an error box. The rule itself reports the reason through
    // the dialog, so the test expects exactly one message.
    EXPECT_THROW(module->Products.Post(), EAbort);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kEmptyProduct});
    EXPECT_EQ(module->Products.State(), TDataSetState::Browse);
    EXPECT_EQ(module->Products.RecordCount(), 1);
    EXPECT_EQ(module->Products.FieldByName("Product").AsString(), "A1");
    EXPECT_EQ(ReadFile("Products"), fileBefore);
}

// A duplicate code is only warned about. The second row is still stored, and the note is appended
// to its existing comment. For example, "second. " becomes "second. " followed by the note text.
TEST_F(RecordRulesTest, DuplicateProductIsWarnedAndPosted) {
    SeedProducts({{{"Product", "A1"}, {"ProductBaseQuantity", "1"}, {"Comment", "first"}}});
    AppendRow(module->Products,
              {{"Product", "A1"}, {"ProductBaseQuantity", "2"}, {"Comment", "second. "}});
    const std::string warning =
        "Warning! Duplicate record detected!\r\nA record for the product: A1 already exists. In "
        "case of duplicate records, Mervane will take into consideration only the first record, "
        "while other records will be ignored.\r\n Please, review the records for the Product A1 "
        "and remove duplicates.";
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{warning});
    // Both rows are present, in the order they were added. Only the later row carries the note.
    EXPECT_EQ(Walk(module->Products, {"Product", "Comment"}),
              (std::vector<std::string>{
                  "A1|first", "A1|second. Mervane: Warning! Duplicate record detected!"}));

    // Editing either of them counts both stored rows and warns again.
    dialogs.Clear();
    // First puts the cursor on the original A1 row. Posting the edit counts both stored A1 rows,
    // so editing the first row warns just as inserting the second did.
    module->Products.First();
    module->Products.Edit();
    module->Products.FieldByName("ProductDescription").SetAsString("changed");
    module->Products.Post();
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{warning});

    // A unique code is not warned about, also when edited.
    dialogs.Clear();
    // A code holding a quote character counts only itself. No warning appears on insert or on the
    // following edit.
    AppendRow(module->Products, {{"Product", "B'2"}, {"ProductBaseQuantity", "1"}});
    module->Products.Edit();
    module->Products.FieldByName("ProductUnits").SetAsString("pcs");
    module->Products.Post();
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A missing quantity is stored as 0, not null. The comment "keep?" is replaced by the note, not
// appended to as in the duplicate case. The message names the product and its record id.
TEST_F(RecordRulesTest, ProductBaseQuantityZeroOrNullIsWarnedNegativePasses) {
    AppendRow(module->Products, {{"Product", "P"}, {"Comment", "keep?"}});
    EXPECT_EQ(module->Products.FieldByName("ProductBaseQuantity").AsString(), "0");
    EXPECT_FALSE(module->Products.FieldByName("ProductBaseQuantity").IsNull());
    EXPECT_EQ(module->Products.FieldByName("Comment").AsString(),
              "Mervane: Invalid value for the \"ProductBaseQuantity\"!");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "Warning: ProductBaseQuantity is not set for the product: P, record id: 1. \r\n"
                  "\"ProductBaseQuantity\" must be >0 and must not be null. Please correct the "
                  "quantity."});
    dialogs.Clear();
    // Only zero and null are warned about, and -1 is stored. Events is checked rather than
    // Messages, so no dialog of any kind may appear.
    AppendRow(module->Products, {{"Product", "N"}, {"ProductBaseQuantity", "-1"}});
    EXPECT_TRUE(dialogs.Events.empty());
    EXPECT_EQ(module->Products.RecordCount(), 2);
}

// Bills of materials get the same empty-code and zero-quantity rules as products but no duplicate
// check. The Product of a new line is taken from the current Products row, which First selects
// here.
TEST_F(RecordRulesTest, BillOfMaterialsRules) {
    SeedProducts({{{"Product", "P"}, {"ProductBaseQuantity", "1"}}});
    module->Products.First();
    // The insert key gives the new line the current product.
    AppendRow(module->Boms, {{"Component", "C1"}, {"Comment", "x"}});
    EXPECT_EQ(module->Boms.FieldByName("Product").AsString(), "P");
    EXPECT_EQ(module->Boms.FieldByName("ComponentBaseQuantity").AsString(), "0");
    EXPECT_EQ(module->Boms.FieldByName("Comment").AsString(),
              "Mervane: Invalid value for the ComponentBaseQuantity!");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "Warning: ComponentBaseQuantity is not set for the Component: C1, record id: "
                  "1. \r\nComponentBaseQuantity must be >0 and must not be null. Please correct "
                  "the quantity."});

    dialogs.Clear();
    AppendRow(module->Boms, {{"Component", "C2"}, {"ComponentBaseQuantity", "-1"}});
    EXPECT_TRUE(dialogs.Events.empty());

    // The quantity is set but the component is not, so the empty-component rule alone discards the
    // row. The count stays at the two lines posted before.
    module->Boms.Append();
    module->Boms.FieldByName("ComponentBaseQuantity").SetAsFloat(2);
    EXPECT_THROW(module->Boms.Post(), EAbort);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "Canceling row input because an error found in the record!\r\nComponent "
                  "name/code is not entered in the field Component.\r\nComponent is obligatory to "
                  "set and must not be empty. Please, provide unique material code."});
    EXPECT_EQ(module->Boms.RecordCount(), 2);
    // No duplicate check on bills of materials.
    dialogs.Clear();
    // C2 already exists from the line above, yet no dialog appears.
    AppendRow(module->Boms, {{"Component", "C2"}, {"ComponentBaseQuantity", "3"}});
    EXPECT_TRUE(dialogs.Events.empty());
}

// The limit is 1E15 in magnitude, in both directions. Here 2E16 lies above it and -1.5E15 lies
// below -1E15, so both are refused, while exactly 1E15 is accepted. The message quotes the value
// as typed and the field it was typed into.
TEST_F(RecordRulesTest, QuantitiesBeyondTheLimitAreRefused) {
    SeedProducts({{{"Product", "P"}, {"ProductBaseQuantity", "1"}}});
    module->Products.First();
    // Row holds the fields each table needs besides the quantity, so the limit is the only rule a
    // case can break. Orders and MultipleMRPProducts use the product P seeded above, which avoids
    // the unknown-product note.
    struct TLimitCase {
        TDataSet* Dataset;
        std::vector<std::pair<std::string, std::string>> Row;  // without the quantity
        const char* Field;
    };
    const std::vector<TLimitCase> cases = {
        {&module->Products, {{"Product", "Q"}}, "ProductBaseQuantity"},
        {&module->Boms, {{"Component", "C"}}, "ComponentBaseQuantity"},
        {&module->Orders, {{"Order", "O"}, {"Product", "P"}}, "ProductTargetQuantity"},
        {&module->Stocks, {{"Material", "C"}}, "Stock"},
        {&module->QuantityConstraints, {{"Material", "P"}}, "MaxQuantity"},
        {&module->MultipleMRPProducts, {{"Product", "P"}}, "ProductTargetQuantity"},
    };
    for (const TLimitCase& test : cases) {
        // Each failure is labelled with the quantity field under test.
        SCOPED_TRACE(test.Field);
        for (const char* value : {"2E16", "-1.5E15"}) {
            dialogs.Clear();
            // The count taken before the append shows that the refused row left nothing behind.
            const int before = test.Dataset->RecordCount();
            test.Dataset->Append();
            for (const auto& [field, text] : test.Row) {
                test.Dataset->FieldByName(field).SetAsString(text);
            }
            test.Dataset->FieldByName(test.Field).SetAsString(value);
            EXPECT_THROW(test.Dataset->Post(), EAbort);
            EXPECT_EQ(dialogs.Messages(),
                      std::vector<std::string>{
                          "Canceling row input because an error found in the record!\r\nThe "
                          "quantity " +
                          std::string(value) + " in the field \"" + test.Field +
                          "\" is beyond 1E15, the largest quantity Mervane calculates with.\r\n"
                          "Please, enter a quantity between -1E15 and 1E15."});
            EXPECT_EQ(test.Dataset->State(), TDataSetState::Browse);
            EXPECT_EQ(test.Dataset->RecordCount(), before);
        }
        // The limit itself is a quantity like any other.
        std::vector<std::pair<std::string, std::string>> row = test.Row;
        row.emplace_back(test.Field, "1E15");
        AppendRow(*test.Dataset, row);
        EXPECT_EQ(test.Dataset->FieldByName(test.Field).AsFloat(), 1e15);
    }
    // Calculations may produce larger values from valid inputs.
    TCalculationInProgressGuard calculating;
    AppendRow(module->Orders,
              {{"Order", "big"}, {"Product", "P"}, {"ProductTargetQuantity", "2E16"}});
    EXPECT_EQ(module->Orders.FieldByName("ProductTargetQuantity").AsFloat(), 2e16);
}

// An order for an unknown product is still posted. Its comment gets the note, and one warning
// names the order's id, number and product.
TEST_F(RecordRulesTest, OrderForUnknownProductIsNotedAndPosted) {
    AppendRow(module->Orders, {{"Order", "O1"}, {"Product", "X9"}, {"ProductTargetQuantity", "5"}});
    EXPECT_EQ(module->Orders.RecordCount(), 1);
    EXPECT_EQ(module->Orders.FieldByName("Comment").AsString(),
              "Mervane: I could not find corresponding product in the table \"Products\"!");
    EXPECT_EQ(
        dialogs.Messages(),
        std::vector<std::string>{
            "Warning! I could not find corresponding record for the product: X9, in the table "
            "\"Products\"!\r\nMRP calculation will fail if corresponding records are not "
            "provided in tables \"Products\" and \"Boms\".\r\nPlease, review and correct the "
            "record in the list of orders., id: 1, order: O1., product: X9\r\nAlso, please "
            "provide valid record in tables \"Products\" and \"Boms\". Valid bill of materials is "
            "prerequisite for successful MRP calculation."});
}

// For a known product, the order's empty description is filled from the product ("Pump"). Its
// missing target quantity becomes the product's base quantity 4, while the units typed on the
// order ("box") are kept.
TEST_F(RecordRulesTest, OrderOfKnownProductIsCompleted) {
    SeedProducts({{{"Product", "P"},
                   {"ProductDescription", "Pump"},
                   {"ProductBaseQuantity", "4"},
                   {"ProductUnits", "pcs"}}});
    AppendRow(module->Orders, {{"Order", "O1"}, {"Product", "P"}, {"ProductUnits", "box"}});
    EXPECT_EQ(Walk(module->Orders,
                   {"ProductDescription", "ProductTargetQuantity", "ProductUnits", "Comment"}),
              std::vector<std::string>{
                  "Pump|4|box|Mervane: \"ProductTargetQuantity\" automatically changed by "
                  "Mervane to default value (\"ProductBaseQuantity\")."});
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "Invalid input of the production target quantity, for the product: P, orders "
                  "id: 1, order: O1.\r\nProduction quantity must not be null or 0, so I will "
                  "change the target quantity to the default value (production base quantity "
                  "from the bill of materials).\r\n Please, review and correct the production "
                  "target quantity in the list of orders."});

    // A second order with the same number is warned about; an empty
    // product discards it, after the duplicate warning.
    dialogs.Clear();
    // A repeated order number is checked before the empty product. Both messages appear, in that
    // order, before EAbort discards the row, so the count stays 1.
    module->Orders.Append();
    module->Orders.FieldByName("Order").SetAsString("O1");
    EXPECT_THROW(module->Orders.Post(), EAbort);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0],
              "Warning! Duplicate record detected!\r\nA record for the Order: O1 already "
              "exists.\r\n Please, review the records for the order O1 and remove duplicates.");
    EXPECT_EQ(dialogs.Messages()[1], kEmptyProduct);
    EXPECT_EQ(module->Orders.RecordCount(), 1);

    // Orders without a number are never duplicates.
    dialogs.Clear();
    // Both orders have no number, so neither is checked as a duplicate and both are posted
    // silently.
    AppendRow(module->Orders, {{"Product", "P"}, {"ProductTargetQuantity", "1"}});
    AppendRow(module->Orders, {{"Product", "P"}, {"ProductTargetQuantity", "1"}});
    EXPECT_TRUE(dialogs.Events.empty());
}

// With the guard set, two products with empty codes are both stored, with no discard and no
// duplicate warning. The order for an unknown product gets no comment, and a minimum above the
// maximum passes. Only nulls are filled: the quantities become 0, Discrete becomes False and
// MultipleQuantity becomes 0.
TEST_F(RecordRulesTest, RulesOnlyCorrectNullsDuringCalculations) {
    TCalculationInProgressGuard calculating;
    AppendRow(module->Products, {{"Product", ""}});
    AppendRow(module->Products, {{"Product", ""}});
    AppendRow(module->Orders, {{"Product", "unknown"}});
    AppendRow(module->QuantityConstraints,
              {{"Material", ""}, {"MinQuantity", "10"}, {"MaxQuantity", "5"}});
    EXPECT_TRUE(dialogs.Events.empty());
    EXPECT_EQ(module->Products.RecordCount(), 2);
    EXPECT_EQ(module->Products.FieldByName("ProductBaseQuantity").AsString(), "0");
    EXPECT_EQ(module->Orders.FieldByName("ProductTargetQuantity").AsString(), "0");
    EXPECT_TRUE(module->Orders.FieldByName("Comment").IsNull());
    EXPECT_EQ(Walk(module->QuantityConstraints, {"Discrete", "MultipleQuantity"}),
              std::vector<std::string>{"False|0"});
}

// Each CR and each LF becomes one space. So "'A'" followed by CR LF gives two spaces, "or"
// followed by LF gives one, and the final CR gives one trailing space.
TEST_F(RecordRulesTest, FilterTextIsKeptOnOneLine) {
    AppendRow(module->Filters, {{"FilterName", "f"}, {"FilterText", "Product='A'\r\nor\nX=1\r"}});
    EXPECT_EQ(module->Filters.FieldByName("FilterText").AsString(), "Product='A'  or X=1 ");
}

// The flag is set by Append and cleared after Post. The post-insert body runs only for a new
// variant posted outside a calculation.
TEST_F(RecordRulesTest, ImportVariantFlagSpansInsertToPost) {
    int bodies = 0;
    // The hook counts how often the body runs. It also checks that the flag is still set while the
    // body runs, so the flag is cleared only afterwards.
    ImportRuleHooks().NewImportVariantPosted = [&] {
        EXPECT_TRUE(module->NewImportVariantInserted);
        ++bodies;
    };
    module->ImportVariants.Append();
    EXPECT_TRUE(module->NewImportVariantInserted);
    module->ImportVariants.FieldByName("Name").SetAsString("Test");
    module->ImportVariants.Post();
    EXPECT_FALSE(module->NewImportVariantInserted);
    EXPECT_EQ(bodies, 1);
    // Editing an existing variant runs no body.
    module->ImportVariants.Edit();
    module->ImportVariants.FieldByName("Name").SetAsString("Renamed");
    module->ImportVariants.Post();
    EXPECT_EQ(bodies, 1);
    // Nor does a variant inserted during a calculation.
    {
        // Inserting under the guard runs no body. Once the scope ends, the flag is still left
        // cleared.
        TCalculationInProgressGuard quiet;
        AppendRow(module->ImportVariants, {{"Name", "Quiet"}});
    }
    EXPECT_EQ(bodies, 1);
    EXPECT_FALSE(module->NewImportVariantInserted);
}
