// The data dictionary: its ini-style file, the messages for lines it does
// not understand, and its properties on an open table (nothing written).

#include <gtest/gtest.h>

#include <filesystem>

#include "TestFolder.h"
#include "dbf/DataDictionary.h"
#include "dbf/Dbf.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// Parses dictionary text with ParseDataDictionary and checks the tables, fields and property pairs
// it yields. It then feeds malformed short texts and compares each exception message, which names
// the file and the line. The last test applies parsed sections to a real open table and checks
// both the field attributes and that the file's bytes are unchanged. The shared sample mixes CRLF
// and LF line ends, ';' and '#' comments and a blank line, and repeats a section in lower case so
// that merging can be checked.
const char* const kDictionary =
    "\xEF\xBB\xBF; Mervane's tables\r\n"
    "[Products]\r\n"
    "PRODUCT.DisplayLabel = Product code\r\n"
    "product.displaywidth=20\r\n"
    "# a comment\n"
    "PRODUCTSID.ReadOnly=True\n"
    "NOSUCHFIELD.Visible=False\n"
    "\n"
    "[other/Stocks.dbf]\n"
    "STOCK.Alignment=Right\n"
    "[products]\n"
    "PRODUCT.Required=1\n";

TEST(DataDictionaryTest, SectionsAreTablesInFileOrderAndKeysFieldProperties) {
    const TDataDictionary dictionary = ParseDataDictionary(kDictionary, "Mervane_Dictionary.fpd");
    // Two tables, not three: the later [products] section joins Products, matched without regard
    // to case.
    ASSERT_EQ(dictionary.Tables.size(), 2u);
    const TDictionaryTable& products = dictionary.Tables[0];
    EXPECT_EQ(products.Name, "Products");
    // A section name without an extension gets ".dbf"; one with a path and an extension is kept as
    // written.
    EXPECT_EQ(products.FileName, "Products.dbf");
    // "product.displaywidth" joins the PRODUCT field, which keeps the spelling of its first line;
    // NOSUCHFIELD is kept although the table may lack it.
    ASSERT_EQ(products.Fields.size(), 3u);
    EXPECT_EQ(products.Fields[0].Name, "PRODUCT");
    // Property names come back lower-cased, values trimmed around "=", in the order first met
    // across both sections.
    const std::vector<std::pair<std::string, std::string>> productProperties = {
        {"displaylabel", "Product code"}, {"displaywidth", "20"}, {"required", "1"}};
    EXPECT_EQ(products.Fields[0].Properties, productProperties);
    EXPECT_EQ(products.Fields[2].Name, "NOSUCHFIELD");
    EXPECT_EQ(dictionary.Tables[1].FileName, "other/Stocks.dbf");
}

TEST(DataDictionaryTest, LinesItDoesNotUnderstandAreRefusedWithTheirNumber) {
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"A.Visible=True\n", "D.fpd, line 1: a property line before the first [table] section"},
        {"[T]\nA.Visible\n", "D.fpd, line 2: \"A.Visible\" has no \"=\""},
        {"[T\n", "D.fpd, line 1: a section header needs its \"]\""},
        {"[ ]\n", "D.fpd, line 1: a section needs a table name"},
        {"[T]\n\nVisible=True\n", "D.fpd, line 3: \"Visible\" is not FIELD.Property"},
        {"[T]\nA.Colour=red\n", "D.fpd, line 2: \"Colour\" is not a field property"},
        {"[T]\nA.Visible=yes\n", "D.fpd, line 2: \"yes\" is not True or False"},
        {"[T]\nA.DisplayWidth=-3\n", "D.fpd, line 2: \"-3\" is not a whole number from 0"},
        {"[T]\nA.Alignment=Middle\n", "D.fpd, line 2: \"Middle\" is not Left, Right or Center"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Text);
        try {
            ParseDataDictionary(entry.Text, "D.fpd");
            ADD_FAILURE() << "parsed";
        } catch (const EMervaneError& error) {
            EXPECT_EQ(std::string(error.what()), entry.Message);
        }
    }
}

TEST(DataDictionaryTest, PropertiesReachTheOpenTableAndNothingIsWritten) {
    const TTestFolder scratch("dictionary");
    const std::string folder = scratch.Path();
    TDbf table;
    table.SetFilePath(folder);
    table.SetTableName("Products.dbf");
    table.SetOpenMode(TDbfOpenMode::omAutoCreate);
    table.FieldDefs() = {{"PRODUCTSID", TDbfFieldType::Integer},
                         {"PRODUCT", TDbfFieldType::Character, 20},
                         {"STOCK", TDbfFieldType::Double}};
    table.Open();
    table.Close();
    const std::string before = ReadWholeFile(folder + "/Products.dbf");

    const TDataDictionary dictionary = ParseDataDictionary(kDictionary, "D.fpd");
    table.Open();
    // NOSUCHFIELD matches no field of this table, and applying it raises nothing.
    ApplyFieldProperties(dictionary.Tables[0], table);
    const TDbfField& product = table.FieldByName("PRODUCT");
    EXPECT_EQ(product.DisplayLabel, "Product code");
    EXPECT_EQ(product.DisplayWidth, 20);
    EXPECT_TRUE(product.Required);
    EXPECT_FALSE(product.ReadOnly);
    EXPECT_TRUE(table.FieldByName("PRODUCTSID").ReadOnly);
    EXPECT_EQ(table.FieldByName("STOCK").Alignment, TDbfAlignment::Left) << "another table's";
    // Sections are matched to fields by name alone: the other/Stocks.dbf section still sets STOCK
    // here.
    ApplyFieldProperties(dictionary.Tables[1], table);
    EXPECT_EQ(table.FieldByName("STOCK").Alignment, TDbfAlignment::Right);
    table.Close();
    EXPECT_EQ(ReadWholeFile(folder + "/Products.dbf"), before);
    table.Open();
    EXPECT_EQ(table.FieldByName("PRODUCT").DisplayLabel, "") << "properties live while open";
    table.Close();
}

}  // namespace
