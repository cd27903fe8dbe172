// The CSV export of a dataset: the file text for each field type and
// setting, the records it takes (visible ones, current order, cursor kept),
// texts that a spreadsheet must read back whole, and failures that leave
// the earlier file alone.

#include "QueryDataSetFixture.h"
#include "platform/Error.h"
#include "querydataset/CSVExporter.h"

namespace {

// Parts: PartsId AutoInc, Part String(40), Weight Float, Count Integer,
// Bought Boolean, Received DateTime.
void DefineParts(TNimbQueryDataSet& parts) {
    parts.SetName("Parts");
    parts.FieldDefs().Add("PartsId", TFieldType::AutoInc);
    parts.FieldDefs().Add("Part", TFieldType::String, 40);
    parts.FieldDefs().Add("Weight", TFieldType::Float);
    parts.FieldDefs().Add("Count", TFieldType::Integer);
    parts.FieldDefs().Add("Bought", TFieldType::Boolean);
    parts.FieldDefs().Add("Received", TFieldType::DateTime);
    ASSERT_TRUE(parts.OpenEmpty());
}

// Appends one record and posts it; Received is set through SetAsFloat as a count of days, and
// PartsId is left for the dataset to number.
void AppendPart(TNimbQueryDataSet& parts, const std::string& part, double weight, int count,
                bool bought, double received) {
    parts.Append();
    parts.FieldByName("Part").SetAsString(part);
    parts.FieldByName("Weight").SetAsFloat(weight);
    parts.FieldByName("Count").SetAsInteger(count);
    parts.FieldByName("Bought").SetAsBoolean(bought);
    parts.FieldByName("Received").SetAsFloat(received);
    parts.Post();
}

}  // namespace

// "," works as both decimal separator and delimiter, "." only as decimal separator and ";" only as
// delimiter. The empty text, a blank before the character and a tab are refused.
TEST(CSVExporterSettings, OnlyTheOfferedTextsAreAccepted) {
    struct Case {
        const char* text;
        std::optional<char> decimal;
        std::optional<char> delimiter;
    };
    const std::vector<Case> cases = {
        {",", ',', ','},
        {".", '.', std::nullopt},
        {";", std::nullopt, ';'},
        {"", std::nullopt, std::nullopt},
        {" ,", std::nullopt, std::nullopt},
        {"\t", std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(ParseExportDecimalSeparator(test.text), test.decimal);
        EXPECT_EQ(ParseExportFieldDelimiter(test.text), test.delimiter);
    }
}

TEST_F(QueryDataSetTest, ExportWritesVisibleRecordsInOrderAndKeepsTheCursor) {
    TNimbQueryDataSet parts;
    DefineParts(parts);
    // 45000 days after 1899-12-30 is 2023-03-15; .75 of a day is 18:00.
    AppendPart(parts, "Spoke", 0.25, 36, true, 45000.75);
    AppendPart(parts, "Frame", 1234.5, -2, false, 45000);
    AppendPart(parts, "Hub", 2, 0, true, 0);
    AppendPart(parts, "Axle", 1.5, 7, false, 1);
    parts.Append();
    parts.FieldByName("Part").SetAsString("Bell");  // every other value null
    parts.Post();
    // Sorting by Part and hiding Hub check that the export follows the current order and filter.
    // Frame is made current and AfterScroll is counted to check that the cursor neither moves nor
    // scrolls.
    parts.SetIndexFieldNames("Part");
    parts.SetFilter("Part <> 'Hub'");
    parts.SetFiltered(true);
    ASSERT_TRUE(parts.Locate("Part", TVariant("Frame")));
    int scrolls = 0;
    parts.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };

    TCSVExporter exporter;
    exporter.Dataset = &parts;
    exporter.FileName = folder_ + "/Parts_Exported.csv";
    exporter.Execute();  // defaults: decimal comma, ";" between fields
    // Texts are quoted and numbers are not, and null values leave the field empty. PartsId keeps
    // the numbers from append order even though the records follow Part. Axle's day 1 is
    // 1899-12-31.
    EXPECT_EQ(ReadWholeFile(exporter.FileName),
              "PartsId;Part;Weight;Count;Bought;Received\r\n"
              "4;\"Axle\";1,5;7;False;1899-12-31 00:00:00\r\n"
              "5;\"Bell\";;;;\r\n"
              "2;\"Frame\";1234,5;-2;False;2023-03-15 00:00:00\r\n"
              "1;\"Spoke\";0,25;36;True;2023-03-15 18:00:00\r\n");
    EXPECT_EQ(parts.FieldByName("Part").AsString(), "Frame");
    EXPECT_EQ(scrolls, 0);

    // The two settings are the decimal separator and then the field delimiter.
    exporter.FormatSettings = {'.', ','};
    exporter.Execute();
    EXPECT_EQ(ReadWholeFile(exporter.FileName),
              "PartsId,Part,Weight,Count,Bought,Received\r\n"
              "4,\"Axle\",1.5,7,False,1899-12-31 00:00:00\r\n"
              "5,\"Bell\",,,,\r\n"
              "2,\"Frame\",1234.5,-2,False,2023-03-15 00:00:00\r\n"
              "1,\"Spoke\",0.25,36,True,2023-03-15 18:00:00\r\n");
}

