// Delivering one pair the plugin accepted, in the form the operation asks for:
// the far-end instance or its path, or a new association instance (or its
// path) whose references name the two ends.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "halvet/traversal.h"
#include "instances/association_delivery.h"
#include "instances/reference_slots.h"
#include "support/trace.h"
#include "support/c_boundary.h"
#include "traversal/result_production.h"

namespace {

using halvet::traversal::OperationReadings;

constexpr int kFailure = -1;

bool Usable(const CMPIInstance* instance) {
  return instance != nullptr && instance->hdl != nullptr;
}

// AssociatorNames and Associators: the end that is not the source. The
// request's result takes its own copy of what it is handed.
int DeliverFarEnd(AssocRequest* request, OperationReadings& readings, CMPIInstance* left,
                  CMPIInstance* right) {
  CMPIInstance* far = request->rightMatched == 1 ? left : right;
  if (!Usable(far) || request->result == nullptr) return 0;
  if (request->operation == ASSOC_OP_ASSOCIATORS) {
    CMReturnInstance(request->result, far);
    halvet::trace::Delivered(far);
    return 0;
  }
  const CMPIObjectPath* path = readings.PathOf(far);
  if (path != nullptr) {
    CMReturnObjectPath(request->result, path);
    halvet::trace::Delivered(path);
  }
  return 0;
}

bool DeliversPathOnly(unsigned char operation) {
  return operation == ASSOC_OP_REFERENCE_NAMES || operation == ASSOC_OP_ENUM_INSTANCE_NAMES;
}

// The association instance of the row in progress, in the namespace of the
// source path, with the pair's paths in the two reference slots; only its
// path for the names-only operations. What is built is released on every
// path: the result takes its own copy, so nothing stays alive per pair.
int DeliverAssociation(AssocRequest* request, OperationReadings& readings, CMPIInstance* left,
                       CMPIInstance* right) {
  const CMPIObjectPath* leftPath = readings.PathOf(left);
  if (leftPath == nullptr) return kFailure;
  const CMPIObjectPath* rightPath = readings.PathOf(right);
  if (rightPath == nullptr) return kFailure;
  halvet::instances::SetReferenceSlots(request, leftPath, rightPath);

  const CMPIObjectPath* sourcePath = request->objectPath;
  if (sourcePath == nullptr || sourcePath->hdl == nullptr) return kFailure;
  const char* nameSpace = readings.RequestNameSpace();
  if (nameSpace == nullptr) return kFailure;
  if (!halvet::instances::DeliverAssociation(request, nameSpace, request->className,
                                             DeliversPathOnly(request->operation),
                                             request->status)) {
    return kFailure;
  }
  return 0;
}

}  // namespace

namespace halvet::traversal {

int DeliverPair(AssocRequest* request, OperationReadings& readings, CMPIInstance* leftInstance,
                CMPIInstance* rightInstance) {
  if (request == nullptr) return kFailure;
  switch (request->operation) {
    case ASSOC_OP_ASSOCIATOR_NAMES:
    case ASSOC_OP_ASSOCIATORS:
      return DeliverFarEnd(request, readings, leftInstance, rightInstance);
    case ASSOC_OP_REFERENCE_NAMES:
    case ASSOC_OP_REFERENCES:
    case ASSOC_OP_ENUM_INSTANCE_NAMES:
    case ASSOC_OP_ENUM_INSTANCES:
    case ASSOC_OP_GET_INSTANCE:
      return DeliverAssociation(request, readings, leftInstance, rightInstance);
    default:
      return 0;
  }
}

}  // namespace halvet::traversal

extern "C" {

// Delivers one accepted pair by the request's operation (see traversal.h):
// codes 0 and 1 the far end's path or the far end itself, codes 2 to 6 a new
// association instance's path (2, 4) or the instance (3, 5, 6). Returns -1
// when an end, its path, the source namespace, the instance or one of its
// properties cannot be had (nothing is delivered then; the broker's rc stays
// in the request's status), 0 otherwise, also for an unknown code.
int BrokerResponse(AssocRequest* request, CMPIInstance* leftInstance,
                   CMPIInstance* rightInstance) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    if (request == nullptr) return kFailure;
    OperationReadings readings(request, nullptr);
    return halvet::traversal::DeliverPair(request, readings, leftInstance, rightInstance);
  });
}

}  // extern "C"
