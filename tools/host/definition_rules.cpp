// The provider's reading rules for definition rows, mirrored for the check
// (the host suite compares them with the built provider's own functions).
#include "definition_rules.h"

#include <array>

namespace host {
namespace {

constexpr std::array<std::string_view, 9> kTypeNames{
    "REF", "boolean", "uint16", "uint32", "uint64", "string", "dateTime", "uint16A", "stringA"};

constexpr std::array<std::string_view, 9> kInteropClasses{
    "CIM_ListenerDestinationSMTP",   "CIM_ListenerDestinationSNMP",
    "CIM_ListenerDestinationCIMXML", "CIM_IndicationServiceSettingData",
    "CIM_IndicationService",         "CIM_IndicationServiceCapabilities",
    "CIM_IndicationFilter",          "CIM_RegisteredProfile",
    "CIM_ReferencedProfile"};

}  // namespace

bool IsKnownTypeName(std::string_view name) {
  for (std::string_view known : kTypeNames) {
    if (EqualsNoCase(name, known)) return true;
  }
  return false;
}

bool IsReferenceTypeName(std::string_view name) { return EqualsNoCase(name, "REF"); }

std::string KnownTypeNames() {
  std::string text;
  for (std::string_view known : kTypeNames) {
    if (!text.empty()) text += ", ";
    text += known;
  }
  return text;
}

std::string_view NamespaceOfClass(std::string_view className) {
  for (std::string_view interop : kInteropClasses) {
    if (EqualsNoCase(className, interop)) return "root/interop";
  }
  return "root/cimv2";
}

std::vector<std::string> SplitClassList(std::string_view entry) {
  // The provider copies the entry into a buffer of 2048 characters first, and
  // a NUL ends it there as it ends any C text.
  entry = entry.substr(0, kClassListChars);
  if (std::size_t nul = entry.find('\0'); nul != std::string_view::npos)
    entry = entry.substr(0, nul);
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < entry.size()) {
    std::size_t end = entry.find(';', at);
    if (end == std::string_view::npos) end = entry.size();
    if (end > at) {
      std::string_view name = entry.substr(at, end - at);
      std::size_t first = name.find_first_not_of(" \t");
      names.emplace_back(first == std::string_view::npos ? std::string_view{} : name.substr(first));
    }
    at = end + 1;
  }
  return names;
}

}  // namespace host
