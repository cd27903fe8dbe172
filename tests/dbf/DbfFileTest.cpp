// The driver's files, checked byte by byte and read back field for field
// through a reader written independently from the published layout; files
// built by hand from that layout read through the driver; damaged files
// refused with their reason.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "IndependentDbfReader.h"
#include "TestFolder.h"
#include "dbf/Dbf.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// Writes dBase level 7 tables through TDbf in a scratch folder and checks them byte by byte. It
// also reads them back through the independent reader and through the driver, and feeds hand-built
// or deliberately damaged files to Open. The fixture's Describe puts the same eight-field layout
// on any TDbf, and WriteSample uses it to write the three records that several tests share. Hex
// turns a byte range into upper-case two-digit groups for comparison with expected layouts.
// TearDown clears the write fault hook, so a test that sets it cannot make the next test's writes
// fail.
std::string Bytes(const std::string& path) { return ReadWholeFile(path); }

// bytes.at throws std::out_of_range when the range runs past the end, so a short file fails the
// test instead of being read beyond its end.
std::string Hex(const std::string& bytes, size_t at, size_t count) {
    std::string text;
    char part[4];
    for (size_t index = 0; index < count; ++index) {
        // The cast to unsigned char keeps bytes above 0x7F from turning negative and printing as
        // more than two digits.
        std::snprintf(part, sizeof part, "%02X", static_cast<unsigned char>(bytes.at(at + index)));
        if (index > 0) text += ' ';
        text += part;
    }
    return text;
}

// 2024-05-17 13:45:00 as days since 1899-12-30: 45429 days and 13.75 hours.
constexpr double kStampDays = 45429.0 + 13.75 / 24.0;
// 2024-02-29: 78 days before 2024-05-17.
constexpr double kLeapDays = 45351.0;

class DbfFileTest : public ::testing::Test {
  protected:
    void TearDown() override { SetWriteFaultHook(nullptr); }

    // Only sets properties: with omAutoCreate, Open creates the file from these definitions when
    // it is missing and opens the existing one otherwise, which is how later tests reopen the
    // sample.
    void Describe(TDbf& table, const std::string& file) {
        table.SetFilePath(folder);
        table.SetTableName(file);
        table.SetOpenMode(TDbfOpenMode::omAutoCreate);
        // A size of 0 leaves a fixed-size type at its format size (the header test expects Integer
        // 4, Double 8, Logical 1); only Character and Numeric take the given size, and Numeric
        // also takes its 2 decimals.
        table.FieldDefs() = {
            {"Name", TDbfFieldType::Character, 10, 0}, {"Qty", TDbfFieldType::Integer, 0, 0},
            {"Id", TDbfFieldType::AutoInc, 0, 0},      {"Price", TDbfFieldType::Double, 0, 0},
            {"Done", TDbfFieldType::Logical, 0, 0},    {"Stamp", TDbfFieldType::TimeStamp, 0, 0},
            {"Amount", TDbfFieldType::Numeric, 10, 2}, {"Day", TDbfFieldType::Date, 0, 0}};
    }

