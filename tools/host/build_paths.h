// Files of this build that the host itself loads (the provider and the client
// stand-ins come from scenario/build_paths.h).
#ifndef HALVET_TOOLS_HOST_BUILD_PATHS_H
#define HALVET_TOOLS_HOST_BUILD_PATHS_H

#include <string>

namespace host {

// The build always names the libipmi stand-in it makes (tools/host/CMakeLists.txt).
static_assert(sizeof(HALVET_HOST_IPMI_STAND_IN) > 1, "the libipmi stand-in path is empty");

// The libipmi stand-in as built, read by `show-stores`; never empty.
inline std::string IpmiStandInLibrary() { return HALVET_HOST_IPMI_STAND_IN; }

}  // namespace host

#endif
