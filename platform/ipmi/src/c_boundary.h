// The one place where the stand-in's C entry points stop C++ exceptions.
#ifndef IPMI_STANDIN_C_BOUNDARY_H
#define IPMI_STANDIN_C_BOUNDARY_H

namespace ipmi_standin {

// Runs `body` and returns its result; if anything inside throws (the state
// file's text or tables running out of memory, say), returns `failure`
// instead, so no exception ever crosses into the C caller.
template <typename Result, typename Body>
Result AtCBoundary(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace ipmi_standin

#endif
