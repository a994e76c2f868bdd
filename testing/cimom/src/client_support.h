// What the two client library stand-ins answer, implemented inside the object
// manager library; libzorclient.so and libsfcbclient.so only forward to it.
#ifndef TESTCIMOM_SRC_CLIENT_SUPPORT_H
#define TESTCIMOM_SRC_CLIENT_SUPPORT_H

#include <cmpidt.h>

namespace testcimom::clients {

// Each counts as the up-call named `function` and fails by injection as
// clients.h says.
CMPIArray* ChildClasses(const char* function, const CMPIBroker* broker, const CMPIContext* context,
                        const char* className, const char* nameSpace);
CMPIArray* RegisteredClasses(const char* function, const CMPIBroker* broker,
                             const CMPIContext* context, const char* className,
                             const char* nameSpace);
int ComparePaths(const char* function, const CMPIObjectPath* a, const CMPIObjectPath* b);
CMPIString* NewHandle(const char* function, const char* text, CMPIStatus* rc);
CMPIObjectPath* HandleToPath(const char* function, const CMPIString* handle, CMPIStatus* rc);
CMPIObjectPath* ParseText(const char* function, const char* text, char** msg);

}  // namespace testcimom::clients

#endif
