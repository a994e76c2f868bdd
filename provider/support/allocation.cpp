// The provider's C allocations, with the seam through which a test program
// makes a chosen one fail.
#include "provider/support/allocation.h"

#include <cstdlib>
#include <cstring>

// Defined only by test programs (and exported from them); in every other
// process the weak reference stays unresolved and reads as NULL. It answers
// non-zero when the allocation being made is to fail. Nothing a production
// object manager can set or configure reaches it: the provider defines no such
// symbol and reads no setting for it.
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
