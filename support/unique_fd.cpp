// Closing the descriptor a UniqueFd holds.
#include "support/unique_fd.h"

#include <unistd.h>

namespace halvet::support {

void UniqueFd::Reset(int fd) noexcept {
  const int old = std::exchange(fd_, fd < 0 ? -1 : fd);
  // Linux releases the descriptor even when close fails (EINTR included), so
  // it is never closed twice.
  if (old >= 0) ::close(old);
}

}  // namespace halvet::support
