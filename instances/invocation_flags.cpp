// Reading and temporarily widening the request's invocation flags.
#include "instances/invocation_flags.h"

#include <cmpift.h>
#include <cmpimacs.h>

namespace halvet::instances {

namespace {

constexpr const char* kInvocationFlags = "CMPIInvocationFlags";

void PutFlags(const CMPIContext* context, CMPIUint32 flags) {
  // Still reached for a null context: ReadInvocationFlags answers 0 there, which counts as known
  // flags, so both ends of the scope call in here.
  if (context == nullptr || context->hdl == nullptr) return;
  CMPIValue value{};
  value.uint32 = flags;
  CMAddContextEntry(context, kInvocationFlags, &value, CMPI_uint32);
}

}  // namespace

SavedFlags ReadInvocationFlags(const CMPIContext* context) {
  if (context == nullptr || context->hdl == nullptr) return 0;
  CMPIStatus status{CMPI_RC_OK, nullptr};
  CMPIData entry = CMGetContextEntry(context, kInvocationFlags, &status);
  // A missing entry reads as no flags; any other failure leaves them unknown.
  if (status.rc != CMPI_RC_OK && status.rc != CMPI_RC_ERR_NO_SUCH_PROPERTY &&
      status.rc != CMPI_RC_ERR_NOT_FOUND) {
    return std::nullopt;
  }
  // A signed entry is accepted too, since its 32 bits are read unchanged through the unsigned
  // union member below.
  if (entry.type != CMPI_uint32 && entry.type != CMPI_sint32) return 0;
  if ((entry.state & (CMPI_nullValue | CMPI_notFound | CMPI_badValue)) != 0) return 0;
  return entry.value.uint32;
}

DeepInheritanceScope::DeepInheritanceScope(const CMPIContext* context, SavedFlags savedFlags)
    : context_(context), savedFlags_(savedFlags) {
  // Tests whether flags are known, not whether they are nonzero: saved 0 writes 2, saved 1 writes
  // 3.
  if (savedFlags_) PutFlags(context_, *savedFlags_ | CMPI_FLAG_DeepInheritance);
}

DeepInheritanceScope::~DeepInheritanceScope() {
  // Writes the whole saved value instead of clearing the bit, so a request that brought deep
  // inheritance keeps it. An entry that was missing stays behind as 0.
  if (savedFlags_) PutFlags(context_, *savedFlags_);
}

}  // namespace halvet::instances
