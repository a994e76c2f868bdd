// The two reference slots of a request point at paths that belong to end
// instances; once those instances are released the slots must not keep them.
#ifndef HALVET_TRAVERSAL_REFERENCE_SLOTS_H
#define HALVET_TRAVERSAL_REFERENCE_SLOTS_H

#include <cstring>

#include "halvet/request.h"

namespace halvet::traversal {

// Clears the values of slots 0 and 1 (names and types stay).
inline void ClearReferenceSlots(AssocRequest* request) {
  std::memset(&request->properties[0].data.value, 0, sizeof(CMPIValue));
  std::memset(&request->properties[1].data.value, 0, sizeof(CMPIValue));
}

}  // namespace halvet::traversal

#endif
