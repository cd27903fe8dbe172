// The reader of outside delimited text files: what it makes of well-formed
// files, and the message (file and line) for every malformed one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/SdfDataSet.h"
#include "platform/FileSystem.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Gives each test a fresh temporary folder and deletes it afterwards.
class SdfDataSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mervane-sdf-XXXXXX").string();
        // mkdtemp replaces the XXXXXX part inside the buffer of pattern, so pattern holds the real
        // name afterwards. A failure stops the test at SetUp.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps TearDown from throwing if the folder is already gone.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Files share the default name, so each case in a loop replaces the previous case's file.
    std::string Write(const std::string& contents, const std::string& name = "source.csv") {
        const std::string path = folder + "/" + name;
        ReplaceFileAtomically(path, contents);
        return path;
    }

    // Every record until the end, or until the first error (its message is
    // then in `error`).
    TRows ReadAll(TSdfDataSet& reader, std::string* error) {
        // Collects FieldCount values per record. A TSdfFormatError ends the loop and keeps the
        // rows read before it.
        TRows rows;
        try {
            while (reader.Next()) {
                std::vector<std::string> row;
                for (int column = 0; column < reader.FieldCount(); ++column) {
                    row.push_back(reader.Value(column));
                }
                rows.push_back(row);
            }
        } catch (const TSdfFormatError& failure) {
            *error = failure.what();
        }
        return rows;
    }

    std::string folder;
};

// One well-formed input: its delimiter, the expected header columns and the expected data rows.
struct TReadCase {
    const char* Name;
    std::string Contents;
    char Delimiter;
    std::vector<std::string> Columns;
    TRows Rows;
};

TEST_F(SdfDataSetTest, WellFormedFilesReadAsWritten) {
    // The byte-order mark is dropped only at the start of the file; the second line keeps it
    // inside its value. A lone 8-bit byte such as \xFC is converted to UTF-8 (\xC3\xBC), while
    // bytes that are already valid UTF-8 pass through unchanged.
    const std::vector<TReadCase> cases = {
        {"lf and crlf mixed, last line without end",
         "a,b\r\n1,2\n3,4",
         ',',
         {"a", "b"},
         {{"1", "2"}, {"3", "4"}}},
        {"lone cr ends a line too", "a;b\r1;2\r", ';', {"a", "b"}, {{"1", "2"}}},
        {"quoted fields with the delimiter and doubled quotes",
         "\"Part, no\",\"Desc\"\r\n\"B-1\",\"Bolt \"\"M6\"\", zinc\"\r\n",
         ',',
         {"Part, no", "Desc"},
         {{"B-1", "Bolt \"M6\", zinc"}}},
        {"blanks around a quoted field are dropped, inside an unquoted one kept",
         "a;b;c\r\n \"x\" ; y ;\"\"\r\n",
         ';',
         {"a", "b", "c"},
         {{"x", " y ", ""}}},
        {"a quote inside an unquoted field is text",
         "size|name\n12\"|pipe\n",
         '|',
         {"size", "name"},
         {{"12\"", "pipe"}}},
        {"empty fields and a trailing delimiter",
         "a,b,c\n,,\n",
         ',',
         {"a", "b", "c"},
         {{"", "", ""}}},
        {"empty lines are skipped",
         "a\tb\n\n1\t2\r\n\r\n3\t4\n\n",
         '\t',
         {"a", "b"},
         {{"1", "2"}, {"3", "4"}}},
        {"byte-order mark skipped",
         "\xEF\xBB\xBFProduct;Qty\n\xEF\xBB\xBFP;1\n",
         ';',
         {"Product", "Qty"},
         {{"\xEF\xBB\xBFP", "1"}}},
        {"8-bit text becomes UTF-8, valid UTF-8 stays",
         "Name;Ort\nM\xFCller;K\xC3\xB6ln\n",
         ';',
         {"Name", "Ort"},
         {{"M\xC3\xBCller", "K\xC3\xB6ln"}}},
        {"code 0: no delimiter, each line one field",
         "Product;Qty\nP1;2\n",
         '\0',
         {"Product;Qty"},
         {{"P1;2"}}},
        {"header only", "a,b\r\n", ',', {"a", "b"}, {}},
    };
    for (const TReadCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TSdfDataSet reader;
        // The delimiter is set before Open because Open already splits the header line.
        reader.SetDelimiter(test.Delimiter);
        reader.Open(Write(test.Contents));
        EXPECT_TRUE(reader.HeaderError().empty()) << reader.HeaderError();
        EXPECT_EQ(reader.FieldNames(), test.Columns);
        std::string error;
        EXPECT_EQ(ReadAll(reader, &error), test.Rows);
        EXPECT_EQ(error, "");
        // Once the end is reached, further calls to Next keep returning false.
        EXPECT_FALSE(reader.Next());
    }
}

// A malformed input, the rows expected before the fault, and the message expected after the file
// name.
struct TFaultCase {
    const char* Name;
    std::string Contents;
    TRows RowsBefore;
    std::string Problem;  // after "<file>, "
};

