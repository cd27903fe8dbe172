// The quantity constraint rule: look-ups, the standard batch assumption,
// the refusals and warnings of the quantity checks, and the corrections that
// keep Discrete true exactly when MultipleQuantity is greater than 0.

#include <gtest/gtest.h>

#include "PlanningFixture.h"
#include "platform/Error.h"

namespace {

// This prefix is shared by every refusal. The two warnings and the Discrete correction lack it
// because their record is still posted.
const std::string kCanceling = "Canceling row input because an error found in the record!\r\n";
const std::string kMinOverMax =
    kCanceling +
    "MinQuantity is greater than MaxQuantity?\r\nPlease, correct the MinQuantity or "
    "MaxQuantity!";
const std::string kNoMultiple =
    kCanceling +
    "Discrete is set to True, but MultipleQuantity is not set.\r\nIf Discrete is "
    "True then MultipleQuantity must be set to >0.\r\nPlease, correct the "
    "MultipleQuantity!";
const std::string kMultipleOverMax =
    kCanceling +
    "Discrete is set to True, but MultipleQuantity is greater than MaxQuantity?\r\n"
    "If Discrete is True and MultipleQuantity is set, MultipleQuantity must be "
    "lesser or equal to the MaxQuantity.\r\n Also, MaxQuantity should be multiple of "
    "MultipleQuantity or 0.\r\nPlease, correct the MaxQuantity!";
const std::string kMaxNotMultiple =
    "Warning!\r\nDiscrete is set to True, but MaxQuantity is not multiple of MultipleQuantity, "
    "neither 0. Is this what you want?\r\nPlease, review the MaxQuantity!";
const std::string kMinNotMultiple =
    "Warning!\r\nDiscrete is set to True, but MinQuantity is not multiple of MultipleQuantity, "
    "neither 0. Is this what you want?\r\nPlease, review the MinQuantity!";
// Shown when an inserted record has MultipleQuantity above 0 but Discrete False; the record is
// then posted with Discrete set to True.
const std::string kTickedDiscrete =
    "You tried to set invalid record!\r\nDiscrete was set to False, but you entered a value(>0) "
    "for the MultipleQuantity?\r\nIf MultipleQuantity is set to be greater than 0, then Discrete "
    "must be True.\r\nI will set Discrete to True.\r\nPlease, review the record.";

}  // namespace

// Fixture with the datasets opened empty, plus a product and two Boms lines that materials are
// looked up in.
class ConstraintRulesTest : public PlanningTest {
  protected:
    void SetUp() override {
        PlanningTest::SetUp();
        OpenAllEmpty();
        TCalculationInProgressGuard quiet;
        // P, with base 6 and units pcs, supplies the description, units and batch that the
        // constraint rule copies for material P.
        AppendRow(module->Products, {{"Product", "P"},
                                     {"ProductDescription", "Pump"},
                                     {"ProductBaseQuantity", "6"},
                                     {"ProductUnits", "pcs"}});
        // C exists only in Boms, so its look-up uses the component's base 2.5 and units m.
        AppendRow(module->Boms, {{"Component", "C"},
                                 {"ComponentDescription", "Cable"},
                                 {"ComponentBaseQuantity", "2.5"},
                                 {"ComponentUnits", "m"}});
        // A Boms line for P with a different base (9) and description shows which record the
        // look-up prefers.
        AppendRow(module->Boms, {{"Component", "P"},
                                 {"ComponentDescription", "as component"},
                                 {"ComponentBaseQuantity", "9"}});
        // The product's own line makes P also a component; the product wins.
        module->Boms.First();
    }

