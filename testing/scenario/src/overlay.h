// Covering one directory with a tmpfs that shows the original entries again,
// minus some names, plus some added files: the core of the private namespace.
#ifndef HALVET_SCENARIO_OVERLAY_H
#define HALVET_SCENARIO_OVERLAY_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace halvet::scenario::detail {

// One entry the overlay adds. `sourceFd` is an open descriptor (O_PATH is
// enough) of a regular file to bind at `name`, borrowed from the caller; -1
// creates an empty file with `mode` instead. `name` may hold "/"-separated
// leading directories that the original lacks; they are created in the tmpfs.
struct AddedEntry {
  std::string name;
  int sourceFd = -1;
  mode_t mode = 0644;
};

// Covers `directory` (which must exist) with a tmpfs of the original's mode,
// binds every original entry back from the covered directory itself (so also
// names below it that are the caller's own build or clone stay reachable),
// re-creates symlinks, leaves out `hidden` and the first components of
// `added`, then adds `added`. Must run inside a private mount namespace.
// Returns true, or false with *error set.
bool CoverDirectory(const std::string& directory, const std::vector<std::string>& hidden,
                    const std::vector<AddedEntry>& added, std::string* error);

}  // namespace halvet::scenario::detail

#endif
