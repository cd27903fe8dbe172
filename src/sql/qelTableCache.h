#pragma once
// Tables read from table files are kept between engines: every query runs
// in a fresh engine, and a calculation reads the same unchanged files (the
// bill of materials, the products, the stocks) in statement after
// statement. An engine that opens a file whose stamp (platform/FileStamp.h)
// is the one of a table a previous engine read and left unchanged takes
// that table instead of reading and parsing the file again. A table goes
// back to the store only when the engine ran no statement that writes it
// and the file still has the stamp it was read with; a table is never
// shared by two engines. The store is process-wide and bounded (it drops
// the least recently used tables beyond a total number of cells).
//
// A file this program has just replaced is not settled (FileStamp.h) but is
// vouched for by the stamp of that replace (IsOwnWriteStamp): an engine's
// table read from it and a table handed over by the file's writer
// (LeaveWrittenTableFile) are kept like tables of settled files. (The table
// a COMMIT writes is not kept: on the large plant the component table kept
// that way beside the datasets raised the job's peak memory by 5%.)

#include <cstdint>
#include <memory>
#include <string>

class TqelRecordSet;

// On by default. Switching off also empties the store.
void SetTableFileCacheEnabled(bool enabled);
bool TableFileCacheEnabled();
// Table opens served from the store since the start of the process.
uint64_t TableFileCacheHits();
// Empties the store and forgets which files engines have opened.
void ClearTableFileCache();

// Whether an engine has opened the table file at path since the store was
// last emptied: only then is handing its next contents over worth building.
bool TableFileOpenedByEngine(const std::string& path);

// Drops the table kept for the file at path: its writer is about to replace
// the file, so the table can never be taken again (frees it before the
// writer needs room).
void ForgetTableFile(const std::string& path);

// Hands over the table of the file at path, which the caller has just
// replaced (ReplaceFileAtomically): table must be, cell for cell, what the
// engine's reading of the written text gives (TqelRecordSet::LoadFromText).
// A later engine that opens the file while it keeps the stamp of that replace
// takes the table instead of reading the file; nothing is kept when the file
// has changed since.
void LeaveWrittenTableFile(const std::string& path, std::unique_ptr<TqelRecordSet> table);