    // Posts a constraint for the material; returns false when discarded.
    bool PostConstraint(const std::vector<std::pair<std::string, std::string>>& values) {
        // AppendRow raises EAbort when the rule discards the record. Only that exception is turned
        // into false; any other still fails the test.
        try {
            AppendRow(module->QuantityConstraints, values);
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }

    // Joins eight fields with "|", e.g. "C|Cable|m|True|2.5|2.5|2.5|" followed by the comment.
    std::string Row() {
        TDataSet& row = module->QuantityConstraints;
        return row.FieldByName("Material").AsString() + "|" +
               row.FieldByName("MaterialDescription").AsString() + "|" +
               row.FieldByName("MaterialUnits").AsString() + "|" +
               row.FieldByName("Discrete").AsString() + "|" +
               row.FieldByName("MinQuantity").AsString() + "|" +
               row.FieldByName("MaxQuantity").AsString() + "|" +
               row.FieldByName("MultipleQuantity").AsString() + "|" +
               row.FieldByName("Comment").AsString();
    }
};

TEST_F(ConstraintRulesTest, QuantityChecksRefuseOrWarn) {
    // One row of the check table: the values to post, whether the record must stay, and the dialog
    // texts expected, in order.
    struct TCase {
        const char* Name;
        const char* Discrete;
        const char* Min;
        const char* Max;
        const char* Multiple;
        bool Posted;
        std::vector<std::string> Messages;
    };
    // "min over max" is refused because 10 > 5. In "max 0 accepts any min", MaxQuantity 0 sets no
    // upper bound, so min 10 posts. In "whole multiples", 10 and 20 both divide by 5, so no
    // warning is shown.
    const std::vector<TCase> cases = {
        {"min over max", "False", "10", "5", "0", false, {kMinOverMax}},
        {"max 0 accepts any min", "False", "10", "0", "0", true, {}},
        {"discrete without multiple", "True", "5", "0", "0", false, {kNoMultiple}},
        {"multiple over max", "True", "0", "5", "10", false, {kMultipleOverMax}},
        // 0.3 / 0.1 is not exactly 3 in double precision.
        {"max not a multiple", "True", "0", "0.3", "0.1", true, {kMaxNotMultiple}},
        {"min not a multiple", "True", "0.7", "0", "0.2", true, {kMinNotMultiple}},
        {"whole multiples", "True", "10", "20", "5", true, {}},
        {"multiple ticks discrete", "False", "0", "0", "12", true, {kTickedDiscrete}},
    };
    // Every case appends material C to the same dataset, so the accepted rows accumulate across
    // cases.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        dialogs.Clear();
        // The count is taken before posting so a refused case can be shown to leave the dataset
        // unchanged.
        const int before = module->QuantityConstraints.RecordCount();
        const bool posted = PostConstraint({{"Material", "C"},
                                            {"Discrete", test.Discrete},
                                            {"MinQuantity", test.Min},
                                            {"MaxQuantity", test.Max},
                                            {"MultipleQuantity", test.Multiple}});
        EXPECT_EQ(posted, test.Posted);
        EXPECT_EQ(module->QuantityConstraints.RecordCount(), before + (test.Posted ? 1 : 0));
        std::vector<std::string> messages = dialogs.Messages();
        // The duplicate warning of later rows is not what this table checks.
        std::erase_if(messages, [](const std::string& text) {
            return text.starts_with("Warning! Duplicate record detected!");
        });
        EXPECT_EQ(messages, test.Messages);
        // Only this case checks the posted record itself, whose Discrete the rule switched to
        // True.
        if (posted && std::string(test.Name) == "multiple ticks discrete") {
            EXPECT_EQ(module->QuantityConstraints.FieldByName("Discrete").AsString(), "True");
        }
    }
}

TEST_F(ConstraintRulesTest, StandardBatchFromProductOrComponent) {
    // Discrete True with no quantities set: the rule fills min, max and multiple from C's Boms
    // base of 2.5. It also copies the description and units and records this in the comment.
    ASSERT_TRUE(PostConstraint({{"Material", "C"}, {"Discrete", "True"}}));
    EXPECT_EQ(Row(),
              "C|Cable|m|True|2.5|2.5|2.5|Mervane: Fields MultipleQuantity, MinQuantity and "
              "MaxQuantity automatically set by Mervane. ");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "I assume that since Discrete=True and neither MinQuantity neither MaxQuantity "
                  "neither MultipleQuantity are set, that you want MultipleQuantity to be equal to "
                  "the ComponentBaseQuantity value of the Component: C in the table Boms. I Assume "
                  "standard discrete batch to be used. I will set the MinQuantity, MaxQuantity and "
                  "MultipleQuantity value to be equal to the ComponentBaseQuantity of the "
                  "corresponding Component in the table Components.\r\n If this assumption is "
                  "wrong, please correct the values manually."});
    // Boms1, the copy used for the look-up, is closed afterwards.
    EXPECT_FALSE(module->Boms1.Active());

    dialogs.Clear();
    // P is in both Products (base 6) and Boms (base 9); the values 6 and "Pump" show that the
    // product record wins.
    ASSERT_TRUE(PostConstraint({{"Material", "P"}, {"Discrete", "True"}}));
    EXPECT_EQ(Row(),
              "P|Pump|pcs|True|6|6|6|Mervane: Fields MultipleQuantity, MinQuantity and "
              "MaxQuantity automatically set by Mervane. ");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The message names the Products source, not Boms.
    EXPECT_TRUE(dialogs.Messages()[0].find("ProductBaseQuantity value of the product: P in the "
                                           "table Products.") != std::string::npos);

    dialogs.Clear();
    // An unknown material still posts. The min of 1 is kept, Discrete is False, max and multiple
    // are 0, description and units stay empty, and the comment records the failed look-up.
    ASSERT_TRUE(PostConstraint({{"Material", "Z"}, {"MinQuantity", "1"}}));
    EXPECT_EQ(Row(),
              "Z|||False|1|0|0|Mervane: Material not found in the table Products, neither "
              "in the table Boms. ");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{"Warning! I could not find corresponding record for the "
                                       "material: Z neither in table Products, neither in table "
                                       "Boms!\r\nPlease, check the material."});

    // The copy used for the look-up is silent and leaves Boms as it was.
    EXPECT_EQ(module->Boms.FieldByName("Component").AsString(), "C");
    // The look-up also leaves Boms filtered.
    EXPECT_TRUE(module->Boms.Filtered());
}

