// The 16-byte cell text: in place up to 15 bytes, owned or borrowed beyond.

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <utility>
#include <vector>

#include "sql/qelRecordSet.h"

namespace {

std::string TextOfLength(size_t length) {
    std::string text;
    for (size_t index = 0; index < length; ++index)
        text.push_back(static_cast<char>('a' + index % 26));
    return text;
}

// Lengths around every boundary of the layout and of the in-place copy.
const size_t kLengths[] = {0, 1, 2, 3, 4, 7, 8, 9, 14, 15, 16, 17, 40, 300};

TEST(CellText, KeepsEveryLengthThroughCopyMoveAndAssign) {
    for (const size_t length : kLengths) {
        SCOPED_TRACE(length);
        std::string expected = TextOfLength(length);
        if (length > 2) expected[1] = '\0';  // a NUL inside is an ordinary byte
        TqelCellText cell(expected);
        EXPECT_EQ(cell.size(), length);
        EXPECT_EQ(cell, expected);
        TqelCellText copy(cell);
        TqelCellText moved(std::move(cell));
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(moved, expected);
        EXPECT_TRUE(cell.empty());  // NOLINT: a moved-from cell is empty
        TqelCellText assigned("something else entirely, and long");
        assigned = copy;
        EXPECT_EQ(assigned, expected);
        assigned = std::string("x");
        EXPECT_EQ(assigned, "x");
    }
}

TEST(CellText, AssignFromItsOwnText) {
    for (const size_t length : kLengths) {
        if (length < 3) continue;
        SCOPED_TRACE(length);
        const std::string text = TextOfLength(length);
        TqelCellText cell(text);
        cell.assign(cell.view().substr(1));
        EXPECT_EQ(cell, text.substr(1));
        cell.assign(cell.view().substr(0, 2));
        EXPECT_EQ(cell, text.substr(1, 2));
        cell.assign(cell.view());
        EXPECT_EQ(cell, text.substr(1, 2));
    }
}

TEST(CellText, BorrowedTextsStayWithTheirTableAndCopiesOwnTheirs) {
    std::vector<TqelCellText> copies;
    {
        TqelRecordSet table;
        table.LoadFromText(
            "Code;Text\r\n"
            "\"A-1\";\"A description longer than fifteen bytes\"\r\n"
            "B-2;" +
            TextOfLength(5000) + "\r\n");
        ASSERT_EQ(table.RecordCount(), 2);
        TqelRecordSet moved = std::move(table);  // the blocks move with the table
        EXPECT_EQ(moved.Records[0].Field(1).value, "A description longer than fifteen bytes");
        EXPECT_EQ(moved.Records[1].Field(1).value, TextOfLength(5000));
        const TqelRecordSet copied = moved;
        moved.Clear();
        EXPECT_EQ(copied.Records[0].Field(1).value, "A description longer than fifteen bytes");
        for (const TqelRecord& record : copied.Records) copies.push_back(record.Field(1).value);
    }
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], "A description longer than fifteen bytes");
    EXPECT_EQ(copies[1], TextOfLength(5000));
}

// SetSameAs shares a text in place or borrowed and copies one the source
// owns: the source may change or go afterwards.
TEST(CellText, SetSameAsSharesOnlyWhatTheSourceDoesNotOwn) {
    TqelRecordSet table;
    table.LoadFromText("Code;Text\r\n\"A-1\";\"A description longer than fifteen bytes\"\r\n");
    const TqelCellText& borrowed = table.Records[0].Field(1).value;
    TqelCellText same;
    same.SetSameAs(borrowed);
    EXPECT_EQ(same, "A description longer than fifteen bytes");
    EXPECT_EQ(same.data(), borrowed.data());  // the one text in the table's blocks

    for (const size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{300}}) {
        SCOPED_TRACE(length);
        std::string expected = TextOfLength(length);
        TqelCellText copy;
        {
            TqelCellText source(expected);  // in place up to 15 bytes, owned beyond
            copy.SetSameAs(source);
            source = "changed";
        }
        EXPECT_EQ(copy, expected);
    }
}

// Plain ASCII in place is told from the cell's bytes: a byte above 127 at
// any place of the text makes it false, bytes an earlier longer text left
// beyond the end do not, and a text longer than a cell is never "short".
TEST(CellText, ShortAsciiLooksOnlyAtTheTextsOwnBytes) {
    for (const size_t length : kLengths) {
        SCOPED_TRACE(length);
        TqelCellText cell;
        cell = std::string(15, '\xC3');  // left behind in the cell's bytes
        cell = TextOfLength(length);
        EXPECT_EQ(cell.IsShortAscii(), length <= 15);
        for (size_t place = 0; place < length && length <= 15; ++place) {
            std::string text = TextOfLength(length);
            text[place] = '\x80';
            cell = text;
            EXPECT_FALSE(cell.IsShortAscii()) << place;
        }
    }
    TqelCellText utf8;
    utf8 = "\xC3\xA9t\xC3\xA9";  // valid UTF-8, but not ASCII
    EXPECT_FALSE(utf8.IsShortAscii());
}