    // Three records: every type filled, a text cut inside a character, and
    // nulls.
    std::string WriteSample() {
        TDbf table;
        Describe(table, "Sample.dbf");
        table.Open();
        table.Append();
        // Id is never set: AutoInc numbers the records 1, 2 and 3 as each is posted.
        table.FieldByName("NAME").SetValue(TDbfValue::OfText("Bolt"));
        table.FieldByName("QTY").SetValue(TDbfValue::OfInteger(-7));
        table.FieldByName("PRICE").SetValue(TDbfValue::OfFloat(1.0));
        table.FieldByName("DONE").SetValue(TDbfValue::OfBoolean(true));
        table.FieldByName("STAMP").SetValue(TDbfValue::OfDateTime(kStampDays));
        table.FieldByName("AMOUNT").SetValue(TDbfValue::OfFloat(12.5));
        table.FieldByName("DAY").SetValue(TDbfValue::OfDateTime(kLeapDays));
        table.Post();
        table.Append();
        // Lower-case names reach the same fields. The text is 13 bytes, 1 + 6 × 2, for a 10-byte
        // field, so it has to be cut.
        table.FieldByName("name").SetValue(
            TDbfValue::OfText("K\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"));
        table.FieldByName("qty").SetValue(TDbfValue::OfInteger(1));
        table.FieldByName("price").SetValue(TDbfValue::OfFloat(-2.5));
        table.FieldByName("done").SetValue(TDbfValue::OfBoolean(false));
        table.FieldByName("amount").SetValue(TDbfValue::OfFloat(-0.5));
        table.Post();
        table.Append();
        // Only PRICE and STAMP are set, so every other field of the third record stays null; 0.0
        // is still a value, not a null.
        table.FieldByName("PRICE").SetValue(TDbfValue::OfFloat(0.0));
        table.FieldByName("STAMP").SetValue(TDbfValue::OfDateTime(-693593.0));  // 0001-01-01
        table.Post();
        table.Close();
        return folder + "/Sample.dbf";
    }

    TTestFolder scratch{"dbf-file"};
    const std::string folder = scratch.Path();
};

