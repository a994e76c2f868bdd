// What the provider knows of the association database file without reading
// it: which file it is, its size and its times, taken on a descriptor that
// passed the trust rule.
#ifndef HALVET_DEFINITIONS_DATABASE_STATE_H
#define HALVET_DEFINITIONS_DATABASE_STATE_H

#include <sys/types.h>
#include <time.h>

#include <optional>

namespace halvet::definitions {

// The file a path names and the marks any change of it leaves: the device and
// inode (another file renamed over the path), the size, the modification time
// (a write, or a time set by hand) and the change time (any write or change
// of the file's status, which no one can set back).
struct DatabaseState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  friend bool operator==(const DatabaseState& a, const DatabaseState& b) noexcept {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
           a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
  }
};

// The state of the file at `path` when it passes the trust rule
// (support/trusted_file.h), taken with fstat on the descriptor the rule
// opened and checked, which is closed again; std::nullopt when the file is
// refused or cannot be examined. Reentrant; never throws.
std::optional<DatabaseState> TrustedDatabaseState(const char* path) noexcept;

// The clock file times are taken from (CLOCK_REALTIME_COARSE); std::nullopt
// when it cannot be read.
std::optional<timespec> FileClockNow() noexcept;

// True when no change made at `clock` or later can leave the file with the
// marks of `state`: its change time lies before `clock`, so any later change
// gives it another one. The kernel stamps a change with the coarse clock; on
// a file system that keeps whole seconds only (the change time has no
// nanoseconds) a later change may be cut down to the same second, and the
// change time must lie two seconds before `clock` (the coarsest file times
// there are).
bool SettledBefore(const DatabaseState& state, const timespec& clock) noexcept;

}  // namespace halvet::definitions

#endif