TEST_F(ConstraintRulesTest, EditedRecordsStayConsistent) {
    // 24 is a whole multiple of 12, so this posts without a warning, and MinQuantity stays at 0.
    ASSERT_TRUE(PostConstraint({{"Material", "C"},
                                {"Discrete", "True"},
                                {"MaxQuantity", "24"},
                                {"MultipleQuantity", "12"}}));
    dialogs.Clear();
    module->QuantityConstraints.Edit();
    // Unticking Discrete while MultipleQuantity is 12 makes the rule reset MultipleQuantity to 0
    // instead of refusing the edit.
    module->QuantityConstraints.FieldByName("Discrete").SetAsBoolean(false);
    module->QuantityConstraints.Post();
    EXPECT_EQ(Row(),
              "C|Cable|m|False|0|24|0|Mervane: MultipleQuantity automatically set to 0, by "
              "Mervane. ");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "You tried to set invalid record!\r\nYou set Discrete to False, but "
                  "MultipleQuantity remained greater than zero?\r\nIf Discrete is False, then "
                  "MultipleQuantity must be 0.\r\nI will set MultipleQuantity to 0!\r\nPlease, "
                  "review the record."});

    dialogs.Clear();
    module->QuantityConstraints.Edit();
    // The comment is cleared so the row holds only this correction's note.
    module->QuantityConstraints.FieldByName("Comment").Clear();
    // Raising MultipleQuantity above 0 while Discrete is False ticks Discrete again. The edit
    // message differs from kTickedDiscrete, which is shown on insert.
    module->QuantityConstraints.FieldByName("MultipleQuantity").SetAsFloat(12);
    module->QuantityConstraints.Post();
    EXPECT_EQ(Row(),
              "C|Cable|m|True|0|24|12|Mervane: Discrete automatically set to True, by "
              "Mervane. ");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "You tried to set invalid record!\r\nDiscrete is False, but you changed "
                  "MultipleQuantity to be greater than zero?\r\nIf MultipleQuantity is set to be "
                  "greater than 0, then Discrete must be true.\r\nI will set Discrete to "
                  "True!\r\nPlease, review the record."});
}

TEST_F(ConstraintRulesTest, DuplicateMaterialAndEmptyMaterial) {
    ASSERT_TRUE(PostConstraint({{"Material", "C"}}));
    dialogs.Clear();
    // The second C still posts: a duplicate material is warned about, not refused.
    ASSERT_TRUE(PostConstraint({{"Material", "C"}}));
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages()[0],
              "Warning! Duplicate record detected!\r\nA record for the material: C already "
              "exists. In case of duplicate records, Mervane will take into consideration only "
              "the first record, while other records will be ignored.\r\n Please, review the "
              "records for the material C and remove duplicates.");
    // The warning is also written at the start of the record's comment.
    EXPECT_TRUE(module->QuantityConstraints.FieldByName("Comment").AsString().starts_with(
        "Mervane: Warning! Duplicate record detected!"));

    dialogs.Clear();
    // A record without Material is refused, and the count stays at the two C rows.
    EXPECT_FALSE(PostConstraint({{"MinQuantity", "1"}}));
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  kCanceling + "Material name/code is not entered in the field \"Material\".\r\n"
                               "\"Material\" is obligatory to set and must not be empty. Please, "
                               "provide unique material code/name."});
    EXPECT_EQ(module->QuantityConstraints.RecordCount(), 2);
}