TEST_F(DbfFileTest, HeaderBytesAreThoseOfALevel7Table) {
    const std::string bytes = Bytes(WriteSample());
    // 68 header bytes, one 48-byte descriptor per field and the 0x0D terminator: 68 + 8 × 48 + 1 =
    // 453.
    const size_t header = 68 + 48 * 8 + 1;
    // Deletion flag plus the eight field sizes: 1 + 10 + 4 + 4 + 8 + 1 + 8 + 10 + 8 = 54.
    const size_t record = 1 + 10 + 4 + 4 + 8 + 1 + 8 + 10 + 8;
    // Header, three records and the end-of-file byte: 453 + 162 + 1 = 616.
    ASSERT_EQ(bytes.size(), header + 3 * record + 1);
    EXPECT_EQ(Hex(bytes, 0, 1), "04");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The last-update date is today's local date: the year byte counts from 1900 as tm_year does,
    // and the month is 1-based.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), local.tm_year);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), local.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), local.tm_mday);
    // Record count, header length and record length are little-endian: C5 01 is 0x01C5 = 453 and
    // 36 00 is 54.
    EXPECT_EQ(Hex(bytes, 4, 4), "03 00 00 00");
    EXPECT_EQ(Hex(bytes, 8, 2), "C5 01");   // 453
    EXPECT_EQ(Hex(bytes, 10, 2), "36 00");  // 54
    // Reserved bytes, no production index, no language driver id.
    EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));
    EXPECT_EQ(bytes.substr(32, 32), std::string("DBWINWE0") + std::string(24, '\0'));
    EXPECT_EQ(Hex(bytes, 64, 4), "00 00 00 00");
    const char* names[] = {"NAME", "QTY", "ID", "PRICE", "DONE", "STAMP", "AMOUNT", "DAY"};
    const char types[] = {'C', 'I', '+', 'O', 'L', '@', 'N', 'D'};
    const int sizes[] = {10, 4, 4, 8, 1, 8, 10, 8};
    for (int field = 0; field < 8; ++field) {
        SCOPED_TRACE(names[field]);
        const size_t at = 68 + 48 * static_cast<size_t>(field);
        // Names are stored upper-case and padded with zero bytes to 32.
        EXPECT_EQ(bytes.substr(at, 32),
                  std::string(names[field]) + std::string(32 - std::strlen(names[field]), '\0'));
        EXPECT_EQ(bytes[at + 32], types[field]);
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 33]), sizes[field]);
        // Decimals are set only for AMOUNT, the Numeric field declared with 2.
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 34]), field == 6 ? 2 : 0);
        EXPECT_EQ(bytes[at + 37], 0) << "no production index tag";
        // The next autoincrement value (3 records numbered) only on '+'.
        EXPECT_EQ(Hex(bytes, at + 42, 4), field == 2 ? "04 00 00 00" : "00 00 00 00");
    }
    EXPECT_EQ(bytes[28], 0) << "no production index file";
    EXPECT_EQ(Hex(bytes, header - 1, 1), "0D");
    EXPECT_EQ(Hex(bytes, bytes.size() - 1, 1), "1A");
    // Record 1: live flag, then the fields in order.
    const size_t first = header;
    EXPECT_EQ(Hex(bytes, first, 1), "20");
    EXPECT_EQ(bytes.substr(first + 1, 10), "Bolt      ");
    // Integers are big-endian with the sign bit inverted: -7 is FF FF FF F9 in two's complement
    // and is written 7F FF FF F9, while 1 is written 80 00 00 01.
    EXPECT_EQ(Hex(bytes, first + 11, 4), "7F FF FF F9");              // -7
    EXPECT_EQ(Hex(bytes, first + 15, 4), "80 00 00 01");              // Id 1
    // Doubles are big-endian with the sign bit flipped for positive values: 1.0 is 3F F0 00 … in
    // IEEE 754 and is written BF F0 00 ….
    EXPECT_EQ(Hex(bytes, first + 19, 8), "BF F0 00 00 00 00 00 00");  // 1.0
    EXPECT_EQ(bytes[first + 27], 'T');
    EXPECT_EQ(Hex(bytes, first + 28, 8), "42 CD 09 4F 0F D9 B0 00");  // 2024-05-17 13:45
    // Numeric is text, right-aligned in its 10 bytes with exactly 2 decimals.
    EXPECT_EQ(bytes.substr(first + 36, 10), "     12.50");
    // Date is eight digits: year, month, day.
    EXPECT_EQ(bytes.substr(first + 46, 8), "20240229");
    // Record 2: -2.5 with every bit inverted, a blank logical's absence.
    const size_t second = header + record;
    EXPECT_EQ(Hex(bytes, second + 11, 4), "80 00 00 01");              // 1
    // -2.5 is C0 04 00 … in IEEE 754, and negative values get every bit inverted.
    EXPECT_EQ(Hex(bytes, second + 19, 8), "3F FB FF FF FF FF FF FF");  // -2.5
    EXPECT_EQ(bytes[second + 27], 'F');
    // A null time stamp is eight zero bytes, just as a null integer is four.
    EXPECT_EQ(Hex(bytes, second + 28, 8), "00 00 00 00 00 00 00 00");  // null time stamp
    // Record 3: null integer and blank logical, 0.0 with the sign bit set.
    const size_t third = header + 2 * record;
    EXPECT_EQ(bytes.substr(third + 1, 10), std::string(10, ' '));
    EXPECT_EQ(Hex(bytes, third + 11, 4), "00 00 00 00");
    // A stored 0.0 differs from the all-zero null pattern, which is why PRICE reads back as 0 and
    // not as null.
    EXPECT_EQ(Hex(bytes, third + 19, 8), "80 00 00 00 00 00 00 00");
    // A logical that was never set is a blank, which both readers take as null.
    EXPECT_EQ(bytes[third + 27], ' ');
}

