// Checked CMPI reads and status answers for the subscription operations.
#include "subscriptions/cmpi_access.h"

namespace halvet::subscriptions {
namespace {

// Tested as a mask: any one of these bits makes the value unusable, while other state bits, such
// as the key flag a broker may set on key values, do not count against it.
constexpr CMPIValueState kNoValue = CMPI_nullValue | CMPI_notFound | CMPI_badValue;

// The notFound state makes HasValue false, so the readers below turn this into NULL or false
// without looking at the zeroed value.
CMPIData Missing() {
  CMPIData data{};
  data.type = CMPI_null;
  data.state = CMPI_notFound;
  return data;
}

bool HasValue(const CMPIData& data) { return (data.state & kNoValue) == 0; }

}  // namespace

CMPIStatus Answer(const CMPIBroker* broker, CMPIrc rc, const char* text) {
  CMPIStatus status{rc, nullptr};
  // rc is already set at this point, so a message that cannot be made costs only the text and
  // never changes the result code.
  if (text != nullptr && broker != nullptr && broker->eft != nullptr &&
      broker->eft->newString != nullptr) {
    status.msg = broker->eft->newString(broker, text, nullptr);
  }
  return status;
}

CMPIStatus BrokerFailure(const CMPIStatus& status) {
  if (status.rc != CMPI_RC_OK) return status;
  return {CMPI_RC_ERR_FAILED, nullptr};
}

const char* ClassNameOf(const CMPIObjectPath* path, CMPIStatus* status) {
  // This early return leaves `status` unwritten; a caller that wants to read it must initialise it
  // first.
  if (path == nullptr || path->ft == nullptr || path->ft->getClassName == nullptr) {
    return nullptr;
  }
  CMPIString* name = path->ft->getClassName(path, status);
  if (name == nullptr || name->ft == nullptr || name->ft->getCharPtr == nullptr) return nullptr;
  return name->ft->getCharPtr(name, nullptr);
}

const CMPIObjectPath* ReferenceOf(const CMPIData& data) {
  // The value is a union, so type and state are checked before the reference member is read.
  if (data.type != CMPI_ref || !HasValue(data)) return nullptr;
  const CMPIObjectPath* path = data.value.ref;
  if (path == nullptr || path->ft == nullptr) return nullptr;
  return path;
}

const char* TextOf(const CMPIData& data) {
  if (!HasValue(data)) return nullptr;
  // A CMPI_chars value holds the C text directly and may itself be NULL, whereas a CMPI_string has
  // to be read through its function table.
  if (data.type == CMPI_chars) return data.value.chars;
  if (data.type != CMPI_string) return nullptr;
  CMPIString* text = data.value.string;
  if (text == nullptr || text->ft == nullptr || text->ft->getCharPtr == nullptr) return nullptr;
  return text->ft->getCharPtr(text, nullptr);
}

bool Uint16Of(const CMPIData& data, std::uint16_t& value) {
  // On false `value` keeps what the caller put there.
  if (!HasValue(data)) return false;
  // The low 16 bits of any integer, the way a 16-bit read of the value sees it.
  switch (data.type) {
    case CMPI_uint8:
      value = data.value.uint8;
      return true;
    case CMPI_uint16:
      value = data.value.uint16;
      return true;
    case CMPI_uint32:
      // Higher bits are dropped without an error: 65538 (0x10002) reads as 2.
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
      return false;
  }
}

CMPIData KeyOf(const CMPIObjectPath* path, const char* name, CMPIStatus* status) {
  // Reset first, so a status block reused from an earlier call cannot pass on its old rc or
  // message.
  if (status != nullptr) *status = {CMPI_RC_OK, nullptr};
  if (path == nullptr || path->ft == nullptr || path->ft->getKey == nullptr) {
    if (status != nullptr) status->rc = CMPI_RC_ERR_NO_SUCH_PROPERTY;
    return Missing();
  }
  return path->ft->getKey(path, name, status);
}

CMPIData PropertyOf(const CMPIInstance* instance, const char* name, CMPIStatus* status) {
  if (status != nullptr) *status = {CMPI_RC_OK, nullptr};
  // Same order as KeyOf: reset the status, then either report the missing object or let the broker
  // fill the block in.
  if (instance == nullptr || instance->ft == nullptr || instance->ft->getProperty == nullptr) {
    if (status != nullptr) status->rc = CMPI_RC_ERR_NO_SUCH_PROPERTY;
    return Missing();
  }
  return instance->ft->getProperty(instance, name, status);
}

}  // namespace halvet::subscriptions
