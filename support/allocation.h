// The provider's own C allocations (blocks that cross the C boundary or are
// released with free): one place that calls calloc, strdup and realloc. The
// shipped library defines them in allocation.cpp; the fault tests' variant of
// the library in allocation_fault_seam.cpp, where a test program can make any
// one of them fail.
#ifndef HALVET_SUPPORT_ALLOCATION_H
#define HALVET_SUPPORT_ALLOCATION_H

#include <cstddef>

namespace halvet {

// calloc(count, size): a zeroed block the caller releases with free, or
// nullptr when memory runs out (in the fault tests' variant also when the
// test program asked for a failure).
void* AllocateZeroed(std::size_t count, std::size_t size);

// strdup(text): a copy the caller releases with free, or nullptr when memory
// runs out. `text` must not be NULL.
char* DuplicateText(const char* text);

// realloc(block, size): the grown block, or nullptr when memory runs out, in
// which case `block` is left as it was and stays the caller's.
void* Resize(void* block, std::size_t size);

}  // namespace halvet

#endif
