// The three building blocks of every delivery: an empty instance of a class,
// the request's property slots set on an instance, and an instance (or its
// path) handed to the CMPI result.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstring>

#include "halvet/instances.h"
#include "instances/slot_rules.h"
#include "support/trace.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace {

using halvet::cmpi::Failed;

// Types that are set whatever their value: a slot nobody filled gives 0,
// false or a NULL string or array.
bool IsAlwaysSet(CMPIType type) {
  switch (type) {
    case CMPI_uint64:
    case CMPI_uint32:
    case CMPI_uint16:
    case CMPI_boolean:
    case CMPI_uint16A:
    case CMPI_string:
    case CMPI_stringA:
      return true;
    default:
      return false;
  }
}

// The slot's value read as a pointer (the first 8 bytes of the value).
bool HoldsPointer(const CMPIValue& value) {
  void* pointer = nullptr;
  std::memcpy(&pointer, &value, sizeof pointer);
  return pointer != nullptr;
}

// True when the client's property filter admits `name`: no filter admits
// everything; otherwise one of its entries must equal the name in any letter
// case.
bool FilterAdmits(const char** propertyList, const char* name) {
  if (propertyList == nullptr) return true;
  for (const char** entry = propertyList; *entry != nullptr; ++entry) {
    if (halvet::EqualsNoCase(*entry, name)) return true;
  }
  return false;
}

CMPIInstance* MakeEmptyInstance(const CMPIBroker* broker, const char* nameSpace,
                                const char* className, CMPIStatus* status) {
  if (status != nullptr) {
    status->rc = CMPI_RC_OK;
    status->msg = nullptr;
  }
  if (broker == nullptr) return nullptr;
  halvet::Owned<CMPIObjectPath> path(CMNewObjectPath(broker, nameSpace, className, status));
  if (!path.Usable() || Failed(status)) return nullptr;
  halvet::Owned<CMPIInstance> instance(CMNewInstance(broker, path.get(), status));
  if (!instance.Usable() || Failed(status)) return nullptr;
  path.Reset();
  // The instance must be able to name itself, or it cannot be delivered.
  const CMPIObjectPath* own = CMGetObjectPath(instance.get(), status);
  if (own == nullptr || own->hdl == nullptr || Failed(status)) return nullptr;
  return instance.Release();
}

int SetSlotProperties(AssocRequest* request, CMPIInstance* instance) {
  if (request == nullptr || instance == nullptr || instance->hdl == nullptr) return -1;
  // Every instance made here is an association instance, whose keys are its
  // two references: without both named it would be delivered with one key or
  // none, and different pairs would come out as the same path.
  if (request->propertyCount < 2 || request->properties[0].name[0] == '\0' ||
      request->properties[1].name[0] == '\0') {
    return -1;
  }
  // The count is read again after every set, and the slot table is never read
  // past its last slot whatever the count says.
  for (int i = 0; i < request->propertyCount && i < HALVET_PROPERTY_SLOTS; ++i) {
    if (!halvet::instances::SetsSlot(request, i)) continue;
    const PropertySlot& slot = request->properties[i];
    CMPIStatus rc = CMSetProperty(instance, slot.name, &slot.data.value, slot.data.type);
    if (rc.rc != CMPI_RC_OK) return -1;
  }
  return 0;
}

int DeliverInstance(const CMPIResult* result, int namesOnly, const CMPIInstance* instance,
                    CMPIStatus* status) {
  if (result == nullptr || instance == nullptr || instance->hdl == nullptr) return 0;
  const CMPIObjectPath* path = CMGetObjectPath(instance, status);
  if (path == nullptr) return 0;
  if (namesOnly == 0) {
    CMReturnInstance(result, instance);
    halvet::trace::Delivered(instance);
  } else {
    CMReturnObjectPath(result, path);
    halvet::trace::Delivered(path);
  }
  return 0;
}

}  // namespace

namespace halvet::instances {

bool SetsSlot(const AssocRequest* request, int index) {
  const PropertySlot& slot = request->properties[index];
  const CMPIType type = slot.data.type;
  if (type != CMPI_ref && !FilterAdmits(request->propertyList, slot.name)) return false;
  return IsAlwaysSet(type) || HoldsPointer(slot.data.value);
}

bool IsKnownSlotType(CMPIType type) {
  return IsAlwaysSet(type) || type == CMPI_ref || type == CMPI_dateTime;
}

}  // namespace halvet::instances

extern "C" {

// Makes an empty instance of `className` in `nameSpace`. The temporary path is
// released here; the instance is the caller's (normally handed to the result).
// On any broker failure the answer is NULL and the broker's rc stays in
// `status`; nothing made here survives a failure.
CMPIInstance* CreateCMPIInstance(const CMPIBroker* broker, const char* nameSpace,
                                 const char* className, CMPIStatus* status) noexcept {
  return halvet::AtCBoundary(
      nullptr, [&] { return MakeEmptyInstance(broker, nameSpace, className, status); });
}

// Sets the request's slots on `instance` in slot order, honouring the client's
// property filter (reference slots are never filtered out). Returns -1,
// setting nothing, when the instance is missing or the request has not its
// two reference slots named (fewer than two slots, or slot 0 or 1 unnamed),
// and -1 when the broker refuses a property; the refused property's rc is not
// kept anywhere.
int SetAllProperties(AssocRequest* request, CMPIInstance* instance) noexcept {
  return halvet::AtCBoundary(-1, [&] { return SetSlotProperties(request, instance); });
}

// Delivers `instance`, or the path the broker gives for it when `namesOnly`
// is non-zero. A missing result, instance or path delivers nothing. The
// instance stays the caller's; the result takes what it needs. Returns 0.
int SFCBResponse(const CMPIResult* result, int namesOnly, const CMPIInstance* instance,
                 CMPIStatus* status) noexcept {
  return halvet::AtCBoundary(-1,
                             [&] { return DeliverInstance(result, namesOnly, instance, status); });
}

}  // extern "C"