TEST_F(QueryDataSetTest, ExportedTextsKeepQuotesDelimitersAndLineBreaks) {
    TNimbQueryDataSet parts;
    DefineParts(parts);
    parts.Append();
    parts.FieldByName("Part").SetAsString("Tube 1\" \"thin\"");
    parts.Post();
    parts.Append();
    parts.FieldByName("Part").SetAsString("a;b,c");
    parts.Post();
    parts.Append();
    parts.FieldByName("Part").SetAsString("first\r\nsecond\nthird");
    parts.Post();
    parts.Append();
    parts.FieldByName("Part").SetAsString("back\\slash ''");
    parts.Post();
    // Quotes inside a text are doubled. Delimiters and both kinds of line break stay inside the
    // quotes as they are, and backslashes and single quotes are written unchanged.
    const std::string text = ExportDatasetToCsvText(parts, {',', ','});
    EXPECT_EQ(text,
              "PartsId,Part,Weight,Count,Bought,Received\r\n"
              "1,\"Tube 1\"\" \"\"thin\"\"\",,,,\r\n"
              "2,\"a;b,c\",,,,\r\n"
              "3,\"first\r\nsecond\nthird\",,,,\r\n"
              "4,\"back\\slash ''\",,,,\r\n");
}

TEST_F(QueryDataSetTest, ExportQuotesOnlyHeaderNamesThatNeedIt) {
    // Field names of a table loaded from a foreign header may hold anything
    // but the table file's own ";".
    TNimbQueryDataSet loaded;
    loaded.SetName("Loaded");
    loaded.FieldDefs().Add("Plain", TFieldType::String, 10);
    loaded.FieldDefs().Add("a,b", TFieldType::String, 10);
    loaded.FieldDefs().Add("say \"x\"", TFieldType::Integer);
    ASSERT_TRUE(loaded.OpenEmpty());
    // A header name is quoted only when it holds the delimiter or a quote: "a,b" is quoted with
    // "," between fields but not with ";".
    EXPECT_EQ(ExportDatasetToCsvText(loaded, {'.', ','}), "Plain,\"a,b\",\"say \"\"x\"\"\"\r\n");
    EXPECT_EQ(ExportDatasetToCsvText(loaded, {'.', ';'}), "Plain;a,b;\"say \"\"x\"\"\"\r\n");
}

TEST_F(QueryDataSetTest, ExportPostsAPendingEditFirst) {
    TNimbQueryDataSet parts;
    DefineParts(parts);
    AppendPart(parts, "Spoke", 1, 1, true, 0);
    parts.Edit();
    parts.FieldByName("Weight").SetAsFloat(2.5);
    // The edit is posted before writing: the dataset goes back to Browse and the new weight 2,5
    // appears in the text.
    const std::string text = ExportDatasetToCsvText(parts, {',', ';'});
    EXPECT_EQ(parts.State(), TDataSetState::Browse);
    EXPECT_NE(text.find("\"Spoke\";2,5;1;True;"), std::string::npos) << text;
}

TEST_F(QueryDataSetTest, FailedExportLeavesTheEarlierFileAndRaises) {
    TNimbQueryDataSet parts;
    DefineParts(parts);
    AppendPart(parts, "Spoke", 1, 1, true, 0);
    TCSVExporter exporter;
    exporter.Dataset = &parts;

    // A file in a folder that does not exist raises EMervaneError, and the folder is not created.
    exporter.FileName = folder_ + "/missing-folder/Parts.csv";
    EXPECT_THROW(exporter.Execute(), EMervaneError);
    EXPECT_FALSE(DirectoryExists(folder_ + "/missing-folder"));

    exporter.FileName = folder_ + "/Parts.csv";
    ReplaceFileAtomically(exporter.FileName, "earlier export");
    // With the hook returning true the write fails; the error names the file, and the earlier
    // export is still there afterwards.
    SetWriteFaultHook([](const std::string&) { return true; });
    try {
        exporter.Execute();
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const EMervaneError& error) {
        EXPECT_NE(std::string(error.what()).find("Parts.csv"), std::string::npos) << error.what();
    }
    // The hook is cleared so that later writes in this test go through.
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(exporter.FileName), "earlier export");

    // Exporting a closed dataset raises the inactive-dataset error and also leaves the file as it
    // was.
    parts.Close();
    try {
        exporter.Execute();
        ADD_FAILURE() << "a closed dataset was exported";
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "Operation cannot be performed on an inactive dataset");
    }
    EXPECT_EQ(ReadWholeFile(exporter.FileName), "earlier export");
}
