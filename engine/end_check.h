// The engine's end check: whether the source class and the requested result
// class fit the two ends of an association, directly or through the class
// hierarchy.
#ifndef HALVET_ENGINE_END_CHECK_H
#define HALVET_ENGINE_END_CHECK_H

#include "halvet/definitions.h"
#include "halvet/request.h"

namespace halvet::engine {

// True when the request may go on: no result class given, both names contain
// "RegisteredProfile", or the source class fits one end and the result class
// the other. Reads request->sourceClass, broker and context; asks the object
// manager for the child classes of the entry's two ends (and of the result
// class when it fits no end directly) and releases every array it gets.
// Records no error.
bool PassesEndCheck(AssocRequest* request, const AssociationEntry& entry, const char* resultClass);

}  // namespace halvet::engine

#endif
