// The static source of a definition row: the table of stored association
// rows that the exported engine serves.
#ifndef HALVET_TOOLS_HOST_STATIC_SOURCE_CHECK_H
#define HALVET_TOOLS_HOST_STATIC_SOURCE_CHECK_H

#include <sqlite3.h>

#include "check_support.h"

namespace host {

// Checks the row's StaticInstanceSource (nothing when it names none): listed
// in static_sources for this class, a table with rowids whose columns feed
// the property slots in order, and rows whose two references carry their
// "Name=", read as object paths and pass the static class lists. Reads at
// most 10000 rows of the table.
void CheckStaticSource(sqlite3* db, const DefinitionRow& row, RowFindings& out);

}  // namespace host

#endif
