#pragma once
// The cells of one record: a vector-like row of cells in 16 bytes. Its
// storage is either its own (heap) or room lent by its table's blocks, so
// reading a table file or building a result makes no allocation per row.
//
// Ownership follows the cell texts (qelCellText.h): a copy always owns its
// storage; a move keeps lent room lent, so a record whose room is lent may
// only move within its table, or to a table that adopts the blocks.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "sql/qelCellText.h"

// One cell: its text and nothing else. Grouping keeps its running sums
// beside the rows it merges, so the cells of every table (and of every table
// the process keeps read) stay at 16 bytes (qelCellText.h).
struct TqelSQLRecordField {
    TqelCellText value;
};

static_assert(alignof(TqelSQLRecordField) == 1, "cells are placed in byte blocks");

class TqelRecordCells {
  public:
    using value_type = TqelSQLRecordField;
    using iterator = TqelSQLRecordField*;
    using const_iterator = const TqelSQLRecordField*;

    TqelRecordCells() noexcept = default;
    TqelRecordCells(const TqelRecordCells& other) { CopyFrom(other); }
    TqelRecordCells(TqelRecordCells&& other) noexcept { Steal(other); }
    TqelRecordCells& operator=(const TqelRecordCells& other) {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    TqelRecordCells& operator=(TqelRecordCells&& other) noexcept {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    // A record without room (moved from, or never filled) has nothing to
    // release: vectors of records destroy one of those for every record they
    // move when they grow.
    ~TqelRecordCells() {
        if (data_ != nullptr) Release();
    }

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    TqelSQLRecordField& operator[](size_t index) noexcept { return data_[index]; }
    const TqelSQLRecordField& operator[](size_t index) const noexcept { return data_[index]; }
    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    TqelSQLRecordField& back() noexcept { return data_[size_ - 1]; }
    const TqelSQLRecordField& back() const noexcept { return data_[size_ - 1]; }

    // Asks the processor to load the cells' memory ahead of their use: a
    // reader of rows in an order unlike their memory order (a sorted
    // result) names the row it will read a few rows later, whose cells then
    // arrive while it works on the current ones.
    void Prefetch() const noexcept {
        const char* first = reinterpret_cast<const char*>(data_);
        const char* last = first + size_ * sizeof(TqelSQLRecordField);
        for (const char* line = first; line < last; line += 64) __builtin_prefetch(line);
    }

    void reserve(size_t count) {
        if (count > room_) Grow(count);
    }
    // Empty cells are added or the last ones removed.
    void resize(size_t count);
    TqelSQLRecordField& emplace_back() {
        if (size_ == room_) Grow(room_ < 4 ? 4 : 2 * static_cast<size_t>(room_));
        TqelSQLRecordField* cell = new (data_ + size_) TqelSQLRecordField();
        ++size_;
        return *cell;
    }
    void push_back(TqelSQLRecordField cell) { emplace_back() = std::move(cell); }
    iterator erase(iterator position);
    void clear() noexcept;

    // Takes room for count cells from blocks (which outlive the cells: the
    // table's own blocks). Only for a record without cells; room it had is
    // given up.
    void UseRoom(TqelTextBlocks& blocks, size_t count) {
        // A new record, the usual case (every row read or built), is handled
        // here without a call.
        if (data_ == nullptr && count != 0 && count <= kMaxCells) {
            data_ = reinterpret_cast<TqelSQLRecordField*>(
                blocks.Room(count * sizeof(TqelSQLRecordField)));
            room_ = static_cast<uint32_t>(count);
            owned_ = false;
            return;
        }
        UseRoomSlow(blocks, count);
    }

  private:
    static constexpr size_t kMaxCells = (size_t{1} << 31) - 1;

    void UseRoomSlow(TqelTextBlocks& blocks, size_t count);
    void Grow(size_t count);
    void CopyFrom(const TqelRecordCells& other);
    void Steal(TqelRecordCells& other) noexcept {
        data_ = other.data_;
        size_ = other.size_;
        room_ = other.room_;
        owned_ = other.owned_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.room_ = 0;
        other.owned_ = false;
    }
    void Release() noexcept;

    TqelSQLRecordField* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t room_ : 31 = 0;
    uint32_t owned_ : 1 = 0;
};

static_assert(sizeof(TqelRecordCells) == 16);
