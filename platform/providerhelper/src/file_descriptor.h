// A move-only owner of one open file descriptor, closed exactly once.
#ifndef PROVIDERHELPER_FILE_DESCRIPTOR_H
#define PROVIDERHELPER_FILE_DESCRIPTOR_H

#include <unistd.h>

#include <utility>

namespace providerhelper {

// Holds a descriptor (or none: -1) and closes it in its destructor.
class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~FileDescriptor() { Reset(); }

  int get() const noexcept { return fd_; }
  bool Valid() const noexcept { return fd_ >= 0; }

  // Closes the descriptor held (Linux releases it even when close fails) and
  // holds `fd` instead.
  void Reset(int fd = -1) noexcept {
    const int old = std::exchange(fd_, fd < 0 ? -1 : fd);
    if (old >= 0) ::close(old);
  }

 private:
  int fd_ = -1;
};

}  // namespace providerhelper

#endif
