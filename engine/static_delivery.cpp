// What one converted static row delivers: the association instance for an
// instance operation, the far end or the association instance for an
// association operation.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "engine/engine_support.h"
#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "halvet/instances.h"
#include "instances/association_delivery.h"
#include "support/trace.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace {

using halvet::EqualsNoCase;
using halvet::Owned;
using halvet::engine::EntryAt;
using halvet::engine::kFailure;
using halvet::engine::kNotThisRow;
using halvet::engine::kStop;
using halvet::engine::ReferenceInSlot;

bool HasBothReferences(const AssocRequest* request) {
  return ReferenceInSlot(request, 0) != nullptr && ReferenceInSlot(request, 1) != nullptr;
}

// The association instance of `className` in `nameSpace` with the slots set,
// or only its path for a names-only request: 0, or -1 when it cannot be built
// or filled.
int DeliverAssociation(AssocRequest* request, const char* nameSpace, const char* className,
                       CMPIStatus* status) {
  return halvet::instances::DeliverAssociation(request, nameSpace, className,
                                               request->namesOnly != 0, status)
             ? 0
             : kFailure;
}

int ServeInstanceOperation(AssocRequest* request) {
  if (request == nullptr) return kFailure;
  const bool getInstance = request->matchPath == 1 && request->namesOnly == 0;
  if (getInstance) {
    const int rc = CheckInstanceForGetInstance(request);
    if (rc == kNotThisRow || rc == kFailure) return rc;
  }
  if (request->records == nullptr) return kFailure;
  const AssociationRow& first = request->records[0];
  if (DeliverAssociation(request, first.NameSpace, first.ClassName, request->status) != 0) {
    return kFailure;
  }
  return request->matchPath == 1 ? kStop : 0;
}

// True when the far end passes the request's result-class filter: the
// result class is the definition's end class, or the far end's own class is
// one of the far-end class list.
bool FarEndWanted(const AssocRequest* request, const CMPIObjectPath* farPath, const char* endClass,
                  CMPIStatus* status) {
  if (EqualsNoCase(request->resultClass, endClass)) return true;
  const char* farClass = halvet::cmpi::ClassNameOf(farPath, status);
  if (farClass == nullptr) return false;
  return halvet::FindClassName(request->resultClassList, request->resultClassCount, farClass) !=
         nullptr;
}

int ServeFarEnd(AssocRequest* request, const CMPIObjectPath* farPath, const char* endClass) {
  if (request == nullptr || farPath == nullptr || farPath->hdl == nullptr) return 0;
  if (!HasBothReferences(request)) return 0;
  // The far end's own broker calls must not change the operation's status.
  CMPIStatus own = {CMPI_RC_OK, nullptr};
  if (!FarEndWanted(request, farPath, endClass, &own)) return 0;

  if (request->matchPath != 0) {
    const AssociationEntry* entry = EntryAt(request->recordIndex);
    if (entry == nullptr) return kFailure;
    return DeliverAssociation(request, entry->NameSpace, entry->ClassName, &own);
  }
  if (request->namesOnly != 0) {
    CMReturnObjectPath(request->result, farPath);
    halvet::trace::Delivered(farPath);
    return 0;
  }
  Owned<CMPIInstance> far(
      CBGetInstance(request->broker, request->context, farPath, request->propertyList, &own));
  if (own.rc != CMPI_RC_OK || !far.Usable()) {
    // A far end that no longer exists is passed over without error.
    request->errorCode = 0;
    request->errorMessage = nullptr;
    return 0;
  }
  CMReturnInstance(request->result, far.get());
  halvet::trace::Delivered(far.get());
  return 0;
}

int ServeAssociationOperation(AssocRequest* request) {
  if (request == nullptr) return kFailure;
  const CMPIObjectPath* left = ReferenceInSlot(request, 0);
  const CMPIObjectPath* right = ReferenceInSlot(request, 1);
  if (left == nullptr || right == nullptr) return 0;
  if (request->records == nullptr) return kFailure;
  const AssociationRow& first = request->records[0];
  if (request->leftMatched == 1 && CompareObjectPath(left, request->objectPath) == 0) {
    return ReturnInstances(request, right, first.RightClass) != 0 ? kFailure : 0;
  }
  if (request->rightMatched == 1 && CompareObjectPath(right, request->objectPath) == 0) {
    return ReturnInstances(request, left, first.LeftClass) != 0 ? kFailure : 0;
  }
  return kNotThisRow;
}

}  // namespace

extern "C" {

// Instance operation over the row in the slots: for a get instance only the
// row whose references are the requested path's keys. Builds the association
// instance of the first definition row's class and delivers it (or its
// path). 0 delivered, 2 delivered and the search is over (get instance), 3 not
// this row, -1 failure (nothing delivered).
int InstanceCalls(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return ServeInstanceOperation(request); });
}

// Association operation over the row in the slots: when the source object is
// the row's reference on the end where the source was found, the far end is
// served through ReturnInstances. 0 handled, 3 not this row, -1 failure.
int AssociationCalls(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return ServeAssociationOperation(request); });
}

// Serves the far end `farPath` of the row in the slots when it passes the
// result-class filter: the association instance (references), the far end's
// path (associator names) or the far end fetched from the object manager
// (associators; a far end that cannot be fetched is passed over and clears
// the error pair). Uses a status of its own. 0, or -1 when the association
// instance cannot be built or filled.
int ReturnInstances(AssocRequest* request, const CMPIObjectPath* farPath,
                    const char* endClass) noexcept {
  return halvet::AtCBoundary(-1, [&] { return ServeFarEnd(request, farPath, endClass); });
}

}  // extern "C"
