// The helper library's settings and the test seam for the database path.
#include "settings.h"

#include <atomic>
#include <cstdlib>

#include "testing_seams.h"

namespace providerhelper {

namespace {

constexpr const char* kAssociationDatabase = "/tmp/Association.db";
constexpr const char* kDefaultSubscriptionStore = "/var/lib/providerhelper/subscriptions.db";

// Set only by unit tests; constant-initialized, so loading the library runs
// no code.
std::atomic<const char*> g_databasePathOverride{nullptr};

// The value of an environment variable, ignored in a process whose privileges
// were raised (secure_getenv), NULL when unset.
const char* Setting(const char* name) { return secure_getenv(name); }

}  // namespace

void SetAssociationDatabasePathForTesting(const char* path) { g_databasePathOverride.store(path); }

const char* AssociationDatabasePath() {
  const char* path = g_databasePathOverride.load();
  return path != nullptr ? path : kAssociationDatabase;
}

std::string SubscriptionStorePath() {
  const char* path = Setting("PH_SUBSCRIPTION_STORE");
  if (path == nullptr || path[0] == '\0') return kDefaultSubscriptionStore;
  return path;
}

bool SubscriptionCallFails(std::string_view call) {
  const char* value = Setting("PH_SUBSCRIPTION_FAIL");
  if (value == nullptr) return false;
  std::string_view names{value};
  while (!names.empty()) {
    std::size_t comma = names.find(',');
    if (names.substr(0, comma) == call) return true;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace providerhelper