// Line numbers count every physical line, empty ones included. The message starts with the path
// followed by ", ".
TEST_F(SdfDataSetTest, MalformedRecordsNameFileAndLine) {
    const std::vector<TFaultCase> cases = {
        {"unterminated quote",
         "a,b\n1,2\n\"3,4\n5,6\n",
         {{"1", "2"}},
         "line 3: the quote that opens field 1 is not closed on this line"},
        {"junk after the closing quote",
         "a,b\n1,\"2\"x\n",
         {},
         "line 2: text after the closing quote of field 2"},
        {"too few fields (empty lines counted)",
         "a,b,c\n1,2,3\n\n4,5\n",
         {{"1", "2", "3"}},
         "line 4: 2 fields where the first line names 3 columns"},
        {"too many fields",
         "a,b\r\n1,2,3\r\n",
         {},
         "line 2: 3 fields where the first line names 2 columns"},
        {"one field for one column is singular",
         "a,b\n1\n",
         {},
         "line 2: 1 field where the first line names 2 columns"},
    };
    for (const TFaultCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TSdfDataSet reader;
        reader.SetDelimiter(',');
        const std::string path = Write(test.Contents);
        reader.Open(path);
        std::string error;
        EXPECT_EQ(ReadAll(reader, &error), test.RowsBefore);
        EXPECT_EQ(error, path + ", " + test.Problem);
        // The reader stays on the faulty line.
        EXPECT_THROW(reader.Next(), TSdfFormatError);
    }
}

// A bad first line does not make Open throw. The reader is active, HeaderError holds the message,
// and the first Next throws that same message without yielding any row.
TEST_F(SdfDataSetTest, MalformedFirstLineOpensWithWhatWasRead) {
    const std::vector<TFaultCase> cases = {
        {"empty file", "", {}, "line 1: the file is empty; its first line must name the columns"},
        {"only a byte-order mark",
         "\xEF\xBB\xBF",
         {},
         "line 1: the file is empty; its first line must name the columns"},
        {"empty first line",
         "\r\na,b\r\n",
         {},
         "line 1: the first line is empty; it must name the columns"},
        {"unterminated quote in the header",
         "Product,\"Qty\n1,2\n",
         {},
         "line 1: the quote that opens field 2 is not closed on this line"},
    };
    for (const TFaultCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TSdfDataSet reader;
        reader.SetDelimiter(',');
        const std::string path = Write(test.Contents);
        reader.Open(path);
        EXPECT_TRUE(reader.Active());
        EXPECT_EQ(reader.HeaderError(), path + ", " + test.Problem);
        std::string error;
        EXPECT_EQ(ReadAll(reader, &error), test.RowsBefore);
        EXPECT_EQ(error, path + ", " + test.Problem);
    }
    // Fields before the unterminated quote still become column names, here just "Product".
    TSdfDataSet reader;
    reader.SetDelimiter(',');
    reader.Open(Write("Product,\"Qty\n"));
    EXPECT_EQ(reader.FieldNames(), std::vector<std::string>{"Product"});
}

// Opening a missing file throws EMervaneError with the system's reason. FileName still reports the
// path, the reader stays inactive, and Next on it returns false.
TEST_F(SdfDataSetTest, MissingFileFailsToOpen) {
    TSdfDataSet reader;
    const std::string path = folder + "/missing.csv";
    try {
        reader.Open(path);
        FAIL() << "opened a missing file";
    } catch (const EMervaneError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Could not read file \"" + path + "\": No such file or directory");
    }
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(reader.FileName(), path);
    // A folder is refused in the same way.
    EXPECT_THROW(reader.Open(folder), EMervaneError);  // a folder is no file
    EXPECT_FALSE(reader.Next());
}

// The default delimiter is ';'. A quote, a CR or an LF is refused and leaves the delimiter
// unchanged. FieldIndex ignores case, returns the first of equal names, and gives -1 when no name
// matches whole, as with the prefix "Qt".
TEST_F(SdfDataSetTest, DelimiterAndColumnLookUp) {
    TSdfDataSet reader;
    EXPECT_EQ(reader.Delimiter(), ';');
    for (char refused : {'"', '\r', '\n'}) {
        EXPECT_THROW(reader.SetDelimiter(refused), EMervaneError);
        EXPECT_EQ(reader.Delimiter(), ';');
    }
    reader.SetDelimiter('@');
    reader.Open(Write("Part@QTY@part\nA@1@B\n"));
    EXPECT_EQ(reader.FieldIndex("qty"), 1);
    EXPECT_EQ(reader.FieldIndex("PART"), 0);  // the first of equal names
    EXPECT_EQ(reader.FieldIndex("Qt"), -1);
    EXPECT_EQ(reader.LineNumber(), 1);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.LineNumber(), 2);
    EXPECT_EQ(reader.Value(2), "B");
}

// A 1 MiB field, both quoted and unquoted, comes back whole.
TEST_F(SdfDataSetTest, LongFieldReadWhole) {
    const std::string big(1 << 20, 'x');
    TSdfDataSet reader;
    reader.SetDelimiter(',');
    reader.Open(Write("a,b\n\"" + big + "\"," + big + "\n"));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Value(0), big);
    EXPECT_EQ(reader.Value(1), big);
}

}  // namespace
