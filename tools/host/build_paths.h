// Files of this build that the host itself loads (the provider and the client
// stand-ins come from scenario/build_paths.h).
#ifndef HALVET_TOOLS_HOST_BUILD_PATHS_H
#define HALVET_TOOLS_HOST_BUILD_PATHS_H

#include <string>

namespace host {

// The libipmi stand-in as built, read by `show-stores`; "" when this build has none.
inline std::string IpmiStandInLibrary() { return HALVET_HOST_IPMI_STAND_IN; }

}  // namespace host

#endif
