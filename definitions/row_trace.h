// The trace of a definition query: its text, and the rows it selected or the
// helper's failure.
#ifndef HALVET_DEFINITIONS_ROW_TRACE_H
#define HALVET_DEFINITIONS_ROW_TRACE_H

#include <cmpidt.h>

#include "halvet/definitions.h"

namespace halvet::definitions {

// Traces `query` with the helper's answer: rc `rc` and `count` rows, each row
// on a line of its own (class, ends, namespace, plugin source). Counts the
// rows for the request's summary.
void TraceRows(const CMPIBroker* broker, const char* query, int rc, const AssociationRow* rows,
               int count);

}  // namespace halvet::definitions

#endif
