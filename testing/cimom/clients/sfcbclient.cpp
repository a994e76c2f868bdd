// libsfcbclient.so stand-in: SFCB's core-library symbols for path comparison
// and parsing, answered by the in-memory object manager.
#include "../src/client_support.h"
#include "testcimom/clients.h"

extern "C" {

int objectpathCompare(const CMPIObjectPath* a, const CMPIObjectPath* b) {
  return testcimom::clients::ComparePaths("objectpathCompare", a, b);
}

CMPIObjectPath* getObjectPath(const char* text, char** msg) {
  return testcimom::clients::ParseText("getObjectPath", text, msg);
}

}  // extern "C"
