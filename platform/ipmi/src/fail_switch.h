// The stand-in's fault seam: which calls are told to fail, by the state file's
// `fail <call>` lines or by the environment variable IPMI_FAIL.
#ifndef HALVET_IPMI_FAIL_SWITCH_H
#define HALVET_IPMI_FAIL_SWITCH_H

#include <string>
#include <string_view>
#include <vector>

namespace ipmi_standin {

// True when `call` (a function name such as "CIM_GetAlertTable") is named in
// IPMI_FAIL (names separated by commas or blanks) or in `fileList`.
bool CallFails(std::string_view call, const std::vector<std::string>& fileList);

}  // namespace ipmi_standin

#endif
