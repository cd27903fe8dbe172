#pragma once
// The store behind qelTableCache.h (internal to the engine).

#include <memory>
#include <string>

#include "platform/FileStamp.h"
#include "sql/qelRecordSet.h"

namespace sql_internal {

// The table last left for the file key with exactly this stamp, taken out
// of the store; nullptr when there is none (or the store is off). Notes the
// key as opened by an engine (TableFileOpenedByEngine).
std::unique_ptr<TqelRecordSet> TakeCachedTable(const std::string& key, const TFileStamp& stamp);

// Leaves an unchanged table read from the file key (stamp as it was read,
// and still is) for a later engine. Replaces an older table of the key.
void LeaveCachedTable(const std::string& key, const TFileStamp& stamp,
                      std::unique_ptr<TqelRecordSet> table);

}  // namespace sql_internal
