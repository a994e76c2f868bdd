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
// filled. The instance is released here on every path: the result takes its
// own copy of what it is handed, so nothing stays alive per delivery.
inline bool DeliverAssociationInstance(AssocRequest* request, const char* nameSpace,
                                       const char* className, CMPIStatus* status) {
  Owned<CMPIInstance> instance(CreateCMPIInstance(request->broker, nameSpace, className, status));
  if (!instance) return false;
  if (SetAllProperties(request, instance.get()) != 0) return false;
  SFCBResponse(request->result, request->namesOnly, instance.get(), status);
  return true;
}

}  // namespace halvet::instances

#endif
