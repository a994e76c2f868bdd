// The exported engine's driver: checks the association and the source object,
// fits the source and result classes to the association's ends, maps the
// roles, and runs the dynamic and the static pass for each end that applies.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <atomic>

#include "engine/end_check.h"
#include "engine/engine_support.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"

extern "C" {
HALVET_EXPORT unsigned char validClass = 0;
}

namespace {

using halvet::engine::EntryAt;
using halvet::engine::Fail;
using halvet::engine::kFailure;

constexpr const char kNoAssociation[] = "Association Class Not Found";
constexpr const char kNoSourceClass[] = "Left Class Not Found";
constexpr const char kBadRoles[] = "InValid Role or ResultRole Parameter(s)";
constexpr const char kRoleMismatch[] = "InValid Role/ResultRole Parameter";

using halvet::engine::kBothEnds;
using halvet::engine::kSourceLeft;
using halvet::engine::kSourceRight;

// Empties the request's far-end class list when the call ends, on every path.
class FarEndRelease {
 public:
  explicit FarEndRelease(AssocRequest* request) : request_(request) {}
  FarEndRelease(const FarEndRelease&) = delete;
  FarEndRelease& operator=(const FarEndRelease&) = delete;
  ~FarEndRelease() { FreeClassList(&request_->resultClassList, &request_->resultClassCount); }

 private:
  AssocRequest* request_;
};

// Requests run on several threads at once; the flag is only ever raised.
void RaiseValidClass() {
  std::atomic_ref<unsigned char>(validClass).store(1, std::memory_order_relaxed);
}

// The dynamic pass, then the static one, over the far end just resolved.
// -1 when the dynamic pass did not run to its end (a failure, or an early
// stop); the static pass's answer is not examined.
int ServeFarEnd(AssocRequest* request) {
  if (CreateDynamicInstances_Associations(request) != 0) return kFailure;
  Associate(request);
  return 0;
}

int Drive(AssocRequest* request, const char* resultClass) {
  FarEndRelease release(request);
  // No table, or an index outside it, is refused like a class without a
  // definition: nothing is read and no broker call is made.
  AssociationEntry* entry = EntryAt(request->recordIndex);
  if (entry == nullptr) return Fail(request, CMPI_RC_ERR_INVALID_CLASS, kNoAssociation);

  const CMPIObjectPath* source = request->objectPath;
  const char* sourceClass = source != nullptr && source->hdl != nullptr
                                ? halvet::cmpi::ClassNameOf(source, request->status)
                                : nullptr;
  if (sourceClass == nullptr || sourceClass[0] == '\0') {
    return Fail(request, CMPI_RC_ERR_INVALID_CLASS, kNoSourceClass);
  }
  // The broker's text, not a copy: it lives as long as the request's path.
  request->sourceClass = const_cast<char*>(sourceClass);

  if (!halvet::engine::PassesEndCheck(request, *entry, resultClass)) return kFailure;
  RaiseValidClass();

  const int ends =
      CheckRoleAndResultRole(request, request->properties[0].name, request->properties[1].name);
  if (ends == kFailure) return Fail(request, CMPI_RC_ERR_INVALID_PARAMETER, kBadRoles);

  if (ends == kSourceLeft || ends == kBothEnds) {
    const int found = GetResultClassListFromLeftReference(request, resultClass);
    if (ends == kSourceLeft && request->leftMatched != 1) {
      return Fail(request, CMPI_RC_ERR_INVALID_PARAMETER, kRoleMismatch);
    }
    if (found == 0 && request->resultClass != nullptr) {
      if (ServeFarEnd(request) != 0) return kFailure;
      if (ends == kSourceLeft) return 0;
    } else if (ends == kSourceLeft) {
      return kFailure;
    }
    FreeClassList(&request->resultClassList, &request->resultClassCount);
  }

  const int found = GetResultClassListFromRightReference(request, resultClass);
  if (ends == kSourceRight && request->rightMatched != 1) {
    return Fail(request, CMPI_RC_ERR_INVALID_PARAMETER, kRoleMismatch);
  }
  if (found != 0 || request->resultClass == nullptr) return kFailure;
  return ServeFarEnd(request);
}

int DriveRequest(AssocRequest* request, const char* resultClass) {
  if (request == nullptr) return kFailure;
  return Drive(request, resultClass);
}

}  // namespace

extern "C" {

// Runs the association g_Association[request->recordIndex] for the request's
// source object (see halvet/engine.h and docs/engine.md). The request is the
// caller's; sourceClass is left pointing at the broker's text of the source
// path's class, and the far-end class list is empty again on every return.
// The result is not closed here.
int GetAssociatedInstances(AssocRequest* request, const char* resultClass) noexcept {
  return halvet::EngineAtCBoundary(request, [&] { return DriveRequest(request, resultClass); });
}

}  // extern "C"
