// Enumerating the instances of one end class through the helper library, in
// the namespace the class lives in; shared by the instance interface's
// enumeration and the exported engine's dynamic pass.
#ifndef HALVET_INSTANCES_CLASS_INSTANCES_H
#define HALVET_INSTANCES_CLASS_INSTANCES_H

#include <cmpidt.h>

#include "halvet/request.h"
#include "support/cmpi_ref.h"

namespace halvet::instances {

// The instances of `className` (not NULL) in CPL_GetNameSpace(className), with
// the request's property filter, as PH_GetInstArray answers them; the
// temporary class path is released here, the array is the caller's. An empty
// guard when the class path cannot be made (the broker's rc lands in the
// request's status) or the helper finds nothing. The invocation flags are the
// caller's business.
Owned<CMPIArray> EnumerateClassInstances(AssocRequest* request, const char* className);

}  // namespace halvet::instances

#endif
