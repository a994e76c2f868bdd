// Decides whether a libipmi stand-in call is told to fail.
#include "fail_switch.h"

#include <cstdlib>

namespace ipmi_standin {
namespace {

// Compares whole names: in "CreateIPMISession, CIM_GetAlertTable" the second round skips the comma
// and the blank and compares the full second word, never a part of it.
bool NamedInList(std::string_view call, std::string_view list) {
  constexpr std::string_view kSeparators = ", \t";
  while (!list.empty()) {
    std::size_t start = list.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) return false;
    list.remove_prefix(start);
    std::size_t end = list.find_first_of(kSeparators);
    if (list.substr(0, end) == call) return true;
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end);
  }
  return false;
}

}  // namespace

// Either source is enough. secure_getenv returns null in a process with raised privileges, and
// then the file's list decides alone.
bool CallFails(std::string_view call, const std::vector<std::string>& fileList) {
  const char* env = secure_getenv("IPMI_FAIL");
  if (env != nullptr && NamedInList(call, env)) return true;
  for (const std::string& name : fileList) {
    if (name == call) return true;
  }
  return false;
}

}  // namespace ipmi_standin
