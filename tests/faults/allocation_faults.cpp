// The test program's side of the provider's allocation seam.
#include "allocation_faults.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> g_calls{0};
std::atomic<std::uint64_t> g_failAt{0};
std::atomic<bool> g_hit{false};
std::atomic<bool> g_reached{false};

}  // namespace

// Exported from the program (see CMakeLists.txt) so that the dlopen'ed
// fault variant's weak reference binds to it.
extern "C" __attribute__((visibility("default"))) int halvet_test_allocation_fails(void) {
  g_reached = true;
  const std::uint64_t number = ++g_calls;
  if (number != g_failAt.load()) return 0;
  g_hit = true;
  return 1;
}

namespace faults_test {

const std::string& FaultVariantLibrary() {
  static const std::string path = HALVET_FAULTS_PROVIDER_LIBRARY;
  return path;
}

void ArmAllocationFault(std::uint64_t failAt) {
  g_calls = 0;
  g_hit = false;
  g_failAt = failAt;
}

std::uint64_t AllocationCalls() { return g_calls.load(); }
bool AllocationFaultHit() { return g_hit.load(); }
bool HookReached() { return g_reached.load(); }

}  // namespace faults_test
