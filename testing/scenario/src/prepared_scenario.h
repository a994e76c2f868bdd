// The two halves of entering the private namespace, for callers that must do
// something in between (dropping privileges after the sources are open).
#ifndef HALVET_SCENARIO_PREPARED_SCENARIO_H
#define HALVET_SCENARIO_PREPARED_SCENARIO_H

#include <string>

#include "scenario/namespace.h"
#include "unique_fd.h"

namespace halvet::scenario::detail {

// One source file of the scenario, opened (O_PATH) and checked as a regular
// file. A descriptor opened before unshare names a mount of the machine's
// namespace, which cannot be bound from inside the new one; the file is opened
// again by `path` after unshare and must be the same file.
struct PreparedSource {
  std::string path;
  UniqueFd fd;
};

// The scenario's sources and daemon choices, checked.
struct PreparedScenario {
  PreparedSource associationDatabase;
  PreparedSource zorClientLibrary;
  PreparedSource sfcbClientLibrary;
  bool zordPresent = false;
  bool sfcbdPresent = false;
};

// Opens every source of `files`. False with *error when one is missing or not
// a regular file; nothing about the process changes.
bool PrepareScenario(const ScenarioFiles& files, PreparedScenario* prepared, std::string* error);

// Enters the private namespace and builds the fixed paths from `prepared`.
// The sources must be reachable by name for the process's user at this point.
// Returns the codes of EnterPrivateNamespace.
int EnterPreparedScenario(const PreparedScenario& prepared, std::string* error);

}  // namespace halvet::scenario::detail

#endif
