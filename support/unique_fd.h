// A move-only owner of one open file descriptor, closed exactly once.
#ifndef HALVET_SUPPORT_UNIQUE_FD_H
#define HALVET_SUPPORT_UNIQUE_FD_H

#include <utility>

namespace halvet::support {

// Holds a descriptor (or none: -1) and closes it in its destructor. Moving
// hands the descriptor over; the moved-from owner holds none.
class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  // Takes ownership of `fd`; a negative value means none.
  explicit UniqueFd(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueFd() { Reset(); }

  // The descriptor, still owned; -1 when there is none.
  int get() const noexcept { return fd_; }
  bool Valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return Valid(); }

  // Gives the descriptor up without closing it; the caller owns it then.
  int Release() noexcept { return std::exchange(fd_, -1); }

  // Closes the descriptor held (its close error is not reported: the
  // descriptor is gone either way) and holds `fd` instead.
  void Reset(int fd = -1) noexcept;

 private:
  int fd_ = -1;
};

}  // namespace halvet::support

#endif
