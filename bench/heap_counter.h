// A counting heap for the benchmark program: the bytes the process holds in
// malloc'd blocks now, and the most it held since the peak was last reset.
// The program replaces malloc, calloc, realloc, free and the aligned
// allocators with thin wrappers over the C library's own allocator that add
// and subtract each block's usable size; every library in the process (the
// provider, the object manager, the helper, SQLite, operator new) allocates
// through them. Under a sanitizer, which owns the heap itself, nothing is
// replaced and HeapCounting() is false.
#ifndef HALVET_BENCH_HEAP_COUNTER_H
#define HALVET_BENCH_HEAP_COUNTER_H

#include <cstdint>

namespace halvet::bench {

// Whether the heap is counted in this build.
bool HeapCounting();
// Bytes in live blocks now (usable sizes, so a little above what was asked
// for); 0 when not counting.
std::int64_t HeapBytes();
// Starts the peak at the bytes held now.
void ResetHeapPeak();
// The most bytes held at once since the last ResetHeapPeak.
std::int64_t HeapPeakBytes();

}  // namespace halvet::bench

#endif
