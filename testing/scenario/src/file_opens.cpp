// The inotify watch behind FileOpens.
#include "scenario/file_opens.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvet::scenario {

FileOpens::FileOpens(const std::string& path) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::string("inotify_init1: ") + std::strerror(errno);
    return;
  }
  // Closes are watched too: the kernel merges an event into the previous one
  // when both are alike and unread, so open, open, open would read as one;
  // open, close, open, close reads as two opens.
  if (inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    error_ = "inotify_add_watch " + path + ": " + std::strerror(errno);
    close(fd_);
    fd_ = -1;
  }
}

FileOpens::~FileOpens() {
  if (fd_ >= 0) close(fd_);
}

long FileOpens::Take() {
  if (fd_ < 0) return -1;
  long opens = 0;
  bool lost = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN: every event queued so far has been read.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      if ((event.mask & IN_Q_OVERFLOW) != 0) lost = true;
      if ((event.mask & IN_OPEN) != 0) ++opens;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return lost ? -1 : opens;
}

}  // namespace halvet::scenario
