// Detection of the hosting object manager and loading of its client library.
#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include "cimom/client_library.h"
#include "halvet/cimom.h"
#include "support/c_boundary.h"

extern "C" {
HALVET_EXPORT int g_interface = CIMOM_NONE;
HALVET_EXPORT void* g_handle = nullptr;
}

namespace halvet::cimom {
namespace {

// The one client library handle of the process: whichever library is opened
// first stays here and is handed out by every later detection, whatever daemon
// is found then. It is never closed.
void* cached_library = nullptr;

bool FileExists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
}

// Detections run one at a time: an outside component's table build detects
// again while requests run, and two detections must not both open a library
// into the cache. Constant-initialised.
std::mutex detection_lock;

// Stores `value` at `target` unless it is there already. Requests on other
// threads read the bound kind and handle without a lock; a detection that
// finds what is bound already must leave them untouched, and never show a
// passing "no client" on the way.
template <typename T>
void Settle(T* target, T value) {
  std::atomic_ref<T> slot(*target);
  if (slot.load(std::memory_order_relaxed) != value) slot.store(value, std::memory_order_release);
}

// Binds `kindValue` with the cached handle, opening `library` first when
// nothing is cached yet. A failed open leaves the cache empty so that the next
// detection tries again.
int Bind(int kindValue, const char* library, int mode, int* kind, void** handle) {
  if (cached_library == nullptr) cached_library = dlopen(library, mode);
  if (cached_library == nullptr) {
    Settle(kind, static_cast<int>(CIMOM_NONE));
    return -1;
  }
  Settle(handle, cached_library);
  Settle(kind, kindValue);
  return 0;
}

int DetectClient(int* kind, void** handle) {
  if (kind == nullptr || handle == nullptr) return -1;
  const std::lock_guard<std::mutex> guard(detection_lock);
  // The zor daemon wins whenever its file exists, even when its client cannot
  // be opened: SFCB is chosen only when there is no zor daemon file at all.
  if (FileExists(kZorDaemon)) return Bind(CIMOM_ZOR, kZorClientLibrary, kZorLoadMode, kind, handle);
  if (!FileExists(kSfcbDaemon)) {
    Settle(kind, static_cast<int>(CIMOM_NONE));
    return -1;
  }
  return Bind(CIMOM_SFCB, kSfcbClientLibrary, kSfcbLoadMode, kind, handle);
}

}  // namespace
}  // namespace halvet::cimom

extern "C" HALVET_EXPORT int get_cimom_interface(int* kind, void** handle) noexcept {
  return halvet::AtCBoundary(-1, [&] { return halvet::cimom::DetectClient(kind, handle); });
}
