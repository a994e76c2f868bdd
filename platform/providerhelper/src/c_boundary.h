// The one place where the library's C entry points stop C++ exceptions.
#ifndef PROVIDERHELPER_C_BOUNDARY_H
#define PROVIDERHELPER_C_BOUNDARY_H

namespace providerhelper {

// Runs `body` and returns its result; if anything inside throws (memory
// exhaustion in a standard container, say), returns `failure` instead, so no
// exception ever crosses into the C caller.
template <typename Result, typename Body>
Result AtCBoundary(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace providerhelper

#endif
