// Copies of what CMPI objects of ours hold, for tests and the host.
#include "testcimom/cmpi_bridge.h"

#include "internal.h"

namespace testcimom {

// Each function resolves a CMPI handle to its node and copies the payload out, so the result does
// not depend on the object's lifetime. A handle that yields no node gives an empty model object or
// empty text instead of an error.
Path ToModel(const CMPIObjectPath* path) {
  detail::Node* n = detail::Arg(path, detail::Kind::ObjectPath, "ToModel");
  return n ? static_cast<detail::PathPayload*>(n->payload.get())->path : Path{};
}

Instance ToModel(const CMPIInstance* instance) {
  detail::Node* n = detail::Arg(instance, detail::Kind::Instance, "ToModel");
  return n ? detail::InstanceOf(n) : Instance{};
}

Value ToModel(const CMPIData& data) {
  // The null flag is tested first, so the value union is not read for a null; its type is kept.
  if (data.state & CMPI_nullValue) return Value::Null(data.type);
  Value v;
  if (detail::ReadValue(&data.value, data.type, v, "ToModel") != CMPI_RC_OK)
    return Value::Null(data.type);
  return v;
}

std::string PathToText(const CMPIObjectPath* path) { return path ? ToText(ToModel(path)) : ""; }

std::string InstanceToText(const CMPIInstance* instance) {
  return instance ? ToText(ToModel(instance)) : "";
}

std::string StringText(const CMPIString* string) {
  detail::Node* n = detail::Arg(string, detail::Kind::String, "StringText");
  const char* text = n ? static_cast<detail::StringPayload*>(n->payload.get())->text : nullptr;
  return text ? text : "";
}

}  // namespace testcimom
