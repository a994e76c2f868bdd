// The provider globals the fuzzed sources read, defined here because the
// files that own them (the definition table builder, the client detection)
// are not part of the targets.
#include "halvet/cimom.h"
#include "halvet/definitions.h"

AssociationEntry* g_Association = nullptr;
int g_Association_Count = 0;
int g_interface = CIMOM_NONE;
void* g_handle = nullptr;
