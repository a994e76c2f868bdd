// Enumeration of one dynamic association class: every pairing rule of the
// first definition row is expanded into its left and right classes, the
// instances of each class are enumerated, and every left array is paired with
// every right array of the rule.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "halvet/definitions.h"
#include "halvet/instances.h"
#include "instances/class_instances.h"
#include "support/cmpi_read.h"
#include "instances/invocation_flags.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/cmpi_ref.h"

namespace {

using halvet::ClassListGuard;
using halvet::Owned;
using halvet::cmpi::CharsOf;
using halvet::instances::DeepInheritanceScope;

constexpr int kFailure = -1;
constexpr int kStop = 2;

int Fail(AssocRequest* request, const char* message) {
  request->errorCode = CMPI_RC_ERR_FAILED;
  request->errorMessage = message;
  return kFailure;
}

// The instances of `className` in the namespace its class lives in, with the
// client's property filter, enumerated with deep inheritance. An empty guard
// when the class path cannot be made or the enumeration fails: the class is
// then skipped. Nothing is cached: every call enumerates afresh.
Owned<CMPIArray> EnumerateClass(AssocRequest* request, const char* className,
                                halvet::instances::SavedFlags savedFlags) {
  if (className == nullptr) return {};
  DeepInheritanceScope deep(request->context, savedFlags);
  Owned<CMPIArray> instances = halvet::instances::EnumerateClassInstances(request, className);
  if (!instances.Usable()) return {};
  return instances;
}

// Pairs every class of `left` with every class of `right`: 0, 2 stop, or the
// failure value of CreateInstances (with the error pair set).
int PairRule(AssocRequest* request, const ClassListGuard& left, const ClassListGuard& right,
             halvet::instances::SavedFlags savedFlags) {
  for (int l = 0; l < left.count; ++l) {
    const char* leftClass = left.list[l];
    Owned<CMPIArray> leftArray = EnumerateClass(request, leftClass, savedFlags);
    if (!leftArray) continue;
    for (int r = 0; r < right.count; ++r) {
      const char* rightClass = right.list[r];
      Owned<CMPIArray> rightArray = EnumerateClass(request, rightClass, savedFlags);
      if (!rightArray) continue;
      const int rc =
          CreateInstances(request, leftArray.get(), rightArray.get(), leftClass, rightClass);
      if (rc == kStop) return kStop;
      if (rc != 0) {
        Fail(request, "Error in CreateInstances");
        return rc;
      }
    }
  }
  return 0;
}

int EnumerateFirstRow(AssocRequest* request) {
  if (request == nullptr) return kFailure;
  const char* nameSpace =
      CharsOf(request->objectPath != nullptr ? CMGetNameSpace(request->objectPath, request->status)
                                             : nullptr);
  if (nameSpace == nullptr || nameSpace[0] == '\0') return kFailure;

  const AssociationRow* row = request->records;
  if (row == nullptr || row->DynamicLeftClassList == nullptr ||
      row->DynamicRightClassList == nullptr || row->DynamicLeftCount <= 0) {
    return Fail(request, "Invalid association record");
  }

  const halvet::instances::SavedFlags savedFlags =
      halvet::instances::ReadInvocationFlags(request->context);
  for (int k = 0; k < row->DynamicLeftCount; ++k) {
    const char* leftText = halvet::ListEntry(row->DynamicLeftClassList, row->DynamicLeftCount, k);
    // The rules are counted by the left list; a right list shorter than that
    // has no entry k, which reads as a missing entry, never past its end.
    const char* rightText =
        halvet::ListEntry(row->DynamicRightClassList, row->DynamicRightCount, k);
    if (leftText == nullptr || rightText == nullptr) {
      return Fail(request, "Invalid association record in DB");
    }
    ClassListGuard left;
    if (left.Split(leftText) != 0 || left.list == nullptr) {
      return Fail(request, "GetIndexedClassCount failed for left class list");
    }
    ClassListGuard right;
    if (right.Split(rightText) != 0 || right.list == nullptr) {
      return Fail(request, "GetIndexedClassCount failed for right class list");
    }
    const int rc = PairRule(request, left, right, savedFlags);
    if (rc != 0) return rc;
  }

  // Failures met on single candidates do not fail the enumeration: the rc is
  // reset, and the rest of the status stays as the broker calls left it.
  if (request->status != nullptr) request->status->rc = CMPI_RC_OK;
  return 0;
}

}  // namespace

extern "C" {

// Enumerates the association class of the first definition row and delivers
// every accepted pair through ReturnDynamicInstance. Every class list and
// instance array made here is released on every path. Failures of single
// candidates (a class that cannot be enumerated, an unreadable right
// instance) are passed over and leave the status at rc 0.
int CreateDynamicInstances_Enumeration(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return EnumerateFirstRow(request); });
}

}  // extern "C"
