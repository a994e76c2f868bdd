// The provider's C allocations as the shipped library makes them: straight to
// the C allocator, with nothing a test or another library could make fail.
#include "support/allocation.h"

#include <cstdlib>
#include <cstring>

namespace halvet {

void* AllocateZeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }

char* DuplicateText(const char* text) { return strdup(text); }

void* Resize(void* block, std::size_t size) { return std::realloc(block, size); }

}  // namespace halvet
