// The namespace in which the instances of a class live.
#include <array>
#include <string_view>

#include "halvet/definitions.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace halvet::definitions {
namespace {

// Both names are string literals, so the pointer CPL_GetNameSpace hands out needs no freeing and
// stays valid while this library is loaded.
constexpr const char kInterop[] = "root/interop";
constexpr const char kCimv2[] = "root/cimv2";

constexpr std::array<std::string_view, 9> kInteropClasses = {
    "CIM_ListenerDestinationSMTP",   "CIM_ListenerDestinationSNMP",
    "CIM_ListenerDestinationCIMXML", "CIM_IndicationServiceSettingData",
    "CIM_IndicationService",         "CIM_IndicationServiceCapabilities",
    "CIM_IndicationFilter",          "CIM_RegisteredProfile",
    "CIM_ReferencedProfile",
};

bool IsInteropClass(const char* className) {
  // Tested before the loop because a std::string_view must not be made from a null pointer; a null
  // class name therefore gets root/cimv2.
  if (className == nullptr) return false;
  for (std::string_view name : kInteropClasses) {
    // Case is ignored, so "cim_indicationfilter" gives root/interop; a class missing from the
    // list, even a subclass of a listed one, gets root/cimv2.
    if (EqualsNoCase(std::string_view{className}, name)) return true;
  }
  return false;
}

}  // namespace
}  // namespace halvet::definitions

extern "C" HALVET_EXPORT const char* CPL_GetNameSpace(const char* className) noexcept {
  return halvet::AtCBoundary(nullptr, [&] {
    return halvet::definitions::IsInteropClass(className) ? halvet::definitions::kInterop
                                                          : halvet::definitions::kCimv2;
  });
}
