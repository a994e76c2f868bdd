// What the scenario tests compare to show that the machine stays untouched and
// visible: directory listings by identity, file contents, mount points.
#ifndef HALVET_TESTS_SCENARIO_MACHINE_STATE_H
#define HALVET_TESTS_SCENARIO_MACHINE_STATE_H

#include <map>
#include <optional>
#include <string>

namespace scenario_test {

// Every entry of `directory` (names sorted) with its identity: "dir <dev>:<ino>",
// "file <dev>:<ino> <size> <mtime ns>", "link -> <target>"; empty when the
// directory does not exist.
std::map<std::string, std::string> Listing(const std::string& directory);

// Identity of one path as in Listing, "absent" when it does not exist.
std::string Identity(const std::string& path);

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// The machine's state that the namespace must never change: the five fixed
// paths, the listings of /usr/local and its bin, sbin and lib, and the mount
// points at or below /tmp and /usr/local of the calling process's namespace.
// One text, so a test can compare before and after with one EXPECT_EQ.
std::string MachineSnapshot();

// The mount points at or below `prefix` in the calling process's namespace,
// one per line, sorted.
std::string MountPointsBelow(const std::string& prefix);

// The identity of this process's mount namespace ("mnt:[...]").
std::string MountNamespaceId();

}  // namespace scenario_test

#endif
