// Building and delivering the association of one pair: its object path for a
// names-only answer, or the instance with the request's slots set.
#include "instances/association_delivery.h"

#include <cmpift.h>
#include <cmpimacs.h>

#include "halvet/instances.h"
#include "instances/slot_rules.h"
#include "support/trace.h"
#include "support/cmpi_read.h"
#include "support/cmpi_ref.h"

namespace halvet::instances {
namespace {

using halvet::cmpi::Failed;

constexpr int kReferenceSlots = 2;

// Both reference slots named: without them an association would be
// delivered with one key or none, and different pairs would come out as the
// same path.
bool HasNamedReferenceSlots(const AssocRequest* request) {
  return request->propertyCount >= kReferenceSlots && request->properties[0].name[0] != '\0' &&
         request->properties[1].name[0] != '\0';
}

void ClearStatus(CMPIStatus* status) {
  if (status == nullptr) return;
  status->rc = CMPI_RC_OK;
  status->msg = nullptr;
}

// True when the instance built from the slots would take every slot beyond
// the two references: each one it is given has a name and a type the
// provider sets itself. Only then does the path built from the references
// answer as the instance would; a slot an instance may refuse leaves the
// answer to the instance.
bool PathAnswersAsInstance(const AssocRequest* request) {
  for (int i = kReferenceSlots; i < request->propertyCount && i < HALVET_PROPERTY_SLOTS; ++i) {
    if (!SetsSlot(request, i)) continue;
    const PropertySlot& slot = request->properties[i];
    if (slot.name[0] == '\0' || !IsKnownSlotType(slot.data.type)) return false;
  }
  return true;
}

// The path keyed by the two reference slots, each set when it holds a path,
// as the instance built from the slots would name itself.
bool DeliverPath(AssocRequest* request, const char* nameSpace, const char* className,
                 CMPIStatus* status) {
  Owned<CMPIObjectPath> path(CMNewObjectPath(request->broker, nameSpace, className, status));
  if (!path.Usable() || Failed(status)) return false;
  for (int i = 0; i < kReferenceSlots; ++i) {
    const PropertySlot& slot = request->properties[i];
    if (slot.data.type != CMPI_ref || slot.data.value.ref == nullptr) continue;
    if (CMAddKey(path.get(), slot.name, &slot.data.value, CMPI_ref).rc != CMPI_RC_OK) return false;
  }
  if (request->result != nullptr) {
    CMReturnObjectPath(request->result, path.get());
    halvet::trace::Delivered(path.get());
  }
  return true;
}

// The instance with every slot set, or (`pathOnly`) the path it names once
// they are set. It is asked for no path before: a path read before the keys
// are set names nothing.
bool DeliverInstance(AssocRequest* request, const char* nameSpace, const char* className,
                     bool pathOnly, CMPIStatus* status) {
  Owned<CMPIObjectPath> classPath(CMNewObjectPath(request->broker, nameSpace, className, status));
  if (!classPath.Usable() || Failed(status)) return false;
  Owned<CMPIInstance> instance(CMNewInstance(request->broker, classPath.get(), status));
  if (!instance.Usable() || Failed(status)) return false;
  classPath.Reset();
  if (SetAllProperties(request, instance.get()) != 0) return false;
  if (request->result == nullptr) return true;
  if (!pathOnly) {
    CMReturnInstance(request->result, instance.get());
    halvet::trace::Delivered(instance.get());
    return true;
  }
  const CMPIObjectPath* path = halvet::cmpi::PathOf(instance.get(), status);
  if (path != nullptr) {
    CMReturnObjectPath(request->result, path);
    halvet::trace::Delivered(path);
  }
  return true;
}

}  // namespace

bool DeliverAssociation(AssocRequest* request, const char* nameSpace, const char* className,
                        bool pathOnly, CMPIStatus* status) {
  ClearStatus(status);
  if (request == nullptr || request->broker == nullptr) return false;
  if (!HasNamedReferenceSlots(request)) return false;
  if (pathOnly && PathAnswersAsInstance(request)) {
    return DeliverPath(request, nameSpace, className, status);
  }
  return DeliverInstance(request, nameSpace, className, pathOnly, status);
}

}  // namespace halvet::instances
