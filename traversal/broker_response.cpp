// Delivering one pair the plugin accepted, in the form the operation asks for:
// the far-end instance or its path, or a new association instance (or its
// path) whose references name the two ends.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "halvet/instances.h"
#include "halvet/traversal.h"
#include "support/cmpi_read.h"
#include "instances/reference_slots.h"
#include "support/c_boundary.h"
#include "support/cmpi_ref.h"

namespace {

using halvet::cmpi::NameSpaceOf;
using halvet::cmpi::PathOf;

constexpr int kFailure = -1;

bool Usable(const CMPIInstance* instance) {
  return instance != nullptr && instance->hdl != nullptr;
}

// AssociatorNames and Associators: the end that is not the source. The
// request's result takes its own copy of what it is handed.
int DeliverFarEnd(AssocRequest* request, CMPIInstance* left, CMPIInstance* right) {
  CMPIInstance* far = request->rightMatched == 1 ? left : right;
  if (!Usable(far) || request->result == nullptr) return 0;
  if (request->operation == ASSOC_OP_ASSOCIATORS) {
    CMReturnInstance(request->result, far);
    return 0;
  }
  const CMPIObjectPath* path = PathOf(far, request->status);
  if (path != nullptr) CMReturnObjectPath(request->result, path);
  return 0;
}

bool DeliversPathOnly(unsigned char operation) {
  return operation == ASSOC_OP_REFERENCE_NAMES || operation == ASSOC_OP_ENUM_INSTANCE_NAMES;
}

// The association instance of the row in progress, in the namespace of the
// source path, with the pair's paths in the two reference slots. The
// instance is released on every path: the result takes its own copy of what
// it is handed, so nothing stays alive per delivered pair.
int DeliverAssociation(AssocRequest* request, CMPIInstance* left, CMPIInstance* right) {
  const CMPIObjectPath* leftPath = PathOf(left, request->status);
  if (leftPath == nullptr) return kFailure;
  const CMPIObjectPath* rightPath = PathOf(right, request->status);
  if (rightPath == nullptr) return kFailure;
  halvet::instances::SetReferenceSlots(request, leftPath, rightPath);

  const CMPIObjectPath* sourcePath = request->objectPath;
  if (sourcePath == nullptr || sourcePath->hdl == nullptr) return kFailure;
  const char* nameSpace = NameSpaceOf(sourcePath, request->status);
  if (nameSpace == nullptr) return kFailure;
  halvet::Owned<CMPIInstance> instance(
      CreateCMPIInstance(request->broker, nameSpace, request->className, request->status));
  if (!instance) return kFailure;
  if (SetAllProperties(request, instance.get()) != 0) return kFailure;
  if (request->result == nullptr) return 0;
  if (DeliversPathOnly(request->operation)) {
    const CMPIObjectPath* path = PathOf(instance.get(), request->status);
    if (path != nullptr) CMReturnObjectPath(request->result, path);
  } else {
    CMReturnInstance(request->result, instance.get());
  }
  return 0;
}

int DeliverByOperation(AssocRequest* request, CMPIInstance* leftInstance,
                       CMPIInstance* rightInstance) {
  if (request == nullptr) return kFailure;
  switch (request->operation) {
    case ASSOC_OP_ASSOCIATOR_NAMES:
    case ASSOC_OP_ASSOCIATORS:
      return DeliverFarEnd(request, leftInstance, rightInstance);
    case ASSOC_OP_REFERENCE_NAMES:
    case ASSOC_OP_REFERENCES:
    case ASSOC_OP_ENUM_INSTANCE_NAMES:
    case ASSOC_OP_ENUM_INSTANCES:
    case ASSOC_OP_GET_INSTANCE:
      return DeliverAssociation(request, leftInstance, rightInstance);
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

// Delivers one accepted pair by the request's operation (see traversal.h):
// codes 0 and 1 the far end's path or the far end itself, codes 2 to 6 a new
// association instance's path (2, 4) or the instance (3, 5, 6). Returns -1
// when an end, its path, the source namespace, the instance or one of its
// properties cannot be had (nothing is delivered then; the broker's rc stays
// in the request's status), 0 otherwise, also for an unknown code.
int BrokerResponse(AssocRequest* request, CMPIInstance* leftInstance,
                   CMPIInstance* rightInstance) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return DeliverByOperation(request, leftInstance, rightInstance); });
}

}  // extern "C"
