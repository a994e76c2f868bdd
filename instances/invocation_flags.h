// The invocation flags of a request's context, read once and set with the
// deep-inheritance flag around each end enumeration.
#ifndef HALVET_INSTANCES_INVOCATION_FLAGS_H
#define HALVET_INSTANCES_INVOCATION_FLAGS_H

#include <cmpidt.h>

#include <optional>

namespace halvet::instances {

// The flags to put back after widening them; nullopt when they are unknown.
using SavedFlags = std::optional<CMPIUint32>;

// The 32-bit value of the context entry "CMPIInvocationFlags"; 0 when the
// entry is missing or not a 32-bit integer. nullopt when the broker fails to
// answer: the flags the request brought are then unknown, and writing any
// value would replace them.
SavedFlags ReadInvocationFlags(const CMPIContext* context);

// While it lives, the context entry "CMPIInvocationFlags" holds the saved
// flags with the deep-inheritance flag added; when it ends (on every path) the
// entry holds the saved flags again, so plugins and delivery see the flags as
// the request brought them. With unknown saved flags the context is not
// touched. A failed context update is not reported: the enumeration then
// simply runs with the flags the context has.
class DeepInheritanceScope {
 public:
  DeepInheritanceScope(const CMPIContext* context, SavedFlags savedFlags);
  DeepInheritanceScope(const DeepInheritanceScope&) = delete;
  DeepInheritanceScope& operator=(const DeepInheritanceScope&) = delete;
  ~DeepInheritanceScope();

 private:
  const CMPIContext* context_;
  SavedFlags savedFlags_;
};

}  // namespace halvet::instances

#endif
