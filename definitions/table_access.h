// Reading the global definition table g_Association on any request thread
// while an outside component may be building it on another.
#ifndef HALVET_DEFINITIONS_TABLE_ACCESS_H
#define HALVET_DEFINITIONS_TABLE_ACCESS_H

#include <atomic>

#include "halvet/definitions.h"

namespace halvet::definitions {

// The table as GetGlobalStructure last published it, or nullptr. A build
// fills every entry and g_Association_Count before it publishes the pointer,
// so a reader that sees the pointer here also sees the whole table and its
// count: read the count (PublishedCount) only after this answered non-null.
inline AssociationEntry* PublishedTable() {
  return std::atomic_ref<AssociationEntry*>(g_Association).load(std::memory_order_acquire);
}

// Makes `entries` (or nullptr) the table at `*table` for every reader at once.
inline void PublishTable(AssociationEntry** table, AssociationEntry* entries) {
  std::atomic_ref<AssociationEntry*>(*table).store(entries, std::memory_order_release);
}

// g_Association_Count for a reader on any thread. A clean-up resets the count
// after it withdrew the table, so the count may read 0 beside a table seen
// just before: callers bound every index by it.
inline int PublishedCount() {
  return std::atomic_ref<int>(g_Association_Count).load(std::memory_order_acquire);
}

// Sets g_Association_Count; a build does so before it publishes the table.
inline void PublishCount(int count) {
  std::atomic_ref<int>(g_Association_Count).store(count, std::memory_order_release);
}

}  // namespace halvet::definitions

#endif
