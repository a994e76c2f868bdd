// CIM type names of definition rows to CMPI type codes.
#include <array>
#include <string_view>

#include "halvet/definitions.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace halvet::definitions {
namespace {

struct TypeName {
  std::string_view name;
  int code;
};

// Tested top to bottom; each comparison covers the whole name.
constexpr std::array<TypeName, 9> kTypeNames = {{
    {"REF", CMPI_ref},
    {"boolean", CMPI_boolean},
    {"uint16", CMPI_uint16},
    {"uint32", CMPI_uint32},
    {"uint64", CMPI_uint64},
    {"string", CMPI_string},
    {"dateTime", CMPI_dateTime},
    {"uint16A", CMPI_uint16A},
    {"stringA", CMPI_stringA},
}};

int TypeCode(const char* typeName) {
  if (typeName == nullptr) return 0;
  for (const TypeName& entry : kTypeNames) {
    if (EqualsNoCase(std::string_view{typeName}, entry.name)) return entry.code;
  }
  return 0;
}

}  // namespace
}  // namespace halvet::definitions

extern "C" HALVET_EXPORT int GetCMPIDataType(const char* typeName) noexcept {
  return halvet::AtCBoundary(0, [&] { return halvet::definitions::TypeCode(typeName); });
}
