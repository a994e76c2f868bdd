// The provider's C allocations as the fault tests' variant of the library
// makes them: before each one it asks the test program whether this one is to
// fail. Linked only into that variant, never into the shipped library.
#include "support/allocation.h"

#include <cstdlib>
#include <cstring>

// Defined (and exported) by the test program that loads the variant; in any
// other process the weak reference stays unresolved, reads as NULL, and every
// allocation goes to the C allocator. It answers non-zero when the allocation
// being made is to fail.
extern "C" __attribute__((weak, visibility("default"))) int halvet_test_allocation_fails(void);

namespace halvet {
namespace {

bool FailureWanted() {
  return halvet_test_allocation_fails != nullptr && halvet_test_allocation_fails() != 0;
}

}  // namespace

void* AllocateZeroed(std::size_t count, std::size_t size) {
  if (FailureWanted()) return nullptr;
  return std::calloc(count, size);
}

char* DuplicateText(const char* text) {
  if (FailureWanted()) return nullptr;
  return strdup(text);
}

void* Resize(void* block, std::size_t size) {
  if (FailureWanted()) return nullptr;
  return std::realloc(block, size);
}

}  // namespace halvet
