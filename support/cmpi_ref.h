// Ownership of CMPI objects: a move-only guard that releases (CMRelease) what
// the provider made or was handed as its own, exactly once. Objects the broker
// keeps for the request are borrowed and never wrapped in it.
#ifndef HALVET_SUPPORT_CMPI_REF_H
#define HALVET_SUPPORT_CMPI_REF_H

#include <cmpidt.h>
#include <cmpift.h>

#include <utility>

namespace halvet {

template <typename T>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T* object) : object_(object) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~Owned() { Reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // True when there is an object with a handle (the check every broker
  // answer gets before use).
  bool Usable() const { return object_ != nullptr && object_->hdl != nullptr; }

  // Gives up ownership without releasing.
  T* Release() { return std::exchange(object_, nullptr); }

  // Releases the object now (once) and holds `object` instead.
  void Reset(T* object = nullptr) {
    T* old = std::exchange(object_, object);
    if (old != nullptr && old->ft != nullptr) old->ft->release(old);
  }

 private:
  T* object_ = nullptr;
};

// Wraps a broker answer that the caller owns.
template <typename T>
Owned<T> Own(T* object) {
  return Owned<T>(object);
}

}  // namespace halvet

#endif