TEST_F(DbfFileTest, IndependentReaderReadsEveryFieldBack) {
    const TIndependentTable table = ReadIndependently(WriteSample());
    EXPECT_EQ(table.Version, 4);
    EXPECT_EQ(table.LanguageDriverName, "DBWINWE0");
    EXPECT_EQ(table.ProductionIndexFlag, 0);
    EXPECT_TRUE(table.EndOfFileMarker);
    ASSERT_EQ(table.Fields.size(), 8u);
    // Three records were numbered, so the next AutoInc value is 4.
    EXPECT_EQ(table.Fields[2].NextAutoInc, 4u);
    // Values are the reader's own text forms: doubles in shortest form (1.0 gives "1"), Numeric
    // with its 2 decimals, time stamps to milliseconds, and "<null>" for a null.
    const std::vector<std::vector<std::string>> expected = {
        {"Bolt", "-7", "1", "1", "T", "2024-05-17 13:45:00.000", "12.50", "2024-02-29"},
        // The 13-byte text is cut to 9 bytes: the 10th would split an "ä".
        {"K\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "1", "2", "-2.5", "F", "<null>", "-0.50", "<null>"},
        {"<null>", "<null>", "3", "0", "<null>", "0001-01-01 00:00:00.000", "<null>", "<null>"},
    };
    ASSERT_EQ(table.Records.size(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE("record " + std::to_string(row + 1));
        EXPECT_FALSE(table.Records[row].Deleted);
        EXPECT_EQ(table.Records[row].Values, expected[row]);
    }
}

TEST_F(DbfFileTest, DriverReadsItsOwnValuesBack) {
    WriteSample();
    TDbf table;
    Describe(table, "Sample.dbf");
    table.Open();
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldByName("NAME").Value(), TDbfValue::OfText("Bolt"));
    EXPECT_EQ(table.FieldByName("QTY").Value(), TDbfValue::OfInteger(-7));
    EXPECT_EQ(table.FieldByName("ID").Value(), TDbfValue::OfInteger(1));
    EXPECT_EQ(table.FieldByName("PRICE").Value(), TDbfValue::OfFloat(1.0));
    EXPECT_EQ(table.FieldByName("DONE").Value(), TDbfValue::OfBoolean(true));
    // Only the time stamp gets a tolerance: 1e-9 of a day, about 86 microseconds.
    EXPECT_NEAR(table.FieldByName("STAMP").Value().Number, kStampDays, 1e-9);
    EXPECT_EQ(table.FieldByName("AMOUNT").Value(), TDbfValue::OfFloat(12.5));
    EXPECT_EQ(table.FieldByName("DAY").Value(), TDbfValue::OfDateTime(kLeapDays));
    // Last moves to the third record, whose unset fields read as null while PRICE keeps its stored
    // 0.0.
    table.Last();
    EXPECT_TRUE(table.FieldByName("NAME").IsNull());
    EXPECT_TRUE(table.FieldByName("QTY").IsNull());
    EXPECT_TRUE(table.FieldByName("DONE").IsNull());
    EXPECT_EQ(table.FieldByName("PRICE").Value(), TDbfValue::OfFloat(0.0));
}

TEST_F(DbfFileTest, ExtremeNumbersSurviveOrAreRefused) {
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Numbers.dbf");
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.FieldDefs() = {{"F", TDbfFieldType::Double}, {"I", TDbfFieldType::Integer}};
    table.Open();
    // Each row pairs a written value with the text the independent reader must give back: the
    // largest and the smallest-magnitude doubles in both signs, and 0.1 + 0.2 with all 17 digits.
    const struct {
        double Float;
        int64_t Integer;
        const char* FloatText;
        const char* IntegerText;
    } cases[] = {
        {DBL_MAX, 2147483647, "1.7976931348623157e+308", "2147483647"},
        {-DBL_MAX, -2147483647, "-1.7976931348623157e+308", "-2147483647"},
        {4.9406564584124654e-324, 0, "4.9406564584124654e-324", "0"},
        {-4.9406564584124654e-324, -1, "-4.9406564584124654e-324", "-1"},
        {0.1 + 0.2, 1, "0.30000000000000004", "1"},
    };
    for (const auto& entry : cases) {
        table.Append();
        table.FieldByName("F").SetValue(TDbfValue::OfFloat(entry.Float));
        table.FieldByName("I").SetValue(TDbfValue::OfInteger(entry.Integer));
        table.Post();
    }
    // This extra record only holds the refused values; Cancel drops it, so the file keeps just the
    // five rows of cases.
    table.Append();
    EXPECT_THROW(
        {
            try {
                // -2147483648 fits in 32 bits yet is refused; with the sign bit inverted as above
                // it would be 00 00 00 00, the bytes stored for a null integer. The message must
                // quote the value.
                table.FieldByName("I").SetValue(TDbfValue::OfInteger(-2147483648LL));
            } catch (const EMervaneError& error) {
                EXPECT_NE(std::string(error.what()).find("-2147483648"), std::string::npos);
                throw;
            }
        },
        EMervaneError);
    // 2147483648 is one past the largest 32-bit integer.
    EXPECT_THROW(table.FieldByName("I").SetValue(TDbfValue::OfInteger(2147483648LL)),
                 EMervaneError);
    table.Cancel();
    table.Close();
    const TIndependentTable read = ReadIndependently(folder + "/Numbers.dbf");
    ASSERT_EQ(read.Records.size(), std::size(cases));
    for (size_t row = 0; row < std::size(cases); ++row) {
        EXPECT_EQ(read.Records[row].Values[0], cases[row].FloatText);
        EXPECT_EQ(read.Records[row].Values[1], cases[row].IntegerText);
    }
    // The stored doubles sort byte by byte like the numbers.
    const std::string bytes = Bytes(folder + "/Numbers.dbf");
    // Two descriptors: 68 + 96 + 1 = 165. Each record is 1 + 8 + 4 = 13 bytes, and stored() takes
    // the 8 double bytes that follow a record's flag.
    const size_t header = 68 + 2 * 48 + 1;
    const auto stored = [&](size_t row) { return bytes.substr(header + row * 13 + 1, 8); };
    EXPECT_LT(stored(1), stored(3));  // -DBL_MAX < -denormal
    EXPECT_LT(stored(3), stored(2));  // -denormal < +denormal
    EXPECT_LT(stored(2), stored(4));  // +denormal < 0.3
    EXPECT_LT(stored(4), stored(0));  // 0.3 < DBL_MAX
}

// Number fields take a value of another kind by what it stands for: whole
// floats and number texts (blanks around them allowed); what is no number,
// or no whole number for an Integer field, is refused and the field keeps
// what it held.
TEST_F(DbfFileTest, NumberFieldsTakeValuesOfOtherKindsByTheirNumber) {
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Kinds.dbf");
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.FieldDefs() = {{"I", TDbfFieldType::Integer}, {"F", TDbfFieldType::Double}};
    table.Open();
    const struct {
        TDbfValue Integer;
        TDbfValue Float;
        const char* IntegerText;
        const char* FloatText;
    } taken[] = {
        {TDbfValue::OfFloat(42.0), TDbfValue::OfInteger(-3), "42", "-3"},
        {TDbfValue::OfText(" 17 "), TDbfValue::OfText("2.25"), "17", "2.25"},
        {TDbfValue::OfFloat(-2147483647.0), TDbfValue::OfText(" -0.5"), "-2147483647", "-0.5"},
    };
    for (const auto& entry : taken) {
        table.Append();
        table.FieldByName("I").SetValue(entry.Integer);
        table.FieldByName("F").SetValue(entry.Float);
        table.Post();
    }
    // Refused by the Integer field: 2.5 is not whole, "12abc" is not all number, a boolean is no
    // number, and 2147483648.0 is past the 32-bit range.
    const TDbfValue refusedByI[] = {TDbfValue::OfFloat(2.5), TDbfValue::OfText("12abc"),
                                    TDbfValue::OfBoolean(true), TDbfValue::OfFloat(2147483648.0)};
    // Refused by the Double field: an empty text, and "1,5" with its comma, are not numbers.
    const TDbfValue refusedByF[] = {TDbfValue::OfText(""), TDbfValue::OfText("1,5"),
                                    TDbfValue::OfBoolean(false)};
    table.Append();
    table.FieldByName("I").SetValue(TDbfValue::OfInteger(5));
    table.FieldByName("F").SetValue(TDbfValue::OfFloat(0.75));
    for (const TDbfValue& value : refusedByI) {
        EXPECT_THROW(table.FieldByName("I").SetValue(value), EMervaneError);
    }
    for (const TDbfValue& value : refusedByF) {
        EXPECT_THROW(table.FieldByName("F").SetValue(value), EMervaneError);
    }
    // The refusals left 5 and 0.75 in place, so these are the values this Post writes.
    table.Post();
    table.Close();
    const TIndependentTable read = ReadIndependently(folder + "/Kinds.dbf");
    ASSERT_EQ(read.Records.size(), std::size(taken) + 1);
    for (size_t row = 0; row < std::size(taken); ++row) {
        EXPECT_EQ(read.Records[row].Values[0], taken[row].IntegerText);
        EXPECT_EQ(read.Records[row].Values[1], taken[row].FloatText);
    }
    EXPECT_EQ(read.Records.back().Values[0], "5");
    EXPECT_EQ(read.Records.back().Values[1], "0.75");
}

TEST_F(DbfFileTest, DeletedFlagUntilPackThenGone) {
    WriteSample();
    TDbf table;
    Describe(table, "Sample.dbf");
    table.Open();
    // QTY 1 belongs to the second record in file order.
    ASSERT_TRUE(table.Locate("QTY", TDbfValue::OfInteger(1)));
    table.Delete();
    table.Close();
    TIndependentTable read = ReadIndependently(folder + "/Sample.dbf");
    ASSERT_EQ(read.Records.size(), 3u);
    EXPECT_FALSE(read.Records[0].Deleted);
    EXPECT_TRUE(read.Records[1].Deleted);
    // The second record's flag byte is at 453 + 54; 0x2A is '*', where a live record has a blank.
    EXPECT_EQ(Hex(Bytes(folder + "/Sample.dbf"), 453 + 54, 1), "2A");

    table.Open();
    // Once opened, the deleted record is no longer counted, although the file still holds three.
    EXPECT_EQ(table.RecordCount(), 2);
    table.Pack();
    table.Close();
    read = ReadIndependently(folder + "/Sample.dbf");
    ASSERT_EQ(read.Records.size(), 2u);
    EXPECT_EQ(read.Records[0].Values[0], "Bolt");
    // After Pack the third record moves to second place but keeps its Id 3.
    EXPECT_EQ(read.Records[1].Values[2], "3");
    EXPECT_EQ(read.Fields[2].NextAutoInc, 4u) << "numbers are not handed out again";
}

// A table built byte by byte from the published layout: 2 fields, one live
// and one deleted record, no end-of-file byte.
TEST_F(DbfFileTest, HandBuiltFileReadsThroughTheDriver) {
    std::string bytes(68, '\0');
    bytes[0] = 0x04;
    bytes[4] = 2;
    // The header length 165 is split into its low and high bytes, little-endian.
    bytes[8] = static_cast<char>((68 + 2 * 48 + 1) & 0xFF);
    bytes[9] = static_cast<char>((68 + 2 * 48 + 1) >> 8);
    bytes[10] = 1 + 4 + 4;
    const auto descriptor = [](const char* name, char type, int size) {
        std::string field(48, '\0');
        std::memcpy(field.data(), name, std::strlen(name));
        field[32] = type;
        field[33] = static_cast<char>(size);
        return field;
    };
    bytes += descriptor("CODE", 'C', 4) + descriptor("N", 'I', 4) + "\x0D";
    // First record: a blank flag for live, CODE " AB ", and -7 in the driver's integer form.
    bytes += std::string("  AB ") + std::string("\x7F\xFF\xFF\xF9", 4);
    // A '*' flag marks the second record deleted.
    bytes += std::string("*CD  ") + std::string("\x80\x00\x00\x05", 4);
    ReplaceFileAtomically(folder + "/Hand.dbf", bytes);

    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Hand.dbf");
    table.Open();
    // Both records are in the file; only the live one counts.
    EXPECT_EQ(table.PhysicalRecordCount(), 2);
    ASSERT_EQ(table.RecordCount(), 1);
    // Trailing blanks are dropped from a Character value; the leading one is kept.
    EXPECT_EQ(table.FieldByName("CODE").Value(), TDbfValue::OfText(" AB"));
    EXPECT_EQ(table.FieldByName("N").Value(), TDbfValue::OfInteger(-7));
}

// Files of other writers: field properties kept between the descriptors'
// end and the header's end, and no end-of-file byte. Appending writes the
// table back in the driver's form: the shortest header, the old records
// unchanged, the new one, the end byte.
TEST_F(DbfFileTest, AppendingRewritesAForeignHeaderInTheDriversForm) {
    const struct {
        size_t Extra;  // bytes between 0x0D and the header's end
        bool EndByte;
    } cases[] = {{0, false}, {0, true}, {7, false}, {7, true}};
    for (const auto& shape : cases) {
        SCOPED_TRACE(std::to_string(shape.Extra) + (shape.EndByte ? " with end byte" : ""));
        const size_t header = 68 + 48 + 1;
        std::string bytes(68, '\0');
        bytes[0] = 0x04;
        bytes[4] = 2;
        // Only the low byte is set, since 117 + 7 still fits in it.
        bytes[8] = static_cast<char>(header + shape.Extra);
        bytes[10] = 1 + 3;
        std::string field(48, '\0');
        field.replace(0, 4, "CODE");
        field[32] = 'C';
        field[33] = 3;
        // Arbitrary bytes follow the 0x0D terminator, inside the declared header length.
        bytes += field + "\x0D" + std::string(shape.Extra, 'x');
        const std::string records = " AB *CD ";  // the second one deleted
        bytes += records;
        if (shape.EndByte) bytes += "\x1A";
        ReplaceFileAtomically(folder + "/Foreign.dbf", bytes);

        TDbf table;
        table.SetFilePath(folder);
        table.SetTableName("Foreign.dbf");
        table.Open();
        table.Append();
        table.FieldByName("CODE").SetValue(TDbfValue::OfText("E"));
        table.Post();
        table.Close();

        const std::string written = Bytes(folder + "/Foreign.dbf");
        // Whatever the input's shape, the result is 117 header bytes, three 4-byte records and the
        // end byte.
        ASSERT_EQ(written.size(), header + 3 * 4 + 1);
        EXPECT_EQ(Hex(written, 4, 4), "03 00 00 00");
        // The header length is back to 117, so the extra bytes are not kept.
        EXPECT_EQ(Hex(written, 8, 2), "75 00");  // 117
        EXPECT_EQ(written.substr(68, 48), field);
        EXPECT_EQ(Hex(written, header - 1, 1), "0D");
        // The deleted record is kept as it was; the new one is " E  ", its text padded to 3.
        EXPECT_EQ(written.substr(header), records + " E  \x1A");
    }
}

TEST_F(DbfFileTest, DamagedFilesAreRefusedWithTheirReasonAndLeftAlone) {
    const std::string sample = Bytes(WriteSample());
    const auto set16 = [](std::string& bytes, size_t at, int value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    // With the sample's 453-byte header and 3 records of 54, either 162 bytes after the header or
    // 163 with the end byte are accepted. Losing 30 leaves 133, announcing 4 records needs 216 of
    // the 163, and three extra bytes make 166.
    const struct {
        const char* Name;
        std::function<void(std::string&)> Damage;
        const char* Reason;
    } cases[] = {
        {"truncated", [](std::string& b) { b.resize(b.size() - 30); },
         "the header announces 3 records of 54 bytes, but the file holds 133 bytes after the "
         "header"},
        {"count too large", [](std::string& b) { b[4] = 4; },
         "the header announces 4 records of 54 bytes, but the file holds 163 bytes after the "
         "header"},
        {"trailing bytes", [](std::string& b) { b += "xyz"; },
         "the header announces 3 records of 54 bytes, but the file holds 166 bytes after the "
         "header"},
        {"tiny", [](std::string& b) { b.resize(10); },
         "the file holds only 10 bytes, less than a table header"},
        {"version", [](std::string& b) { b[0] = 0x03; },
         "the version byte is 0x03, not 0x04 (level 7 without memo fields)"},
        {"memo version", [](std::string& b) { b[0] = static_cast<char>(0x8C); },
         "the version byte is 0x8C, not 0x04 (level 7 without memo fields)"},
        {"header beyond file", [&](std::string& b) { set16(b, 8, 65535); },
         "the header length 65535 is beyond the end of the file"},
        {"header too short", [&](std::string& b) { set16(b, 8, 100); },
         "the header length 100 is too short for one field"},
        {"record length", [&](std::string& b) { set16(b, 10, 55); },
         "the record length 55 does not match the fields (54 bytes)"},
        {"no terminator", [](std::string& b) { b[452] = 'X'; },
         "the field descriptors do not end within the header length"},
        {"unknown type", [](std::string& b) { b[68 + 32] = 'Z'; },
         "field NAME has the unknown type 0x5A"},
        {"fixed size", [](std::string& b) { b[68 + 48 + 33] = 5; },
         "field QTY: a 'I' field has size 4, not 5"},
        {"character decimals", [](std::string& b) { b[68 + 34] = 2; },
         "field NAME: a Character field has no decimals"},
        {"numeric decimals", [](std::string& b) { b[68 + 6 * 48 + 34] = 9; },
         "field AMOUNT: 9 decimals do not fit size 10"},
        {"duplicate name", [](std::string& b) { b.replace(68 + 48, 4, std::string("NAME", 4)); },
         "the field name NAME appears twice"},
        {"name of 32 bytes", [](std::string& b) { b.replace(68, 32, std::string(32, 'A')); },
         "field 1 has a name of 32 bytes"},
        {"empty name", [](std::string& b) { b.replace(68, 32, std::string(32, '\0')); },
         "field 1 has no name"},
        {"control byte in name", [](std::string& b) { b[69] = 0x01; },
         "field 1 has a name holding the byte 0x01"},
    };
    // Offset 452 is the header's last byte, the 0x0D terminator. 68 + 32 is the first descriptor's
    // type byte, 68 + 48 + 33 is QTY's size byte, and 68 + 6 × 48 + 34 is AMOUNT's decimals byte.
    // A header length of 100 is below 68 + 48 + 1 = 117.
    const std::string path = folder + "/Damaged.dbf";
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Name);
        std::string damaged = sample;
        entry.Damage(damaged);
        ReplaceFileAtomically(path, damaged);
        TDbf table;
        table.SetFilePath(folder);
        table.SetTableName("Damaged.dbf");
        // Even with omAutoCreate and exclusive use, a file that exists but is damaged is refused
        // and not recreated.
        table.SetOpenMode(TDbfOpenMode::omAutoCreate);
        table.SetExclusive(true);
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const EMervaneError& error) {
            EXPECT_EQ(std::string(error.what()),
                      path + " is not a readable dBase level 7 table: " + entry.Reason);
        }
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(Bytes(path), damaged) << "the file is left as it was";
    }
    // Without the end-of-file byte the table is whole.
    std::string unmarked = sample;
    // Dropping only the trailing 0x1A leaves 162 bytes after the header, exactly 3 × 54.
    unmarked.pop_back();
    ReplaceFileAtomically(path, unmarked);
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Damaged.dbf");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(DbfFileTest, FieldNamesAreUpperCaseAndCutTo31Characters) {
    // A name of exactly 31 letters is only upper-cased; 31 is the most a 32-byte slot holds, as
    // the refused 32-byte name above shows.
    EXPECT_EQ(DbfFieldName("ComponentAvailableTotalQuantity"), "COMPONENTAVAILABLETOTALQUANTITY");
    EXPECT_EQ(DbfFieldName("MultipleMRPComponentsSummaryIdAndMore"),
              "MULTIPLEMRPCOMPONENTSSUMMARYIDA");
    EXPECT_EQ(DbfFieldName("BomsId"), "BOMSID");
}

}  // namespace
