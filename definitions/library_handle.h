// Ownership of a dlopen handle: a move-only guard that closes it (dlclose)
// exactly once.
#ifndef HALVET_DEFINITIONS_LIBRARY_HANDLE_H
#define HALVET_DEFINITIONS_LIBRARY_HANDLE_H

#include <dlfcn.h>

#include <utility>

namespace halvet::plugins {

class LibraryHandle {
 public:
  LibraryHandle() noexcept = default;
  // Takes over `handle` (NULL: none).
  explicit LibraryHandle(void* handle) noexcept : handle_(handle) {}
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  LibraryHandle(LibraryHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  LibraryHandle& operator=(LibraryHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~LibraryHandle() { Reset(); }

  void* get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

  // Gives the handle up without closing it; the caller closes it then.
  void* Release() noexcept { return std::exchange(handle_, nullptr); }

  // Closes the handle held and holds `handle` instead.
  void Reset(void* handle = nullptr) noexcept {
    void* old = std::exchange(handle_, handle);
    if (old != nullptr) dlclose(old);
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace halvet::plugins

#endif
