/*
 * Keeps parsed tables between engines in one process-wide store. An engine takes a table out by
 * key and file stamp (TakeCachedTable) and later leaves it back (LeaveCachedTable), so a table is
 * owned by at most one side at a time. The store keeps its entries in least-recently-left order,
 * keeps a running cell total, and evicts from the old end once that total passes kMaxCachedCells.
 * Every function locks the one mutex, and removed entries are moved into a local list that is
 * destroyed after the lock is released.
 */
#include "sql/qelTableCache.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_set>

#include "platform/FileStamp.h"
#include "sql/internal/qelTableCacheStore.h"

namespace {

// Cells kept at most (32 bytes each plus their records, about 200 MB): the
// component table of a large plant fits beside its bill of materials,
// products and stocks, so the calculation's many statements over them read
// each file once.
constexpr size_t kMaxCachedCells = 6'000'000;

// Cells is stored with the entry because Table may already have been moved out when the entry is
// removed.
struct TEntry {
    std::string Key;
    TFileStamp Stamp;
    std::unique_ptr<TqelRecordSet> Table;
    size_t Cells = 0;
};

struct TStore {
    std::mutex Lock;
    bool Enabled = true;
    uint64_t Hits = 0;
    std::list<TEntry> Entries;  // most recently left first
    // Holds the sum of every entry's Cells; each removal path subtracts exactly what was added.
    size_t Cells = 0;
    std::unordered_set<std::string> Opened;  // keys of the files engines have opened

    // Removes every entry with key, not just the first. The iterator after the entry is saved
    // before splicing, because splice moves the node into dropped, and the caller frees that list.
    void EraseKey(const std::string& key, std::list<TEntry>& dropped) {
        for (auto entry = Entries.begin(); entry != Entries.end();) {
            if (entry->Key != key) {
                ++entry;
                continue;
            }
            Cells -= entry->Cells;
            const auto next = std::next(entry);
            dropped.splice(dropped.end(), Entries, entry);
            entry = next;
        }
    }
};

// Never destroyed: freeing millions of cells when the process ends only
// costs time.
TStore& Store() {
    // A function-local static reference is initialised once, even with several threads.
    static TStore& store = *new TStore;
    return store;
}

size_t CellCount(const TqelRecordSet& table) {
    // Counts at least one cell per record, so a table without field names still weighs something;
    // 1000 records of 6 fields give 6000.
    return table.Records.size() * std::max<size_t>(1, table.FieldNames.size());
}

}  // namespace

void SetTableFileCacheEnabled(bool enabled) {
    TStore& store = Store();
    std::list<TEntry> dropped;  // freed outside the lock
    // The guard is declared after dropped, so it unlocks first and the swapped-out tables are
    // freed without the mutex held.
    const std::lock_guard<std::mutex> guard(store.Lock);
    store.Enabled = enabled;
    if (!enabled) {
        dropped.swap(store.Entries);
        store.Cells = 0;
        // Clearing Opened makes TableFileOpenedByEngine false for every file until an engine opens
        // it again.
        store.Opened.clear();
    }
}

bool TableFileCacheEnabled() {
    TStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.Lock);
    return store.Enabled;
}

uint64_t TableFileCacheHits() {
    TStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.Lock);
    return store.Hits;
}

void ClearTableFileCache() {
    TStore& store = Store();
    std::list<TEntry> dropped;
    const std::lock_guard<std::mutex> guard(store.Lock);
    dropped.swap(store.Entries);
    store.Cells = 0;
    store.Opened.clear();
}

bool TableFileOpenedByEngine(const std::string& path) {
    const std::string key = NormalFilePath(path);
    TStore& store = Store();
    const std::lock_guard<std::mutex> guard(store.Lock);
    return store.Enabled && store.Opened.count(key) != 0;
}

void ForgetTableFile(const std::string& path) {
    const std::string key = NormalFilePath(path);
    TStore& store = Store();
    std::list<TEntry> dropped;  // freed outside the lock
    const std::lock_guard<std::mutex> guard(store.Lock);
    store.EraseKey(key, dropped);
}

void LeaveWrittenTableFile(const std::string& path, std::unique_ptr<TqelRecordSet> table) {
    const std::optional<TFileStamp> stamp = FileStampOf(path);
    // With no stamp, or a stamp not from this program's own replace, the table is simply destroyed
    // when this function returns.
    if (!stamp || !IsOwnWriteStamp(path, *stamp)) return;
    sql_internal::LeaveCachedTable(NormalFilePath(path), *stamp, std::move(table));
}

namespace sql_internal {

std::unique_ptr<TqelRecordSet> TakeCachedTable(const std::string& key, const TFileStamp& stamp) {
    TStore& store = Store();
    std::list<TEntry> dropped;
    const std::lock_guard<std::mutex> guard(store.Lock);
    if (!store.Enabled) return nullptr;
    // The key is recorded even on a miss; that marks the file as opened by an engine for later
    // writers.
    store.Opened.insert(key);
    for (auto entry = store.Entries.begin(); entry != store.Entries.end(); ++entry) {
        if (entry->Key != key) continue;
        if (entry->Stamp != stamp) {
            // The file has changed since: the table can never be used again.
            store.EraseKey(key, dropped);
            return nullptr;
        }
        // The table is moved out and its entry erased, so the next engine reads the file unless
        // this table is left back; only here is a hit counted.
        std::unique_ptr<TqelRecordSet> table = std::move(entry->Table);
        store.Cells -= entry->Cells;
        store.Entries.erase(entry);
        ++store.Hits;
        return table;
    }
    return nullptr;
}

void LeaveCachedTable(const std::string& key, const TFileStamp& stamp,
                      std::unique_ptr<TqelRecordSet> table) {
    TStore& store = Store();
    std::list<TEntry> dropped;
    // Like dropped, refused is declared before the guard, so a refused table is freed after
    // unlocking.
    std::unique_ptr<TqelRecordSet> refused;
    const std::lock_guard<std::mutex> guard(store.Lock);
    const size_t cells = CellCount(*table);
    // Replaces any older entry for key, so at most one entry per key remains.
    store.EraseKey(key, dropped);
    // A table over the limit on its own would evict everything and then itself, so it is never
    // stored.
    if (!store.Enabled || cells > kMaxCachedCells) {
        refused = std::move(table);
        return;
    }
    store.Entries.push_front(TEntry{key, stamp, std::move(table), cells});
    store.Cells += cells;
    // The new entry is at the front and its own cells are within the limit, so it is never evicted
    // here; with 5M cells stored and 2M added, the oldest entries go until at most 6M remain.
    while (store.Cells > kMaxCachedCells) {
        store.Cells -= store.Entries.back().Cells;
        dropped.splice(dropped.end(), store.Entries, std::prev(store.Entries.end()));
    }
}

}  // namespace sql_internal
