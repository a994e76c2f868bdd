// Enumerating the instances of one end class through the helper library.
#include "instances/class_instances.h"

#include <cmpift.h>
#include <cmpimacs.h>

#include "halvet/definitions.h"
#include "ProviderHelper.h"

namespace halvet::instances {

Owned<CMPIArray> EnumerateClassInstances(AssocRequest* request, const char* className) {
  Owned<CMPIObjectPath> classPath(
      CMNewObjectPath(request->broker, CPL_GetNameSpace(className), className, request->status));
  if (!classPath.Usable()) return {};
  return Owned<CMPIArray>(
      PH_GetInstArray(classPath.get(), request->broker, request->context, request->propertyList));
}

}  // namespace halvet::instances
