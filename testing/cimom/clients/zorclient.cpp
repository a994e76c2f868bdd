// libzorclient.so stand-in: the zor object manager's client symbols, answered
// by the in-memory object manager.
#include "../src/client_support.h"
#include "testcimom/clients.h"

extern "C" {

CMPIArray* zor_get_child_classes(const CMPIBroker* broker, const CMPIContext* context,
                                 const char* className, const char* nameSpace) {
  // The first argument is the name the up-call is counted and faulted under, so it must match the
  // exported symbol; a Fault on "zor_get_*" hits this call and the next one.
  return testcimom::clients::ChildClasses("zor_get_child_classes", broker, context, className,
                                          nameSpace);
}

CMPIArray* zor_get_all_registered_classes_in_hierarchy(const CMPIBroker* broker,
                                                       const CMPIContext* context,
                                                       const char* className,
                                                       const char* nameSpace) {
  // A registered class without subclasses yields one name here, its own, but none from
  // zor_get_child_classes.
  return testcimom::clients::RegisteredClasses("zor_get_all_registered_classes_in_hierarchy",
                                               broker, context, className, nameSpace);
}

int zor_compare_objpath(const CMPIObjectPath* a, const CMPIObjectPath* b) {
  // An injected fault also answers 1, so callers cannot tell it from differing paths.
  return testcimom::clients::ComparePaths("zor_compare_objpath", a, b);
}

CMPIString* zor_newstring(const char* text, CMPIStatus* rc) {
  // Text that is no path still gets a handle; the error appears only in zor_string_to_objpath.
  return testcimom::clients::NewHandle("zor_newstring", text, rc);
}

CMPIObjectPath* zor_string_to_objpath(const CMPIString* handle, CMPIStatus* rc) {
  return testcimom::clients::HandleToPath("zor_string_to_objpath", handle, rc);
}

}  // extern "C"
