// Fuzz target: each input byte is one dataset operation (append, insert,
// edit of the key, delete, navigation, Locate, index and filter changes,
// bookmarks) on a small buffer dataset. Messages raised for refused
// operations are expected; a crash, a sanitizer report or a disagreement
// between the cursor walk and the grid's visible rows is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "recordbuffer/NimbBufDataset.h"

namespace {

// Moves the cursor from First to Eof and collects each Id as text. A check therefore leaves the
// cursor at Eof.
std::vector<std::string> WalkIds(TNimbBufDataset& dataSet) {
    std::vector<std::string> ids;
    dataSet.First();
    while (!dataSet.Eof()) {
        ids.push_back(dataSet.FieldByName("Id").AsString());
        dataSet.Next();
    }
    return ids;
}

// Reads the Id of each visible grid row by field index without moving the cursor. The result
// should match WalkIds under any index and filter.
std::vector<std::string> RowIds(const TNimbBufDataset& dataSet) {
    std::vector<std::string> ids;
    const int id = dataSet.FieldByName("Id").Index();
    for (int row = 0; row < dataSet.VisibleRecordCount(); ++row) {
        ids.push_back(dataSet.ReadVisibleField(row, id).ToString());
    }
    return ids;
}

// op % 16 picks the operation and arg is its parameter. The bookmark outlives each call, so a
// later pair can jump back to a position saved earlier.
void Run(TNimbBufDataset& dataSet, uint8_t op, uint8_t arg, TBookmark& bookmark) {
    // The key is one of eight letters. For example, arg 10 gives 10 % 8 = 2, which is "C". The
    // small range makes duplicate keys common.
    const std::string key(1, static_cast<char>('A' + arg % 8));
    switch (op % 16) {
        // Two of the sixteen op codes append, so the dataset tends to grow.
        case 0:
        case 1:
            dataSet.Append();
            dataSet.FieldByName("Key").SetAsString(key);
            // Only odd args set Qty, so even args leave it null. For example, arg 7 sets Qty to 2.
            if (arg & 1) dataSet.FieldByName("Qty").SetAsInteger(arg % 5);
            dataSet.Post();
            break;
        case 2:
            dataSet.Insert();
            dataSet.FieldByName("Key").SetAsString(key);
            dataSet.Post();
            break;
        case 3:
            dataSet.Edit();
            dataSet.FieldByName("Key").SetAsString(key);
            dataSet.Post();
            break;
        case 4:
            dataSet.Delete();
            break;
        case 5:
            if (arg & 1)
                dataSet.Next();
            else
                dataSet.Prior();
            break;
        case 6:
            // The record number is 1-based and within RecordCount. For example, arg 9 with 4
            // records gives 1 + 9 % 4 = 2. The guard avoids modulo by zero.
            if (dataSet.RecordCount() > 0) dataSet.SetRecNo(1 + arg % dataSet.RecordCount());
            break;
        case 7:
            dataSet.Locate("Key", TVariant(key), arg % 4);
            break;
        case 8:
            dataSet.SetIndexFieldNames(arg & 1 ? "Key;Qty" : "Key");
            break;
        case 9:
            dataSet.SetIndexName(arg & 1 ? "" : "Desc");
            break;
        case 10:
            // Bit 0 picks the filter text and bit 1 switches filtering. This lets the text change
            // while filtering is off.
            dataSet.SetFilter(arg & 1 ? "Key <> 'C' AND Qty < 3" : "Key = 'A*'");
            dataSet.SetFiltered(arg & 2);
            break;
        case 11:
            // Odd args save the position. Even args jump back only when BookmarkValid accepts the
            // stored bookmark, which may be default-constructed or may name a deleted record.
            if (arg & 1)
                bookmark = dataSet.GetBookmark();
            else if (dataSet.BookmarkValid(bookmark))
                dataSet.GotoBookmark(bookmark);
            break;
        case 12:
            dataSet.Lookup("Key", TVariant(key), "Id;Qty");
            break;
        case 13:
            if (WalkIds(dataSet) != RowIds(dataSet)) std::abort();
            break;
        case 14:
            // One arg in seven (0, 7, 14, ...) closes and reopens the dataset; the rest refresh
            // it.
            if (arg % 7 == 0) {
                dataSet.Close();
                dataSet.Open();
            } else {
                dataSet.Refresh();
            }
            break;
        default:
            dataSet.Edit();
            dataSet.FieldByName("Qty").SetAsInteger(arg % 6);
            if (arg & 1)
                dataSet.Cancel();
            else
                dataSet.Post();
            break;
    }
}

}  // namespace

// A fresh dataset per input. The input is read as (op, arg) byte pairs, at most 2000 of them, and
// a trailing odd byte is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TNimbBufDataset dataSet;
    dataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Key", TFieldType::String, 4);
    dataSet.FieldDefs().Add("Qty", TFieldType::Integer);
    dataSet.SetMaxIndexesCount(4);
    dataSet.AddIndex("Desc", "Key", ixDescending);
    dataSet.CreateDataset();
    TBookmark bookmark;
    for (size_t at = 0; at + 1 < size && at < 4000; at += 2) {
        try {
            Run(dataSet, data[at], data[at + 1], bookmark);
        } catch (const EMervaneError&) {
            // A refused operation can leave Edit or Insert open. Cancelling returns the dataset to
            // browsing, so the next operation starts from a settled state.
            if (dataSet.State() == TDataSetState::Edit ||
                dataSet.State() == TDataSetState::Insert) {
                dataSet.Cancel();
            }
        }
    }
    return 0;
}
