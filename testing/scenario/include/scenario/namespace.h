// Runs the calling process in a private mount namespace in which the provider's
// fixed paths are the scenario's own files or absent, and everything else of the
// machine stays as it is.
//
// How: every directory that holds a fixed path ("/tmp", "/usr/local/bin",
// "/usr/local/sbin", "/usr/local/lib"; the nearest existing ancestor when one of
// them does not exist) is covered by a tmpfs in which every original entry is
// bind-mounted back (symlinks re-created) except the fixed names, and the
// scenario's files are bind-mounted at those names. Nothing on the machine is
// created, written or removed; all mounts live and die with the namespace.
#ifndef HALVET_SCENARIO_NAMESPACE_H
#define HALVET_SCENARIO_NAMESPACE_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace halvet::scenario {

// What the fixed paths are inside the namespace. An unset source means that the
// path is absent there, whatever the machine holds.
struct ScenarioFiles {
  // File bound at "/tmp/Association.db" (a regular file).
  std::optional<std::string> associationDatabase;
  // An empty executable file at "/usr/local/bin/zord".
  bool zordPresent = false;
  // An empty executable file at "/usr/local/sbin/sfcbd".
  bool sfcbdPresent = false;
  // Files bound at "/usr/local/lib/libzorclient.so" and
  // "/usr/local/lib/libsfcbclient.so" (regular files).
  std::optional<std::string> zorClientLibrary;
  std::optional<std::string> sfcbClientLibrary;
};

// Results of EnterPrivateNamespace.
inline constexpr int kNamespaceEntered = 0;
// Building the namespace failed; the process may stand in a half-built private
// namespace and should end. The machine is never affected.
inline constexpr int kNamespaceBuildFailed = -1;
// The kernel refuses to create the namespace at all (no privilege for a mount
// namespace and user namespaces disabled); the process is unchanged.
inline constexpr int kNamespaceRefused = -2;

// Puts the calling process into a new private mount namespace built from
// `files` (as root a plain mount namespace; otherwise, or when root lacks the
// privilege, a user namespace that maps the effective uid and gid to themselves,
// with setgroups denied). Mount propagation to and from the machine is cut
// before the first mount. Call it before the process starts any thread (a user
// namespace requires a single-threaded caller). Sources are checked before any
// change: a missing or non-regular source fails with the process unchanged.
// Returns kNamespaceEntered, kNamespaceBuildFailed or kNamespaceRefused; on
// failure `*error` (when given) says what failed.
int EnterPrivateNamespace(const ScenarioFiles& files, std::string* error);

// True once this process has entered a scenario's namespace (through
// EnterPrivateNamespace or as a RunIsolated child).
bool InPrivateNamespace();

// One entry an overlay adds to a covered directory.
struct OverlayEntry {
  // Path below the covered directory: a name, or names joined by "/" whose
  // leading directories do not exist in the original and are created.
  std::string name;
  // File bound there; when unset, an empty file with `mode` is created instead.
  std::optional<std::string> source;
  mode_t mode = 0644;
};

// The building block of the namespace, for use only inside a private mount
// namespace (after EnterPrivateNamespace): covers the existing `directory` with
// a tmpfs of the same mode, binds every original entry back except the names in
// `hidden` and those that `added` replaces, and adds `added`. Entries that
// vanish while the overlay is built are left out. Returns true, or false with
// `*error` set; a failed overlay may leave the directory partly covered.
bool OverlayDirectory(const std::string& directory, const std::vector<std::string>& hidden,
                      const std::vector<OverlayEntry>& added, std::string* error);

}  // namespace halvet::scenario

#endif
