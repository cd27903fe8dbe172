#include "sql/qelRecordCells.h"

#include <algorithm>
#include <stdexcept>

namespace {

TqelSQLRecordField* NewRoom(size_t count) {
    return static_cast<TqelSQLRecordField*>(::operator new(count * sizeof(TqelSQLRecordField)));
}

}  // namespace

void TqelRecordCells::resize(size_t count) {
    reserve(count);
    while (size_ < count) {
        new (data_ + size_) TqelSQLRecordField();
        ++size_;
    }
    while (size_ > count) data_[--size_].~TqelSQLRecordField();
}

TqelRecordCells::iterator TqelRecordCells::erase(iterator position) {
    std::move(position + 1, end(), position);
    data_[--size_].~TqelSQLRecordField();
    return position;
}

// Tables and results release millions of cells, and most hold nothing to
// free: while no cell of the process owns a text, none is visited (on a
// large table that pass reads all its cells' memory once more); otherwise
// one pass with the count set once at the end.
void TqelRecordCells::clear() noexcept {
    if (TqelCellText::AnyOwnsText()) {
        for (TqelSQLRecordField *cell = data_, *last = data_ + size_; cell != last; ++cell)
            cell->~TqelSQLRecordField();
    }
    size_ = 0;
}

void TqelRecordCells::UseRoomSlow(TqelTextBlocks& blocks, size_t count) {
    if (size_ != 0 || count == 0) {
        reserve(count);
        return;
    }
    if (count > kMaxCells) throw std::length_error("too many cells in a record");
    if (data_ != nullptr) Release();
    data_ = reinterpret_cast<TqelSQLRecordField*>(blocks.Room(count * sizeof(TqelSQLRecordField)));
    room_ = static_cast<uint32_t>(count);
    owned_ = false;
}

// Moves the cells into storage of their own for count cells.
void TqelRecordCells::Grow(size_t count) {
    if (count > kMaxCells) throw std::length_error("too many cells in a record");
    TqelSQLRecordField* room = NewRoom(count);
    for (uint32_t index = 0; index < size_; ++index) {
        new (room + index) TqelSQLRecordField(std::move(data_[index]));
        data_[index].~TqelSQLRecordField();
    }
    if (owned_) ::operator delete(data_);
    data_ = room;
    room_ = static_cast<uint32_t>(count);
    owned_ = true;
}

void TqelRecordCells::CopyFrom(const TqelRecordCells& other) {
    data_ = nullptr;
    size_ = 0;
    room_ = 0;
    owned_ = false;
    if (other.size_ == 0) return;
    Grow(other.size_);
    for (const TqelSQLRecordField& cell : other) {
        new (data_ + size_) TqelSQLRecordField(cell);
        ++size_;
    }
}

void TqelRecordCells::Release() noexcept {
    clear();
    if (owned_) ::operator delete(data_);
    data_ = nullptr;
    room_ = 0;
    owned_ = false;
}
