// `assoc-host check`: the association database and the plugin libraries
// whose path another user could change, which the provider will not read.
#ifndef HALVET_TOOLS_HOST_PATH_TRUST_CHECK_H
#define HALVET_TOOLS_HOST_PATH_TRUST_CHECK_H

#include <string>
#include <vector>

#include "check_findings.h"
#include "definition_reader.h"

namespace host {

// Why the trust rule (support/trusted_file.h, the rule the helper library
// and the provider apply) refuses the file at `path`: its reason, naming the
// part of the path at fault. Empty when the rule opens the file, and when
// `path` names no regular file at all (a missing library or database is
// reported by the checks that need it).
std::string PathTrustRefusal(const std::string& path);

// An error finding when the trust rule refuses the database file at `path`
// (empty: nothing checked): the helper library reads it as no database.
void CheckDatabasePathTrust(const std::string& path, FindingList& out);

// An error finding for each plugin library named by a path (holding a "/",
// short enough for its field) that the trust rule refuses, on the first
// record that names it: the provider never loads it. Bare names go to the
// loader's search path and are not judged.
void CheckPluginPathTrust(const std::vector<PluginRecord>& records, FindingList& out);

}  // namespace host

#endif
