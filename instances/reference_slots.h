// The two reference slots of a request: slots 0 and 1 carry the paths of the
// pair's ends while its association instance is built. The paths belong to
// the end instances; once those are released the slots must not keep them.
#ifndef HALVET_INSTANCES_REFERENCE_SLOTS_H
#define HALVET_INSTANCES_REFERENCE_SLOTS_H

#include <cstring>

#include "halvet/request.h"

namespace halvet::instances {

// Puts the pair's paths into slots 0 and 1. The slots are marked as
// references too, whatever type the definition row gave those properties: a
// path set under another type would be read by the broker as a string, a
// dateTime or an array.
inline void SetReferenceSlots(AssocRequest* request, const CMPIObjectPath* left,
                              const CMPIObjectPath* right) {
  request->properties[0].data.type = CMPI_ref;
  request->properties[0].data.value.ref = const_cast<CMPIObjectPath*>(left);
  request->properties[1].data.type = CMPI_ref;
  request->properties[1].data.value.ref = const_cast<CMPIObjectPath*>(right);
}

// Clears the values of slots 0 and 1 (names and types stay).
inline void ClearReferenceSlots(AssocRequest* request) {
  std::memset(&request->properties[0].data.value, 0, sizeof(CMPIValue));
  std::memset(&request->properties[1].data.value, 0, sizeof(CMPIValue));
}

}  // namespace halvet::instances

#endif
