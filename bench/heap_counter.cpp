// The counting heap of heap_counter.h: malloc and its companions replaced in
// the benchmark program by wrappers over glibc's own allocator (its exported
// __libc_* entry points), each block counted at its usable size.
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVET_BENCH_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
// Clang reports sanitizers through __has_feature, where GCC defines the macros tested above.
#define HALVET_BENCH_COUNT_HEAP 0
#endif
#endif
#ifndef HALVET_BENCH_COUNT_HEAP
#define HALVET_BENCH_COUNT_HEAP 1
#endif

namespace halvet::bench {
namespace {

// Constant-initialised, so usable by the first allocation of the process.
std::atomic<std::int64_t> g_bytes{0};
// Raised by Added and never lowered by Removed; ResetHeapPeak alone brings it down.
std::atomic<std::int64_t> g_peak{0};

}  // namespace

bool HeapCounting() { return HALVET_BENCH_COUNT_HEAP != 0; }
std::int64_t HeapBytes() { return g_bytes.load(std::memory_order_relaxed); }
void ResetHeapPeak() { g_peak.store(HeapBytes(), std::memory_order_relaxed); }
std::int64_t HeapPeakBytes() { return g_peak.load(std::memory_order_relaxed); }

}  // namespace halvet::bench

#if HALVET_BENCH_COUNT_HEAP

extern "C" {
// The wrappers below must call these entry points: a call to plain malloc or free would land in
// the wrapper itself and recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

using halvet::bench::g_bytes;
using halvet::bench::g_peak;

void Added(void* block) {
  if (block == nullptr) return;
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  // fetch_add returns the total before the addition, so adding size again gives the total this
  // allocation produced, whatever other threads do meanwhile.
  const std::int64_t now = g_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so a larger value from another thread ends the loop. With now
  // 500 and peak 400, a concurrent 600 makes the exchange fail, and 500 > 600 stops it.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void Removed(std::int64_t size) { g_bytes.fetch_sub(size, std::memory_order_relaxed); }

std::int64_t SizeOf(void* block) {
  return block != nullptr ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0;
}

// A failed allocation passes through as null and uncounted.
void* Counted(void* block) {
  Added(block);
  return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) noexcept {
  return Counted(__libc_calloc(count, size));
}

void free(void* block) noexcept {
  if (block == nullptr) return;
  // The size has to be read while the block is still live.
  Removed(SizeOf(block));
  __libc_free(block);
}

void* realloc(void* block, std::size_t size) noexcept {
  // Read before the call, since a successful realloc may already have freed the old block.
  const std::int64_t before = SizeOf(block);
  void* moved = __libc_realloc(block, size);
  // NULL back: either the block was freed (size 0) or it stays as it was.
  if (moved == nullptr) {
    if (block != nullptr && size == 0) Removed(before);
    return nullptr;
  }
  // Subtracting first keeps both sizes from standing in the total together: growing a lone block
  // from 1000 to 1500 bytes peaks at 1500, not 2500.
  Removed(before);
  return Counted(moved);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
  std::size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  // Counts through realloc above, so nothing is added here.
  return realloc(block, total);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  // A power of two shares no bit with its predecessor: 16 & 15 is 0, but 24 & 23 is 16.
  const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  if (!powerOfTwo || alignment % sizeof(void*) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  // Errors come back as the return value, and *out is written only on success.
  if (block == nullptr) return ENOMEM;
  *out = Counted(block);
  return 0;
}

void* valloc(std::size_t size) noexcept { return Counted(__libc_valloc(size)); }

void* pvalloc(std::size_t size) noexcept { return Counted(__libc_pvalloc(size)); }

}  // extern "C"

#endif
