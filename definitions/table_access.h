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
// count: read g_Association_Count only after this answered non-null.
inline AssociationEntry* PublishedTable() {
  return std::atomic_ref<AssociationEntry*>(g_Association).load(std::memory_order_acquire);
}

// Makes `entries` (or nullptr) the table at `*table` for every reader at once.
inline void PublishTable(AssociationEntry** table, AssociationEntry* entries) {
  std::atomic_ref<AssociationEntry*>(*table).store(entries, std::memory_order_release);
}

}  // namespace halvet::definitions

#endif
