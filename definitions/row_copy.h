// Copies of definition rows in one block of the provider's own, which the
// request that gets one may read and write without touching the original.
#ifndef HALVET_DEFINITIONS_ROW_COPY_H
#define HALVET_DEFINITIONS_ROW_COPY_H

#include <cstdlib>
#include <memory>

#include "halvet/definitions.h"

namespace halvet::definitions {

// Releases a block made by CopyRows with one free.
struct FreeRowBlock {
  void operator()(AssociationRow* rows) const noexcept { std::free(rows); }
};
// The owner of a block made by CopyRows.
using RowBlock = std::unique_ptr<AssociationRow, FreeRowBlock>;

// Copies the first `count` rows of `rows` (count > 0, rows not NULL) into one
// calloc'd block: the row array first, then every list array, then every
// text, so that one free releases it all. Each row keeps its fixed texts and
// counts; each list is copied with its first count texts (a NULL text stays
// NULL) and a NULL entry after them, as the helper library delivers lists,
// an empty one too; a NULL list stays NULL. The Reserved fields, the helper
// library's own, are left empty. The original is only read. nullptr when memory runs out (or the
// block would be larger than memory can be).
RowBlock CopyRows(const AssociationRow* rows, int count) noexcept;

}  // namespace halvet::definitions

#endif
