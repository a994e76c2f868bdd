// The readers of values and of keys and properties by name over broker answers.
#include "support/cmpi_read.h"

namespace halvet::cmpi {
namespace {

// What a read of an object that cannot be called answers: no such value.
CMPIData Missing() {
  CMPIData data{};
  data.type = CMPI_null;
  data.state = CMPI_notFound;
  return data;
}

// A status block, when there is one, that starts as rc 0.
void Clear(CMPIStatus* status) {
  // Clearing before the lookup means a caller's reused status block cannot carry an older error
  // into its rc check.
  if (status != nullptr) *status = {CMPI_RC_OK, nullptr};
}

}  // namespace

const CMPIObjectPath* ReferenceOf(const CMPIData& data) {
  // The type is checked before the value is touched, because `value` is a union and `ref` is
  // meaningful only for CMPI_ref.
  if (data.type != CMPI_ref || !HasValue(data)) return nullptr;
  const CMPIObjectPath* path = data.value.ref;
  if (!Usable(path)) return nullptr;
  return path;
}

const char* TextOf(const CMPIData& data) {
  if (!HasValue(data)) return nullptr;
  // CMPI_chars holds a plain C string, returned as it is; a CMPI_string is a broker object whose
  // characters CharsOf fetches. Either way the text is borrowed, not copied.
  if (data.type == CMPI_chars) return data.value.chars;
  if (data.type != CMPI_string) return nullptr;
  return CharsOf(data.value.string);
}

// On false `value` is left unchanged, so callers must test the result, or set a default first as
// Modify does.
bool Uint16Of(const CMPIData& data, std::uint16_t& value) {
  if (!HasValue(data)) return false;
  switch (data.type) {
    case CMPI_uint8:
      value = data.value.uint8;
      return true;
    case CMPI_uint16:
      value = data.value.uint16;
      return true;
    case CMPI_uint32:
      // Wider integers keep only their low 16 bits: 65538 (0x10002) reads as 2.
      value = static_cast<std::uint16_t>(data.value.uint32);
      return true;
    case CMPI_uint64:
      value = static_cast<std::uint16_t>(data.value.uint64);
      return true;
    case CMPI_sint8:
      // Negative numbers wrap modulo 65536, so -1 becomes 65535.
      value = static_cast<std::uint16_t>(data.value.sint8);
      return true;
    case CMPI_sint16:
      value = static_cast<std::uint16_t>(data.value.sint16);
      return true;
    case CMPI_sint32:
      value = static_cast<std::uint16_t>(data.value.sint32);
      return true;
    case CMPI_sint64:
      value = static_cast<std::uint16_t>(data.value.sint64);
      return true;
    default:
      // Other types are not converted: the text "2" is refused, not parsed.
      return false;
  }
}

CMPIData KeyOf(const CMPIObjectPath* path, const char* name, CMPIStatus* status) {
  Clear(status);
  if (!Usable(path) || path->ft->getKey == nullptr) {
    // An unusable path looks to the caller like a missing key, and ReadSubscriptionKeys hands this
    // status on as its failure.
    if (status != nullptr) status->rc = CMPI_RC_ERR_NO_SUCH_PROPERTY;
    return Missing();
  }
  return path->ft->getKey(path, name, status);
}

CMPIData PropertyOf(const CMPIInstance* instance, const char* name, CMPIStatus* status) {
  Clear(status);
  if (!Usable(instance) || instance->ft->getProperty == nullptr) {
    // Modify tests for exactly this code, so an unusable instance gets the same answer as one
    // without SubscriptionState.
    if (status != nullptr) status->rc = CMPI_RC_ERR_NO_SUCH_PROPERTY;
    return Missing();
  }
  return instance->ft->getProperty(instance, name, status);
}

}  // namespace halvet::cmpi
