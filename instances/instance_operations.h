// The three read operations of the instance interface over the definition
// rows of the requested class, for the broker of the request. The frame's MI
// slots call them; every answer and completion rule is theirs.
#ifndef HALVET_INSTANCES_INSTANCE_OPERATIONS_H
#define HALVET_INSTANCES_INSTANCE_OPERATIONS_H

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/request.h"

namespace halvet::instances {

// Enumerate instance names (ASSOC_OP_ENUM_INSTANCE_NAMES, properties
// ignored) or instances (ASSOC_OP_ENUM_INSTANCES) of the class `op` names.
// The result is closed, except when the helper library cannot read the
// definition rows: then rc 1 "Unable to read the association definitions"
// with the result open. A class without definition row answers rc 0 with
// nothing, result closed.
CMPIStatus EnumerateInstances(const CMPIBroker* broker, const CMPIContext* ctx,
                              const CMPIResult* rslt, const CMPIObjectPath* op,
                              const char** properties, AssocOperation operation);

// The association instance `op` names, when its two ends exist and the
// class's plugin accepts them. The result is closed only when the returned rc
// is 0.
CMPIStatus GetInstance(const CMPIBroker* broker, const CMPIContext* ctx, const CMPIResult* rslt,
                       const CMPIObjectPath* op, const char** properties);

}  // namespace halvet::instances

#endif
