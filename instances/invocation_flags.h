// The invocation flags of a request's context, read once and set with the
// deep-inheritance flag around each end enumeration.
#ifndef HALVET_INSTANCES_INVOCATION_FLAGS_H
#define HALVET_INSTANCES_INVOCATION_FLAGS_H

#include <cmpidt.h>

namespace halvet::instances {

// The 32-bit value of the context entry "CMPIInvocationFlags"; 0 when the
// entry is missing or not a 32-bit integer.
CMPIUint32 ReadInvocationFlags(const CMPIContext* context);

// While it lives, the context entry "CMPIInvocationFlags" holds the saved
// flags with the deep-inheritance flag added; when it ends (on every path) the
// entry holds the saved flags again, so plugins and delivery see the flags as
// the request brought them. A failed context update is not reported: the
// enumeration then simply runs with the flags the context has.
class DeepInheritanceScope {
 public:
  DeepInheritanceScope(const CMPIContext* context, CMPIUint32 savedFlags);
  DeepInheritanceScope(const DeepInheritanceScope&) = delete;
  DeepInheritanceScope& operator=(const DeepInheritanceScope&) = delete;
  ~DeepInheritanceScope();

 private:
  const CMPIContext* context_;
  CMPIUint32 savedFlags_;
};

}  // namespace halvet::instances

#endif
