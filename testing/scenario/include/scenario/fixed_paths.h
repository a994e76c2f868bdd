// The five fixed paths the provider reads and that a scenario decides.
#ifndef HALVET_SCENARIO_FIXED_PATHS_H
#define HALVET_SCENARIO_FIXED_PATHS_H

#include <string_view>

namespace halvet::scenario {

// The association database the provider and its helper library open.
inline constexpr std::string_view kAssociationDatabasePath = "/tmp/Association.db";
// Daemon files whose presence selects the object manager client.
inline constexpr std::string_view kZorDaemonPath = "/usr/local/bin/zord";
inline constexpr std::string_view kSfcbDaemonPath = "/usr/local/sbin/sfcbd";
// Client libraries the provider loads for the chosen object manager.
inline constexpr std::string_view kZorClientLibraryPath = "/usr/local/lib/libzorclient.so";
inline constexpr std::string_view kSfcbClientLibraryPath = "/usr/local/lib/libsfcbclient.so";

// All five, in the order above.
inline constexpr std::string_view kFixedPaths[] = {kAssociationDatabasePath, kZorDaemonPath,
                                                   kSfcbDaemonPath, kZorClientLibraryPath,
                                                   kSfcbClientLibraryPath};

}  // namespace halvet::scenario

#endif
