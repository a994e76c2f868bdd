// Reading keys, string properties and class names of the end instances a
// condition is offered.
#include "instance_values.h"

#include <cmpift.h>
#include <cmpimacs.h>

namespace demo {
namespace {

// The characters of a CMPI string, or nullopt for a missing string.
std::optional<std::string_view> CharsOf(const CMPIString* text) noexcept {
  if (text == nullptr) return std::nullopt;
  const char* chars = CMGetCharsPtr(text, nullptr);
  if (chars == nullptr) return std::nullopt;
  return std::string_view(chars);
}

// The characters of a string value, or nullopt for a value that is absent,
// NULL or of another type.
std::optional<std::string_view> StringOf(const CMPIData& data, const CMPIStatus& rc) noexcept {
  if (rc.rc != CMPI_RC_OK) return std::nullopt;
  if ((data.state & (CMPI_nullValue | CMPI_notFound)) != 0) return std::nullopt;
  if (data.type != CMPI_string) return std::nullopt;
  return CharsOf(data.value.string);
}

const CMPIObjectPath* PathOf(const CMPIInstance* instance) noexcept {
  if (instance == nullptr || instance->hdl == nullptr) return nullptr;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  const CMPIObjectPath* path = CMGetObjectPath(instance, &rc);
  return rc.rc == CMPI_RC_OK ? path : nullptr;
}

char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string_view> KeyText(const CMPIInstance* instance, const char* name) noexcept {
  const CMPIObjectPath* path = PathOf(instance);
  if (path == nullptr) return std::nullopt;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  const CMPIData key = CMGetKey(path, name, &rc);
  return StringOf(key, rc);
}

std::optional<std::string_view> PropertyText(const CMPIInstance* instance,
                                             const char* name) noexcept {
  if (instance == nullptr || instance->hdl == nullptr) return std::nullopt;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  const CMPIData value = CMGetProperty(instance, name, &rc);
  return StringOf(value, rc);
}

std::optional<std::string_view> ClassOf(const CMPIInstance* instance) noexcept {
  const CMPIObjectPath* path = PathOf(instance);
  if (path == nullptr) return std::nullopt;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  const CMPIString* name = CMGetClassName(path, &rc);
  if (rc.rc != CMPI_RC_OK) return std::nullopt;
  return CharsOf(name);
}

bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace demo
