// The association database's state, taken on the descriptor the trust rule
// checked, and whether a later change could leave that state unchanged.
#include "definitions/database_state.h"

#include <sys/stat.h>

#include "support/trusted_file.h"

namespace halvet::definitions {
namespace {

// The coarsest time stamps a file system keeps, in seconds.
constexpr time_t kCoarsestStamps = 2;

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

std::optional<DatabaseState> TrustedDatabaseState(const char* path) noexcept {
  if (path == nullptr) return std::nullopt;
  // The status the checks were made on, taken on the descriptor they opened.
  const support::TrustedFile file = support::ExamineTrusted(path);
  if (!file.ok()) return std::nullopt;
  const struct stat& status = file.status;
  DatabaseState state;
  state.device = status.st_dev;
  state.inode = status.st_ino;
  state.size = status.st_size;
  state.modified = status.st_mtim;
  state.changed = status.st_ctim;
  return state;
}

std::optional<timespec> FileClockNow() noexcept {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return std::nullopt;
  return now;
}

bool SettledBefore(const DatabaseState& state, const timespec& clock) noexcept {
  timespec changed = state.changed;
  if (changed.tv_nsec == 0) changed.tv_sec += kCoarsestStamps;
  return Before(changed, clock);
}

}  // namespace halvet::definitions
