// The host's exit statuses.
#ifndef HALVET_TOOLS_HOST_EXIT_CODES_H
#define HALVET_TOOLS_HOST_EXIT_CODES_H

namespace host {

inline constexpr int kExitOk = 0;
// The provider answered a status other than rc 0.
inline constexpr int kExitCmpiError = 1;
// The command line was wrong; nothing was loaded.
inline constexpr int kExitUsage = 2;
// The host could not set the run up: repository, database, namespace, library.
inline constexpr int kExitSetup = 3;

}  // namespace host

#endif