// A backslash skips the next character of its line, never the line end.
TEST(CellText, BackslashAtTheEndOfALine) {
    TqelRecordSet table;
    table.LoadFromText("a;b\r\nx\\\r\ny;\"long text with \\\\ a backslash pair\"\r\n");
    ASSERT_EQ(table.RecordCount(), 2);
    ASSERT_EQ(table.Records[0].FieldCount(), 1);
    EXPECT_EQ(table.Records[0].Field(0).value, "x\\");  // a lone backslash stays
    ASSERT_EQ(table.Records[1].FieldCount(), 2);
    EXPECT_EQ(table.Records[1].Field(1).value, "long text with \\ a backslash pair");
}

}  // namespace

namespace {

// Records read from a file use room lent by their table; one with more cells
// than the table has fields, and any changed later, move to room of their own.
TEST(RecordCells, LentRoomGrowsAndCopiesOwnTheirCells) {
    TqelRecordSet table;
    table.LoadFromText("a\r\n1;2;3;4;5;6;a longer text than fifteen\r\nx\r\n");
    ASSERT_EQ(table.RecordCount(), 2);
    ASSERT_EQ(table.Records[0].FieldCount(), 7);
    EXPECT_EQ(table.Records[0].Field(6).value, "a longer text than fifteen");
    EXPECT_TRUE(table.Records[0].DeleteField(0));
    table.Records[1].AddField("y");
    ASSERT_TRUE(table.AddField("b", "z"));
    const TqelRecordSet copy = table;
    table.Clear();
    ASSERT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.Records[0].AsText(), "2;3;4;5;6;a longer text than fifteen;z");
    EXPECT_EQ(copy.Records[1].AsText(), "x;y;z");
}

// Emptying a record frees every cell, whatever it holds, and leaves it ready
// for new cells; emptying it again, or one that never had cells, does nothing.
TEST(RecordCells, ClearEmptiesEveryKindOfCellAndKeepsTheRecordUsable) {
    TqelRecordSet table;
    table.LoadFromText("a\r\nshort;a borrowed text longer than fifteen\r\n");
    TqelRecordCells cells = table.Records[0].Fields;  // a copy owns its long text
    cells.emplace_back().value = TextOfLength(40);
    cells.emplace_back().value = "x";
    ASSERT_EQ(cells.size(), 4u);
    cells.clear();
    EXPECT_TRUE(cells.empty());
    cells.clear();
    cells.emplace_back().value = TextOfLength(17);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].value, TextOfLength(17));

    table.Records[0].Fields.clear();  // room lent by the table
    EXPECT_EQ(table.Records[0].FieldCount(), 0);
    table.Records[0].AddField("again");
    EXPECT_EQ(table.Records[0].AsText(), "again");
    TqelRecordCells none;
    none.clear();
    EXPECT_EQ(none.size(), 0u);
}

// Room taken from a table's blocks serves a new record, one emptied after it
// had room of its own, and one that still has cells (those are kept); cells
// beyond the room move the record to room of its own.
TEST(RecordCells, UseRoomForNewEmptiedAndFilledRecords) {
    TqelTextBlocks blocks;
    TqelRecordCells fresh;
    TqelRecordCells emptied;
    for (int index = 0; index < 5; ++index) emptied.emplace_back().value = "old";
    emptied.clear();
    TqelRecordCells filled;
    filled.emplace_back().value = TextOfLength(20);
    for (TqelRecordCells* cells : {&fresh, &emptied, &filled}) {
        const size_t before = cells->size();
        cells->UseRoom(blocks, 2);
        for (size_t index = 0; index < 3; ++index)
            cells->emplace_back().value = TextOfLength(index * 10);
        ASSERT_EQ(cells->size(), before + 3);
        for (size_t index = 0; index < 3; ++index)
            EXPECT_EQ((*cells)[before + index].value, TextOfLength(index * 10));
    }
    EXPECT_EQ(filled[0].value, TextOfLength(20));
}

// Releasing cells visits them only while some cell owns a text: a table that
// only borrows (read from its text) makes no cell own one; copies of long
// texts do, and freeing the records that hold them (also after they moved to
// another record) gives their heap back and leaves no cell owning a text.
TEST(RecordCells, ReleasingFreesTheTextsCellsOwn) {
    // Nothing else in this program keeps a cell that owns a text, so every
    // check below can fail.
    ASSERT_FALSE(TqelCellText::AnyOwnsText());
    TqelRecordSet borrowed;
    borrowed.LoadFromText("a;b\r\nshort;" + TextOfLength(300) + "\r\n");
    EXPECT_FALSE(TqelCellText::AnyOwnsText());

    const size_t heapBefore = mallinfo2().uordblks;
    {
        std::vector<TqelRecord> records(2000);
        for (size_t row = 0; row < records.size(); ++row) {
            records[row].AddField(std::string("n").append(std::to_string(row)));
            records[row].AddField(TextOfLength(200) + std::to_string(row));
        }
        EXPECT_TRUE(TqelCellText::AnyOwnsText());
        TqelRecord moved;
        moved.Fields = std::move(records[7].Fields);
        records.clear();
        EXPECT_TRUE(TqelCellText::AnyOwnsText());  // the moved record still owns its text
        EXPECT_EQ(moved.Field(1).value, TextOfLength(200) + "7");
    }
    EXPECT_FALSE(TqelCellText::AnyOwnsText());
    // 2,000 texts of 200 bytes would stay if the cells were not visited.
    EXPECT_LT(mallinfo2().uordblks, heapBefore + 16 * 1024);
}

}  // namespace
