// Building and delivering the association of one pair from the request's
// slots, shared by the dynamic, the static and the association deliveries.
#ifndef HALVET_INSTANCES_ASSOCIATION_DELIVERY_H
#define HALVET_INSTANCES_ASSOCIATION_DELIVERY_H

#include <cmpidt.h>

#include "halvet/request.h"

namespace halvet::instances {

// Delivers the association of `className` in `nameSpace` whose references are
// slots 0 and 1. With `pathOnly` its object path is built directly, keyed by
// the two reference slots, and no instance is made for it, as long as the
// instance would take every other slot it is given (each named and of a type
// the definitions give); otherwise the instance is built with every slot set
// as SetAllProperties sets them and delivered, or the path it names then.
// What is made here is released here on every path: the result takes its own
// copy. False, delivering nothing, when the request has not its
// two reference slots named, the broker cannot make the path or the instance
// (its rc then stays in `status`), or it refuses a key or a property.
bool DeliverAssociation(AssocRequest* request, const char* nameSpace, const char* className,
                        bool pathOnly, CMPIStatus* status);

}  // namespace halvet::instances

#endif
