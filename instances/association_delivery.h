// Building and delivering one association instance from the request's slots,
// shared by the dynamic and the static deliveries.
#ifndef HALVET_INSTANCES_ASSOCIATION_DELIVERY_H
#define HALVET_INSTANCES_ASSOCIATION_DELIVERY_H

#include <cmpidt.h>

#include "halvet/instances.h"
#include "halvet/request.h"
#include "support/cmpi_ref.h"

namespace halvet::instances {

// Builds an instance of `className` in `nameSpace`, sets the request's slots
// on it and delivers it (or its path). False when it cannot be built or
// filled; a built instance that is not delivered is released. A delivered
// instance stays alive for the request: the result may keep it.
inline bool DeliverAssociationInstance(AssocRequest* request, const char* nameSpace,
                                       const char* className, CMPIStatus* status) {
  Owned<CMPIInstance> instance(CreateCMPIInstance(request->broker, nameSpace, className, status));
  if (!instance) return false;
  if (SetAllProperties(request, instance.get()) != 0) return false;
  SFCBResponse(request->result, request->namesOnly, instance.Release(), status);
  return true;
}

}  // namespace halvet::instances

#endif
