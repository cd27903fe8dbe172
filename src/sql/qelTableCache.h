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

#include <cstdint>

// On by default. Switching off also empties the store.
void SetTableFileCacheEnabled(bool enabled);
bool TableFileCacheEnabled();
// Table opens served from the store since the start of the process.
uint64_t TableFileCacheHits();
// Empties the store.
void ClearTableFileCache();
