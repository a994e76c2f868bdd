// Which property slots of a request an association instance is given, the
// one rule SetAllProperties and the names-only delivery share.
#ifndef HALVET_INSTANCES_SLOT_RULES_H
#define HALVET_INSTANCES_SLOT_RULES_H

#include <cmpidt.h>

#include "halvet/request.h"

namespace halvet::instances {

// True when SetAllProperties sets slot `index` (below the slot count): a
// reference always, another slot when the client's property filter admits
// its name, and then when its type is always set (uint64, uint32, uint16,
// boolean, uint16A, string, stringA) or its value, read as a pointer, is not
// NULL.
bool SetsSlot(const AssocRequest* request, int index);

// True for the types the definitions give slots and the provider sets
// itself: those always set, references and dateTimes.
bool IsKnownSlotType(CMPIType type);

}  // namespace halvet::instances

#endif
