// The trust rule's verdict on the database file and the plugin libraries,
// reported with what to change.
#include "path_trust_check.h"

#include <filesystem>
#include <set>

#include "check_support.h"
#include "support/trusted_file.h"

namespace host {
namespace {

constexpr const char* kWhatToChange =
    "let only root or this user own and write the file and every folder and link on its path "
    "(a sticky folder such as /tmp may stay writable by all)";

// The error_code overload returns false where the other would throw, for example on a folder that
// cannot be searched. Links are followed, so a link to a regular file counts as one.
bool NamesARegularFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::string PathTrustRefusal(const std::string& path) {
  if (!NamesARegularFile(path)) return {};
  const halvet::support::TrustedFile file = halvet::support::OpenTrusted(path);
  return file.ok() ? std::string() : file.refusal;
}

void CheckDatabasePathTrust(const std::string& path, FindingList& out) {
  if (path.empty()) return;
  const std::string refusal = PathTrustRefusal(path);
  if (refusal.empty()) return;
  // Row 0 and the empty class name stand in because the finding concerns the whole file, not one
  // record.
  out.Add(kError, "database", 0, "",
          "another user could change this file (" + refusal +
              "): the helper library reads it as no database at all; " + kWhatToChange);
}

void CheckPluginPathTrust(const std::vector<PluginRecord>& records, FindingList& out) {
  std::set<std::string> judged;
  for (const PluginRecord& r : records) {
    // Names too long for their field are skipped here; CheckPluginRecords reports them.
    if (r.library.find('/') == std::string::npos || r.library.size() > kNameFieldChars) continue;
    // insert() reports false for a path already judged, so ten records naming one library give at
    // most one finding. Paths are compared as text: two spellings of the same file are judged
    // separately.
    if (!judged.insert(r.library).second) continue;
    const std::string refusal = PathTrustRefusal(r.library);
    if (refusal.empty()) continue;
    out.Add(kError, "plugins", r.rowid, r.className,
            "another user could change this plugin library (" + refusal +
                "): the provider never loads it; " + kWhatToChange);
  }
}

}  // namespace host
