// What one accepted (left, right) pair delivers for the operation in
// progress: the association instance (or its path), or one of the two end
// instances (or its path).
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/instances.h"
#include "instances/association_delivery.h"
#include "instances/pair_delivery.h"
#include "instances/reference_slots.h"
#include "support/trace.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace {

using halvet::EqualsNoCase;
using halvet::cmpi::ClassNameOf;
using halvet::cmpi::PathOf;
using halvet::cmpi::ReferenceKey;
using halvet::instances::PairEnd;
using halvet::instances::SetReferenceSlots;

constexpr int kFailure = -1;
constexpr int kHandled = 0;
constexpr int kStop = 2;

// The association instance of `className` in `nameSpace` with the slots set,
// or only its path for a names-only request.
int DeliverAssociation(AssocRequest* request, const char* nameSpace, const char* className) {
  return halvet::instances::DeliverAssociation(request, nameSpace, className,
                                               request->namesOnly != 0, request->status)
             ? kHandled
             : kFailure;
}

// True when both reference keys of the requested path name the two ends.
bool KeysNameThePair(AssocRequest* request, const PairEnd& left, const PairEnd& right) {
  // Each key is checked as soon as it is read, so the broker's rc of a failed
  // first read is not overwritten by a second read that succeeds.
  const CMPIObjectPath* leftKey =
      ReferenceKey(request->objectPath, request->properties[0].name, request->status);
  if (leftKey == nullptr) return false;
  const CMPIObjectPath* rightKey =
      ReferenceKey(request->objectPath, request->properties[1].name, request->status);
  if (rightKey == nullptr) return false;
  return CompareObjectPath(leftKey, left.path) == 0 && CompareObjectPath(rightKey, right.path) == 0;
}

int DeliverForInstanceOperation(AssocRequest* request, const PairEnd& left, const PairEnd& right) {
  if (request->records == nullptr || request->recordIndex < 0) return kFailure;
  SetReferenceSlots(request, left.path, right.path);
  if (request->matchPath == 1) {
    if (!KeysNameThePair(request, left, right)) return kHandled;
    const AssociationRow& row = request->records[request->recordIndex];
    const int rc = DeliverAssociation(request, row.NameSpace, row.ClassName);
    return rc == kHandled ? kStop : rc;
  }
  const AssociationRow& first = request->records[0];
  return DeliverAssociation(request, first.NameSpace, first.ClassName);
}

int DeliverReference(AssocRequest* request, const PairEnd& left, const PairEnd& right) {
  const bool leftIsSource = CompareObjectPath(left.path, request->objectPath) == 0;
  if (!leftIsSource && CompareObjectPath(right.path, request->objectPath) != 0) return kHandled;
  SetReferenceSlots(request, left.path, right.path);
  return DeliverAssociation(request, CPL_GetNameSpace(request->className), request->className);
}

// The far end as the end enumeration produced it, or its path as read for
// the pair.
void DeliverEnd(AssocRequest* request, const PairEnd& end) {
  if (request->result == nullptr) return;
  if (request->namesOnly == 0) {
    CMReturnInstance(request->result, end.instance);
    halvet::trace::Delivered(end.instance);
  } else {
    CMReturnObjectPath(request->result, end.path);
    halvet::trace::Delivered(end.path);
  }
}

// Delivers the far end once when the result class names the definition's end
// class or the far end's own class, otherwise once for every far-end class
// list entry equal to the far end's class.
int DeliverFarEnd(AssocRequest* request, const PairEnd& far, const char* definitionEndClass) {
  if (EqualsNoCase(request->resultClass, definitionEndClass) ||
      EqualsNoCase(request->resultClass, far.className)) {
    DeliverEnd(request, far);
    return kHandled;
  }
  if (request->resultClassList == nullptr) return kHandled;
  for (int i = 0; i < request->resultClassCount; ++i) {
    if (EqualsNoCase(request->resultClassList[i], far.className)) DeliverEnd(request, far);
  }
  return kHandled;
}

int DeliverAssociator(AssocRequest* request, const PairEnd& left, const PairEnd& right) {
  if (request->records == nullptr || request->recordIndex < 0) return kFailure;
  const AssociationRow& row = request->records[request->recordIndex];
  if (request->leftMatched == 1 && CompareObjectPath(left.path, request->objectPath) == 0) {
    return DeliverFarEnd(request, right, row.RightClass);
  }
  if (request->rightMatched == 1 && CompareObjectPath(right.path, request->objectPath) == 0) {
    return DeliverFarEnd(request, left, row.LeftClass);
  }
  return kHandled;
}

// Reads both ends (path, then class name) and delivers the pair.
int ReadAndDeliverPair(AssocRequest* request, const CMPIInstance* leftInstance,
                       const CMPIInstance* rightInstance) {
  if (request == nullptr) return kFailure;
  PairEnd left{leftInstance, nullptr, nullptr};
  PairEnd right{rightInstance, nullptr, nullptr};
  left.path = PathOf(leftInstance, request->status);
  if (left.path == nullptr) return kFailure;
  right.path = PathOf(rightInstance, request->status);
  if (right.path == nullptr) return kFailure;
  left.className = ClassNameOf(left.path);
  if (left.className == nullptr) return kFailure;
  right.className = ClassNameOf(right.path);
  if (right.className == nullptr) return kFailure;
  return halvet::instances::DeliverAcceptedPair(request, left, right);
}

}  // namespace

namespace halvet::instances {

int DeliverAcceptedPair(AssocRequest* request, const PairEnd& left, const PairEnd& right) {
  if (request == nullptr) return kFailure;
  if (request->isAssociationCall == 0) return DeliverForInstanceOperation(request, left, right);
  if (request->matchPath != 0) return DeliverReference(request, left, right);
  return DeliverAssociator(request, left, right);
}

}  // namespace halvet::instances

extern "C" {

// Decides and delivers what the accepted pair yields (see instances.h). The end
// instances, their paths and class names stay the caller's and the broker's;
// on the branches that build an association instance slots 0 and 1 are left
// holding the two paths. -1 when an end cannot be read or the instance cannot
// be built or filled (the broker's rc is then in the request's status).
int ReturnDynamicInstance(AssocRequest* request, const CMPIInstance* leftInstance,
                          const CMPIInstance* rightInstance) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return ReadAndDeliverPair(request, leftInstance, rightInstance); });
}

}  // extern "C"
