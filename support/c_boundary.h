// The one guard between the library's C entry points and the C++ inside: no
// exception ever reaches a C caller.
#ifndef HALVET_SUPPORT_C_BOUNDARY_H
#define HALVET_SUPPORT_C_BOUNDARY_H

#include <cmpidt.h>
#include <cmpift.h>

#include <type_traits>
#include <utility>

#include "halvet/request.h"

namespace halvet {

// What an MI function answers when its body throws (in practice a standard
// container or string that could not get memory).
inline constexpr char kOutOfMemory[] = "Out of memory";
// What an engine entry records when its body throws, as for its own failed
// allocations.
inline constexpr char kFailedAllocation[] = "Failed in memory allocation";

// rc 1 CMPI_RC_ERR_FAILED with kOutOfMemory made on `broker` (no message
// without a usable broker, or when the broker cannot make the text).
inline CMPIStatus OutOfMemoryStatus(const CMPIBroker* broker) noexcept {
  CMPIStatus status{CMPI_RC_ERR_FAILED, nullptr};
  if (broker != nullptr && broker->eft != nullptr && broker->eft->newString != nullptr) {
    status.msg = broker->eft->newString(broker, kOutOfMemory, nullptr);
  }
  return status;
}

// Runs `body` and returns its answer; when anything inside throws, returns
// `failure` (-1 for an int entry, NULL for a pointer entry) instead.
template <typename Body>
std::invoke_result_t<Body&> AtCBoundary(std::type_identity_t<std::invoke_result_t<Body&>> failure,
                                        Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// Runs `body`, an entry without answer; whatever it throws ends the call.
template <typename Body>
void AtCBoundary(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    return;
  }
}

// Runs the body of an MI function and returns its status; when anything
// inside throws, answers OutOfMemoryStatus(broker). What the body made for
// the request before it threw is left to the broker.
template <typename Body>
CMPIStatus StatusAtCBoundary(const CMPIBroker* broker, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return OutOfMemoryStatus(broker);
  }
}

// Runs the body of an engine entry that records its own failed allocations
// in the request; when anything inside throws, records errorCode 200
// CMPI_RC_ERROR with kFailedAllocation in `request` (when there is one) and
// returns -1.
template <typename Body>
int EngineAtCBoundary(AssocRequest* request, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    if (request != nullptr) {
      request->errorCode = CMPI_RC_ERROR;
      request->errorMessage = kFailedAllocation;
    }
    return -1;
  }
}

}  // namespace halvet

#endif
