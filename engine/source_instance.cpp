// The source object of an engine request as a one-element instance array, the
// form in which the pairing layer takes one end.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "engine/engine_support.h"
#include "halvet/engine.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"
#include "support/cmpi_ref.h"

namespace {

using halvet::Owned;
using halvet::cmpi::Failed;

constexpr const char kNoArray[] = "Failed to Create New Instance Array";

CMPIArray* SourceArray(AssocRequest* request) {
  if (request == nullptr) return nullptr;
  if (request->broker == nullptr || request->objectPath == nullptr) {
    halvet::engine::Fail(request, CMPI_RC_ERR_FAILED, nullptr);
    return nullptr;
  }
  // The status tells why a fetch failed; keep one even when the request has none.
  CMPIStatus own = {CMPI_RC_OK, nullptr};
  CMPIStatus* status = request->status != nullptr ? request->status : &own;
  // The fetched instance stays the request's: the array is handed it as its
  // element, and a broker may keep the element as given rather than a copy.
  CMPIInstance* source = CBGetInstance(request->broker, request->context, request->objectPath,
                                       request->propertyList, status);
  if (source == nullptr || source->hdl == nullptr || Failed(status)) {
    // The broker's message text, valid while the request lives.
    halvet::engine::Fail(request, CMPI_RC_ERR_FAILED,
                         status->msg != nullptr ? halvet::cmpi::CharsOf(status->msg) : nullptr);
    return nullptr;
  }
  Owned<CMPIArray> array(CMNewArray(request->broker, 1, CMPI_instance, status));
  bool made = array.Usable() && !Failed(status);
  if (made) {
    CMPIValue element{};
    element.inst = source;
    made = CMSetArrayElementAt(array.get(), 0, &element, CMPI_instance).rc == CMPI_RC_OK;
  }
  if (!made) {
    halvet::engine::Fail(request, CMPI_RC_ERR_FAILED, kNoArray);
    return nullptr;
  }
  return array.Release();
}

}  // namespace

extern "C" {

// Fetches the request's source object (CBGetInstance with the request's
// property list) and returns a new array holding it as its only element; the
// caller releases the array, the fetched instance is left to the request.
// NULL on failure, with errorCode 1 and the broker's message when the fetch
// failed, or "Failed to Create New Instance Array" when the array could not
// be made.
CMPIArray* GetCMPIArray(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(nullptr, [&] { return SourceArray(request); });
}

}  // extern "C"
