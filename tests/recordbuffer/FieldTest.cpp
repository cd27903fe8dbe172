// Field reads and writes: typed conversions, the text conversion of each
// field type, size limits, and the errors that leave the record unchanged.

#include <gtest/gtest.h>

#include "TestDatasets.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"

namespace {

// Each test starts on an open dataset holding one product, Bolt with Qty 1.5 and Stock 7. Active
// is not set, so it starts null, as the typed-read test checks.
class FieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
        AppendProduct(dataSet, "Bolt", 1.5, 7);
    }
    TNimbBufDataset dataSet;
};

// Runs the action and returns the message of any EMervaneError it throws, or "(no error)" when it
// returns normally. Other exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EMervaneError& error) {
        return error.Message();
    }
    return "(no error)";
}

TEST_F(FieldTest, TextConversionOfEachTypeFollowsTheFieldRules) {
    struct TCase {
        const char* Field;
        const char* Text;
        const char* Expected;  // AsString afterwards, or the error text
        bool Null;
    };
    // The cases run in order on the same record, so each successful case is posted and stays,
    // while the failing ones are cancelled. An empty text makes Qty, Stock and Active null, but a
    // String field keeps it as a non-null empty text. "t" and "FAL" are taken as True and False,
    // while "yes" is refused.
    const TCase cases[] = {
        {"Qty", "2.25", "2.25", false},
        {"Qty", "", "", true},
        {"Qty", "abc", "\"abc\" is not a valid float", false},
        {"Qty", "1,5", "\"1,5\" is not a valid float", false},
        {"Stock", "-42", "-42", false},
        {"Stock", "", "", true},
        {"Stock", "4.5", "\"4.5\" is not a valid integer", false},
        {"Active", "t", "True", false},
        {"Active", "FAL", "False", false},
        {"Active", "", "", true},
        {"Active", "yes", "\"yes\" is not a valid boolean", false},
        {"Product", "", "", false},  // an empty text stays a text, not null
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.Field) + " <- '" + testCase.Text + "'");
        dataSet.Edit();
        const std::string error =
            ErrorOf([&] { dataSet.FieldByName(testCase.Field).SetAsString(testCase.Text); });
        // A thrown message is compared with Expected, and Cancel discards the edit before the next
        // case. Otherwise the value is posted and read back.
        if (error != "(no error)") {
            EXPECT_EQ(error, testCase.Expected);
            dataSet.Cancel();
            continue;
        }
        dataSet.Post();
        EXPECT_EQ(dataSet.FieldByName(testCase.Field).AsString(), testCase.Expected);
        EXPECT_EQ(dataSet.FieldByName(testCase.Field).IsNull(), testCase.Null);
    }
}

// With ',' set as the decimal separator by the scope object, "3,75" parses to 3.75 and AsString
// writes the comma back. Without it such text is refused, as the "1,5" case in the first test
// shows.
TEST_F(FieldTest, FloatTextFollowsTheProgramDecimalSeparator) {
    TNumberFormatScope comma(',');
    dataSet.Edit();
    dataSet.FieldByName("Qty").SetAsString("3,75");
    dataSet.Post();
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("Qty").AsFloat(), 3.75);
    EXPECT_EQ(dataSet.FieldByName("Qty").AsString(), "3,75");
}

TEST_F(FieldTest, TextLongerThanTheSizeIsStoredWholeButRefusedWhenTyped) {
    TField& product = dataSet.FieldByName("Product");
    ASSERT_EQ(product.Size(), 20);
    EXPECT_NO_THROW(product.CheckTypedText("ABCDEFGHIJKLMNOPQRST"));  // exactly the size
    try {
        product.CheckTypedText("ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 characters
        ADD_FAILURE() << "a 25-byte text was accepted";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(),
                     "The text entered in the field \"Product\" is 25 bytes long, but the field "
                     "holds at most 20 bytes. Please, shorten it.");
    }
    // 19 ASCII bytes and a two-byte character: 21 bytes.
    const std::string accented = std::string(19, 'x') + "\xC3\xA9";
    // Refused although it has only 20 characters, because the limit counts bytes.
    EXPECT_THROW(product.CheckTypedText(accented), EMervaneError);
    // The check does not bound Stock, which is not a text field, even at 40 digits.
    EXPECT_NO_THROW(dataSet.FieldByName("Stock").CheckTypedText(std::string(40, '1')));

    // Stored (not typed) texts are kept whole.
    dataSet.Edit();
    // SetAsString does not apply the typed-text limit, so both the 25-character text and the
    // 21-byte one are stored and read back whole.
    product.SetAsString("ABCDEFGHIJKLMNOPQRSTUVWXY");
    dataSet.Post();
    EXPECT_EQ(product.AsString(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    dataSet.Edit();
    product.SetAsString(accented);
    dataSet.Post();
    EXPECT_EQ(product.AsString(), accented);
}

TEST_F(FieldTest, TypedReadsConvertBetweenKinds) {
    EXPECT_EQ(dataSet.FieldByName("Stock").AsString(), "7");
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("Stock").AsFloat(), 7.0);
    EXPECT_EQ(dataSet.FieldByName("Qty").AsInteger(), 2);  // 1.5 rounds half to even
    EXPECT_EQ(dataSet.FieldByName("Qty").Value(), TVariant(1.5));
    // The null Active reads as false and as an empty text instead of throwing.
    EXPECT_TRUE(dataSet.FieldByName("Active").IsNull());
    EXPECT_FALSE(dataSet.FieldByName("Active").AsBoolean());
    EXPECT_EQ(dataSet.FieldByName("Active").AsString(), "");

    dataSet.Edit();
    // SetValue converts the variant to the field's type. 12.0 into the Integer Stock reads back as
    // TVariant(12), 3 into the String Product reads as "3", 1 into the Boolean Active reads as
    // true, and an empty TVariant makes Qty null.
    dataSet.FieldByName("Stock").SetValue(TVariant(12.0));
    dataSet.FieldByName("Product").SetValue(TVariant(3));
    dataSet.FieldByName("Active").SetValue(TVariant(1));
    dataSet.FieldByName("Qty").SetValue(TVariant());
    dataSet.Post();
    EXPECT_EQ(dataSet.FieldByName("Stock").Value(), TVariant(12));
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "3");
    EXPECT_TRUE(dataSet.FieldByName("Active").AsBoolean());
    EXPECT_TRUE(dataSet.FieldByName("Qty").IsNull());
}

