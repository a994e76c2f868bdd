// Opening a file that no one but root and the effective user could have
// placed or changed, checked on the descriptors that are then used.
#ifndef HALVET_SUPPORT_TRUSTED_FILE_H
#define HALVET_SUPPORT_TRUSTED_FILE_H

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "support/unique_fd.h"

namespace halvet::support {

// What OpenTrusted found: an open file or the reason it was refused.
struct TrustedFile {
  // The regular file, open O_RDONLY | O_CLOEXEC (blocking); none when refused.
  UniqueFd fd;
  // When opened: the file's absolute path with every symbolic link, "." and
  // ".." resolved. Empty when refused.
  std::string path;
  // When opened: the file's status, taken with fstat on `fd`, on which the
  // checks were made. Zero when refused.
  struct stat status {};
  // When refused: a short reason naming the offending path component, e.g.
  // "/tmp/x is writable by others", "/tmp/p.so is owned by uid 65534". Empty
  // when opened.
  std::string refusal;

  bool ok() const noexcept { return fd.Valid(); }
};

// Opens `path` for reading when the file and every folder that leads to it
// are trusted; refuses it otherwise. Trusted owners are root and the
// effective user. A relative path is taken from the current folder (getcwd).
//
// The path is walked one component at a time from "/", each component opened
// relative to the descriptor of its folder without following links, and each
// check made with fstat on the descriptor just opened, so nothing is looked up
// by name twice:
// - every folder an entry is taken from is owned by a trusted owner, and no
//   one else may write it, unless it is sticky and the entry taken from it is
//   owned by a trusted owner (as in /tmp);
// - a symbolic link is followed only as such an entry; its target is walked
//   by the same rule (an absolute target from "/"); at most 40 links;
// - "." stays, ".." goes back to the folder the walk came from (never above
//   "/"), checked to be that same folder;
// - the last component is opened with O_NOFOLLOW and must be a regular file
//   owned by a trusted owner that neither its group nor others may write.
// A FIFO, device or socket is refused without being opened.
//
// Never throws; out of memory is a refusal. Reentrant: touches no state of
// the process (the current folder is only read).
[[nodiscard]] TrustedFile OpenTrusted(std::string_view path) noexcept;

// The same walk and checks as OpenTrusted, for a caller that only examines
// the file through `status`: the checks of the last component are made on
// the O_PATH descriptor the walk opened it with (O_NOFOLLOW), which is
// handed back as `fd`, and the file is never opened for reading. Saves the
// open for reading, its fstat, the two fcntl calls and its close. `fd` can
// be fstat'ed, not read.
[[nodiscard]] TrustedFile ExamineTrusted(std::string_view path) noexcept;

}  // namespace halvet::support

#endif
