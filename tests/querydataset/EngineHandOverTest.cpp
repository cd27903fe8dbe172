// Tables handed from a dataset's save to the SQL engine: the handed table is
// cell for cell what the engine's reading of the written file gives, and a
// file that another program changes after the save is read from disk again.

#include <cmath>

#include "OutsideWrites.h"
#include "QueryDataSetFixture.h"
#include "platform/FileStamp.h"
#include "platform/NumberFormat.h"
#include "sql/internal/qelTableCacheStore.h"
#include "sql/qelSQL.h"
#include "sql/qelTableCache.h"

namespace {

class EngineHandOverTest : public QueryDataSetTest {
  protected:
    void SetUp() override {
        QueryDataSetTest::SetUp();
        ClearTableFileCache();
    }
    void TearDown() override {
        ClearTableFileCache();
        QueryDataSetTest::TearDown();
    }

    // The statement's result in a fresh engine, in its file form with "\n".
    std::string Select(const std::string& statement) const {
        TqelSQL engine;
        EXPECT_EQ(engine.ExecuteSQL("connect to '" + folder_ + "'"), -1);
        const int result = engine.ExecuteSQL(statement);
        return result > 0 ? engine.RecordSet(result)->SaveToText("\n") : std::string();
    }

    // The table handed over for the table's file as it is now (nullptr when
    // there is none), taken out of the store.
    std::unique_ptr<TqelRecordSet> Handed(const std::string& table) const {
        const std::optional<TFileStamp> stamp = FileStampOf(FilePath(table));
        if (!stamp) return nullptr;
        return sql_internal::TakeCachedTable(NormalFilePath(FilePath(table)), *stamp);
    }

    // Saves dataSet twice, with an engine reading the file in between: the
    // second save hands its table over.
    void SaveWithAnEngineReading(TNimbQueryDataSet& dataSet) {
        dataSet.SaveTable();
        Select("SELECT * FROM " + dataSet.TableName());
        dataSet.SaveTable();
    }

    static void ExpectSameTable(const TqelRecordSet& handed, const TqelRecordSet& parsed) {
        EXPECT_EQ(handed.FieldNames, parsed.FieldNames);
        EXPECT_EQ(handed.AggregateKinds.size(), parsed.AggregateKinds.size());
        ASSERT_EQ(handed.RecordCount(), parsed.RecordCount());
        for (int row = 0; row < parsed.RecordCount(); ++row) {
            SCOPED_TRACE(row);
            const TqelRecord& left = *handed.Record(row);
            const TqelRecord& right = *parsed.Record(row);
            ASSERT_EQ(left.FieldCount(), right.FieldCount());
            for (int cell = 0; cell < right.FieldCount(); ++cell) {
                EXPECT_EQ(std::string_view(left.Field(cell).value),
                          std::string_view(right.Field(cell).value))
                    << "cell " << cell;
            }
        }
    }
};

TEST_F(EngineHandOverTest, HandedTableIsTheParsedFile) {
    const std::vector<std::string> texts = {"semi;colon",
                                            "dq\"in\"side",
                                            "a\\b",
                                            "end\\",
                                            "cr\rlf\nboth\r\n",
                                            "tab\there",
                                            std::string("nul\0z", 5),
                                            "  lead",
                                            "trail  ",
                                            "'single' `back`",
                                            "longer than fifteen bytes",
                                            "",
                                            "\x01start"};
    // Amounts and the text they are written as (15 significant digits).
    struct TAmount {
        double Value;
        const char* Text;
    };
    const TAmount amounts[] = {{0.1 + 0.2, "0.3"},
                               {1.0 / 3.0, "0.333333333333333"},
                               {123456789.123456789, "123456789.123457"},
                               {-2.5, "-2.5"},
                               {1e15, "1E15"}};
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        ClearTableFileCache();
        TNumberFormatScope format(separator);
        TNimbQueryDataSet all;
        DefineAllTypes(all);
        all.FieldDefs()[1].Size = 40;
        ASSERT_TRUE(all.OpenEmpty());
        for (size_t index = 0; index < texts.size(); ++index) {
            all.Append();
            all.FieldByName("Text").SetAsString(texts[index]);
            if (index < std::size(amounts)) {
                all.FieldByName("Amount").SetAsFloat(amounts[index].Value);
                all.FieldByName("Count").SetAsInteger(-7 * static_cast<int>(index));
                all.FieldByName("Flag").SetAsBoolean(index % 2 == 0);
                all.FieldByName("Stamp").SetAsFloat(45351.5 + static_cast<double>(index));
                all.FieldByName("Code").SetAsString("C;" + std::to_string(index));
            }
            all.Post();  // later rows: the other fields null
        }
        SaveWithAnEngineReading(all);

        const std::unique_ptr<TqelRecordSet> handed = Handed("AllTypes");
        ASSERT_NE(handed, nullptr);
        TqelRecordSet parsed;
        parsed.LoadFromText(ReadFile("AllTypes"));
        ExpectSameTable(*handed, parsed);
        // A few cells worked out by hand: texts come back as they were,
        // numbers as their written digits.
        ASSERT_EQ(handed->RecordCount(), static_cast<int>(texts.size()));
        for (size_t index = 0; index < texts.size(); ++index)
            EXPECT_EQ(std::string_view(handed->Record(static_cast<int>(index))->Field(1).value),
                      texts[index]);
        for (size_t index = 0; index < std::size(amounts); ++index) {
            std::string text = amounts[index].Text;
            std::replace(text.begin(), text.end(), '.', separator);
            EXPECT_EQ(std::string_view(handed->Record(static_cast<int>(index))->Field(4).value),
                      text);
        }
        EXPECT_EQ(std::string_view(handed->Record(1)->Field(2).value), "C;1");
        EXPECT_EQ(std::string_view(handed->Record(1)->Field(5).value), "False");
        EXPECT_EQ(std::string_view(handed->Record(6)->Field(4).value), "");  // null amount
    }
}

