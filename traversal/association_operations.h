// The four operations of the association interface over the definition rows
// that mention the source object's class, for the broker of the request. The
// frame's MI slots call them; every answer and completion rule is theirs.
#ifndef HALVET_TRAVERSAL_ASSOCIATION_OPERATIONS_H
#define HALVET_TRAVERSAL_ASSOCIATION_OPERATIONS_H

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/request.h"

namespace halvet::traversal {

// The arguments of one association operation, decoded once.
struct Arguments {
  AssocOperation operation;
  // The association-class filter: assocClass of the associator operations,
  // resultClass of the reference operations. It only shapes the query.
  const char* assocClassFilter;
  // The far-end class filter of the associator operations (null for the
  // reference operations); handed to the matching.
  const char* resultClassFilter;
  const char* role;
  const char* resultRole;
  const char** properties;
};

// Runs one association operation on the source object `path`. The result is
// closed when candidate rows were matched to the end, also when the filters
// then fail. Definition rows the helper library cannot read answer rc 1
// "Unable to read the association definitions" with the result open; a
// source class that no row mentions answers rc 0 with nothing, result open.
CMPIStatus RunAssociationOperation(const CMPIBroker* broker, const CMPIContext* context,
                                   const CMPIResult* result, const CMPIObjectPath* path,
                                   const Arguments& arguments);

// 0 when the path carries at least one key (the broker's rc of the count
// lands in `status`); otherwise rc 1 "Key Property Missing" in `status`, the
// message made on `broker`, and -1. A missing path has no keys.
int CheckKeys(const CMPIBroker* broker, const CMPIObjectPath* objectPath, CMPIStatus* status);

}  // namespace halvet::traversal

#endif