TEST_F(FieldTest, WritesThatAreRefusedLeaveTheRecordUnchanged) {
    // Outside Edit or Insert, both a write and Clear throw the state error, which names the
    // dataset.
    EXPECT_EQ(ErrorOf([&] { dataSet.FieldByName("Product").SetAsString("Nut"); }),
              "Operation not allowed, dataset \"Products\" is not in an edit or insert state.");
    EXPECT_EQ(ErrorOf([&] { dataSet.FieldByName("Qty").Clear(); }),
              "Operation not allowed, dataset \"Products\" is not in an edit or insert state.");

    dataSet.FieldByName("Product").SetReadOnly(true);
    dataSet.FieldByName("Product").Display().DisplayLabel = "Product code";
    dataSet.Edit();
    // The read-only message uses the DisplayLabel set just above, not the field name.
    EXPECT_EQ(ErrorOf([&] { dataSet.FieldByName("Product").SetAsString("Nut"); }),
              "Field Product code cannot be modified, it is read-only.");
    // The Integer field refuses the float 5e12, and the message prints it as plain digits.
    EXPECT_EQ(ErrorOf([&] { dataSet.FieldByName("Stock").SetValue(TVariant(5e12)); }),
              "\"5000000000000\" is not a valid integer");
    // Neither refused write marks the record as modified.
    EXPECT_FALSE(dataSet.Modified());
    dataSet.Cancel();

    EXPECT_EQ(ErrorOf([&] { dataSet.FieldByName("Nope"); }), "Field not found : \"Nope\"");
    // After Cancel the record still holds its setup values, and no record was added.
    EXPECT_EQ(dataSet.FieldByName("Product").AsString(), "Bolt");
    EXPECT_EQ(dataSet.FieldByName("Stock").AsInteger(), 7);
    EXPECT_EQ(dataSet.RecordCount(), 1);
}

// The second CreateFieldsFromDefs keeps the DisplayFormat and Visible settings made on Qty after
// the first call, and leaves the field bound.
TEST(FieldObjects, DisplayPropertiesSurviveRecreationFromDefinitions) {
    TNimbBufDataset dataSet;
    DefineProductFields(dataSet);
    dataSet.CreateFieldsFromDefs();
    dataSet.FieldByName("Qty").Display().DisplayFormat = "0.00";
    dataSet.FieldByName("Qty").SetVisible(false);
    dataSet.CreateFieldsFromDefs();
    EXPECT_EQ(dataSet.FieldByName("Qty").Display().DisplayFormat, "0.00");
    EXPECT_FALSE(dataSet.FieldByName("Qty").Visible());
    EXPECT_TRUE(dataSet.FieldByName("Qty").IsBound());
}

// Add takes name, type, size, required and precision in that order. A Float with size 0 keeps
// MaxSize at 0, and omitted trailing arguments give Required false and Precision 0.
TEST(FieldObjects, DefinitionsKeepEveryArgumentInItsOwnMember) {
    TFieldDefs defs;
    const TFieldDef& def = defs.Add("Qty", TFieldType::Float, 0, true, 3);
    EXPECT_EQ(def.DataType, TFieldType::Float);
    EXPECT_TRUE(def.Required);
    EXPECT_EQ(def.Precision, 3);
    EXPECT_EQ(def.MaxSize, 0);
    const TFieldDef& code = defs.Add("Code", TFieldType::String, 12);
    EXPECT_EQ(code.Size, 12);
    EXPECT_FALSE(code.Required);
    EXPECT_EQ(code.Precision, 0);
}

// DateTime fields read and write "YYYY-MM-DD hh:mm:ss" text and also accept a date alone. The leap
// day 2024-02-29 is accepted.
TEST(FieldObjects, DateTimeFieldsReadAndWriteIsoText) {
    TNimbBufDataset dataSet;
    dataSet.FieldDefs().Add("When", TFieldType::DateTime);
    dataSet.CreateDataset();
    dataSet.Append();
    dataSet.FieldByName("When").SetAsString("2024-02-29 13:45:10");
    dataSet.Post();
    EXPECT_EQ(dataSet.FieldByName("When").AsString(), "2024-02-29 13:45:10");
    dataSet.Edit();
    dataSet.FieldByName("When").SetAsString("1899-12-30");
    dataSet.Post();
    // 1899-12-30 is the zero point of AsFloat for a DateTime field.
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("When").AsFloat(), 0.0);
    dataSet.Edit();
    // Month 13 is refused with the date error.
    EXPECT_EQ(ErrorOf([&] { dataSet.FieldByName("When").SetAsString("2024-13-01"); }),
              "\"2024-13-01\" is not a valid date");
}

}  // namespace