// A one-column table writes a null number as an empty line, which the engine
// reads as a record without cells.
TEST_F(EngineHandOverTest, OneColumnNullsAreRecordsWithoutCells) {
    TNimbQueryDataSet amounts;
    amounts.SetName("Amounts");
    amounts.SetNimbConnection(&connection);
    amounts.SetTableName("Amounts");
    amounts.FieldDefs().Add("Amount", TFieldType::Float);
    ASSERT_TRUE(amounts.OpenEmpty());
    for (const double value : {2.5, std::nan(""), 0.75}) {
        amounts.Append();
        if (!std::isnan(value)) amounts.FieldByName("Amount").SetAsFloat(value);
        amounts.Post();
    }
    SaveWithAnEngineReading(amounts);
    EXPECT_EQ(ReadFile("Amounts"), "Amount\r\n2.5\r\n\r\n0.75\r\n");
    const std::unique_ptr<TqelRecordSet> handed = Handed("Amounts");
    ASSERT_NE(handed, nullptr);
    TqelRecordSet parsed;
    parsed.LoadFromText(ReadFile("Amounts"));
    ExpectSameTable(*handed, parsed);
    EXPECT_EQ(handed->Record(1)->FieldCount(), 0);
}

TEST_F(EngineHandOverTest, AnOutsideChangeAfterTheSaveIsReadFromTheFile) {
    struct TCase {
        const char* Table;
        void (*Change)(const std::string&, const std::string&);
    };
    const TCase cases[] = {{"InPlace", WriteInPlaceLater}, {"Renamed", ReplaceByRename}};
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Table);
        TNimbQueryDataSet products;
        DefineProducts(products, testCase.Table);
        ASSERT_TRUE(products.OpenEmpty());
        AppendProduct(products, "A", 1.5);
        AppendProduct(products, "B", 2);
        SaveWithAnEngineReading(products);
        const std::string select = std::string("SELECT Product, Quantity FROM ") + testCase.Table;
        const uint64_t hits = TableFileCacheHits();
        EXPECT_EQ(Select(select), "Product;Quantity\nA;1.5\nB;2\n");
        EXPECT_EQ(TableFileCacheHits(), hits + 1);  // the handed table

        const std::string file = ReadFile(testCase.Table);
        std::string changed = file;
        changed.replace(changed.find("\"B\""), 3, "\"C\"");
        ASSERT_EQ(changed.size(), file.size());
        testCase.Change(FilePath(testCase.Table), changed);
        EXPECT_EQ(Select(select), "Product;Quantity\nA;1.5\nC;2\n");
        EXPECT_EQ(TableFileCacheHits(), hits + 1);
    }
}

}  // namespace
