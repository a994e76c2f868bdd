// The broker's thread services (CMPIBrokerExtFT, on POSIX threads) and
// memory services (CMPIBrokerMemFT, request-scoped like every broker object).
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "internal.h"

namespace testcimom::detail {
namespace {

// Thread services get no broker: they count on the current object manager,
// unnumbered, because most of them cannot report a failure.
void CountExt(const char* function) {
  // With no current object manager nothing is counted, and the thread service itself still runs.
  if (ObjectManager* om = ObjectManager::Current()) om->impl().Count(function, false);
}

// The result comes from plain malloc and is not entered in the request memory, so the caller must
// release it with free.
char* ExtResolveFileName(const char* filename) {
  CountExt("Ext.resolveFileName");
  if (!filename) return nullptr;
  // The 7 extra bytes are "lib" (3), ".so" (3) and the terminator (1). For "abc" that makes 10
  // bytes, which "libabc.so" fills exactly.
  std::size_t n = std::strlen(filename) + 7;
  char* out = static_cast<char*>(std::malloc(n));
  if (out) std::snprintf(out, n, "lib%s.so", filename);
  return out;
}

// A CMPI thread handle is pointer-sized; it carries the pthread_t value.
static_assert(sizeof(pthread_t) <= sizeof(CMPI_THREAD_TYPE));
// ToHandle and FromHandle must stay exact inverses, since the join and cancel services get their
// pthread_t back only through this pair.
CMPI_THREAD_TYPE ToHandle(pthread_t thread) { return reinterpret_cast<CMPI_THREAD_TYPE>(thread); }
pthread_t FromHandle(CMPI_THREAD_TYPE handle) { return reinterpret_cast<pthread_t>(handle); }

CMPI_THREAD_TYPE ExtNewThread(CMPI_THREAD_RETURN(CMPI_THREAD_CDECL* start)(void*), void* parm,
                              int detached) {
  CountExt("Ext.newThread");
  pthread_t thread{};
  // Null is the only sign of failure, as the pthread error number has no way out. `parm` is handed
  // on as it is and must stay valid for as long as `start` uses it.
  if (pthread_create(&thread, nullptr, start, parm) != 0) return nullptr;
  // The thread is already running when it is detached. Its handle is still returned, but must not
  // be joined, and it may name a thread that has already ended.
  if (detached) pthread_detach(thread);
  return ToHandle(thread);
}

int ExtJoinThread(CMPI_THREAD_TYPE thread, CMPI_THREAD_RETURN* retval) {
  CountExt("Ext.joinThread");
  // Blocks until the thread ends. The result is a pthread error number, 0 on success, and errno is
  // not used.
  return pthread_join(FromHandle(thread), retval);
}

int ExtExitThread(CMPI_THREAD_RETURN returnCode) {
  CountExt("Ext.exitThread");
  // pthread_exit does not come back, so no return statement follows in spite of the int result.
  pthread_exit(returnCode);
}

int ExtCancelThread(CMPI_THREAD_TYPE thread) {
  CountExt("Ext.cancelThread");
  // A result of 0 means that the request was accepted, not that the thread has stopped; join it to
  // know that.
  return pthread_cancel(FromHandle(thread));
}

int ExtThreadSleep(CMPIUint32 msec) {
  CountExt("Ext.threadSleep");
  struct timespec wait {};
  // Split because tv_nsec must stay below one second: 2500 ms becomes 2 s and 500000000 ns.
  wait.tv_sec = msec / 1000;
  wait.tv_nsec = static_cast<long>(msec % 1000) * 1000000L;
  // On a signal nanosleep writes the remaining time into `wait`, so the next round sleeps only for
  // the rest. Errors other than EINTR end the loop.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
  return 0;
}

int ExtThreadOnce(int* once, void (*init)(void)) {
  CountExt("Ext.threadOnce");
  static std::mutex onceMutex;
  // One mutex serves all once flags and is held while `init` runs. A second caller therefore waits
  // until the first has finished, and does not return on a half-done setup. `init` itself must not
  // call this service, because the mutex is not recursive.
  std::lock_guard<std::mutex> lock(onceMutex);
  if (once && *once == 0) {
    *once = 1;
    if (init) init();
  }
  return 0;
}

int ExtCreateThreadKey(CMPI_THREAD_KEY_TYPE* key, void (*cleanup)(void*)) {
  CountExt("Ext.createThreadKey");
  // Deleting a key later does not run `cleanup`, so values that threads still hold under it remain
  // the caller's to release.
  return pthread_key_create(key, cleanup);
}

int ExtDestroyThreadKey(CMPI_THREAD_KEY_TYPE key) {
  CountExt("Ext.destroyThreadKey");
  return pthread_key_delete(key);
}

void* ExtGetThreadSpecific(CMPI_THREAD_KEY_TYPE key) {
  CountExt("Ext.getThreadSpecific");
  return pthread_getspecific(key);
}

int ExtSetThreadSpecific(CMPI_THREAD_KEY_TYPE key, void* value) {
  CountExt("Ext.setThreadSpecific");
  return pthread_setspecific(key, value);
}

CMPI_MUTEX_TYPE ExtNewMutex(int) {
  CountExt("Ext.newMutex");
  auto* m = static_cast<pthread_mutex_t*>(std::calloc(1, sizeof(pthread_mutex_t)));
  if (!m) return nullptr;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, so a thread that holds the mutex can lock it again; it then owes one unlock for
  // each lock.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  return m;
}

void ExtDestroyMutex(CMPI_MUTEX_TYPE mutex) {
  CountExt("Ext.destroyMutex");
  if (!mutex) return;
  // No thread may hold the mutex or wait for it at this point, since its memory is freed right
  // after.
  pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex));
  std::free(mutex);
}

void ExtLockMutex(CMPI_MUTEX_TYPE mutex) {
  CountExt("Ext.lockMutex");
  if (mutex) pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex));
}

void ExtUnlockMutex(CMPI_MUTEX_TYPE mutex) {
  CountExt("Ext.unlockMutex");
  if (mutex) pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}

CMPI_COND_TYPE ExtNewCondition(int) {
  CountExt("Ext.newCondition");
  auto* c = static_cast<pthread_cond_t*>(std::calloc(1, sizeof(pthread_cond_t)));
  // Default attributes mean that timed waits on this condition are measured against the realtime
  // clock.
  if (c) pthread_cond_init(c, nullptr);
  return c;
}

void ExtDestroyCondition(CMPI_COND_TYPE cond) {
  CountExt("Ext.destroyCondition");
  if (!cond) return;
  pthread_cond_destroy(static_cast<pthread_cond_t*>(cond));
  std::free(cond);
}

int ExtCondWait(CMPI_COND_TYPE cond, CMPI_MUTEX_TYPE mutex) {
  CountExt("Ext.condWait");
  // The caller must hold the mutex, and only once: a nested lock of a recursive mutex is not fully
  // given up by the wait. Wake-ups can be spurious, so the caller tests its condition in a loop.
  return pthread_cond_wait(static_cast<pthread_cond_t*>(cond),
                           static_cast<pthread_mutex_t*>(mutex));
}

int ExtTimedCondWait(CMPI_COND_TYPE cond, CMPI_MUTEX_TYPE mutex, struct timespec* wait) {
  CountExt("Ext.timedCondWait");
  // `wait` is an absolute time, not a duration: to wait five seconds, pass the current realtime
  // plus 5 s. ETIMEDOUT is returned when that time has passed.
  return pthread_cond_timedwait(static_cast<pthread_cond_t*>(cond),
                                static_cast<pthread_mutex_t*>(mutex), wait);
}

int ExtSignalCondition(CMPI_COND_TYPE cond) {
  CountExt("Ext.signalCondition");
  // A signal is not stored; if no thread is waiting, it has no effect on later waits.
  return pthread_cond_signal(static_cast<pthread_cond_t*>(cond));
}

// ---- memory --------------------------------------------------------------------

CMPIGcStat* MemMark(const CMPIBroker* mb, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIGcStat* {
    ObjectManager::Impl* om = EnterBroker(mb, "Mem.mark", rc);
    // Null is the result in both cases, so no mark exists that MemRelease could be given.
    if (om) SetStatus(rc, om, CMPI_RC_ERR_NOT_SUPPORTED, "memory marks are not supported");
    return nullptr;
  });
}

CMPIStatus MemRelease(const CMPIBroker* mb, const CMPIGcStat*) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    ObjectManager::Impl* om = EnterBroker(mb, "Mem.release", &rc);
    if (!om) return rc;
    return MakeStatus(om, CMPI_RC_ERR_NOT_SUPPORTED, "memory marks are not supported");
  });
}

void* Track(ObjectManager::Impl& om, void* block) {
  // Null passes straight through, which lets the allocators hand over the result of malloc without
  // a test of their own.
  if (!block) return nullptr;
  Arena& arena = CurrentArena(om);
  std::lock_guard<std::mutex> lock(arena.mutex);
  arena.blocks.insert(block);
  return block;
}

// Takes a block out of the request memory that holds it; false when no
// memory of this object manager holds it.
bool Untrack(ObjectManager::Impl& om, void* block) {
  // The current request memory is tried first, then the object manager's own, so a block from the
  // latter can be given back while a request is active. Each lock is dropped before the next is
  // taken. After true, the caller owns the block and must free it or Track it again.
  for (Arena* arena : {&CurrentArena(om), om.ownArena.get()}) {
    std::lock_guard<std::mutex> lock(arena->mutex);
    if (arena->blocks.erase(block)) return true;
  }
  return false;
}

void* MemMalloc(const CMPIBroker* mb, size_t size) {
  ObjectManager::Impl* om = EnterBroker(mb, "Mem.cmpiMalloc", nullptr);
  // A size of 0 is raised to 1, so that null only ever means a refused call or exhausted memory,
  // not an empty block.
  return om ? Track(*om, std::malloc(size ? size : 1)) : nullptr;
}

void* MemCalloc(const CMPIBroker* mb, size_t nElems, size_t sizeElem) {
  ObjectManager::Impl* om = EnterBroker(mb, "Mem.cmpiCalloc", nullptr);
  // Each zero is raised to 1 separately: 0 elements of 8 bytes give 8 bytes, and 4 elements of
  // size 0 give 4.
  return om ? Track(*om, std::calloc(nElems ? nElems : 1, sizeElem ? sizeElem : 1)) : nullptr;
}

void* MemRealloc(const CMPIBroker* mb, void* ptr, size_t size) {
  ObjectManager::Impl* om = EnterBroker(mb, "Mem.cmpiRealloc", nullptr);
  if (!om) return nullptr;
  if (!ptr) return Track(*om, std::malloc(size ? size : 1));
  // Taken off the list before realloc, because realloc may free the old address and another thread
  // could then be given the same one while it was still listed. This also proves that the block is
  // one of ours.
  if (!Untrack(*om, ptr)) {
    Violation(om, "cmpiRealloc of memory that cmpiMalloc did not give (or that was freed)");
    return nullptr;
  }
  // A size of 0 is raised to 1 here too, since realloc with 0 may free the block.
  void* grown = std::realloc(ptr, size ? size : 1);
  if (!grown) {
    // A failed realloc leaves the old block, which stays the request's.
    Track(*om, ptr);
    return nullptr;
  }
  // The block joins the memory that is current now, which need not be the one that held it before.
  return Track(*om, grown);
}

char* MemStrDup(const CMPIBroker* mb, const char* str) {
  ObjectManager::Impl* om = EnterBroker(mb, "Mem.cmpiStrDup", nullptr);
  if (!om || !str) return nullptr;
  // strdup allocates with malloc, so the copy can be tracked, resized and freed like the other
  // blocks.
  return static_cast<char*>(Track(*om, strdup(str)));
}

void MemFree(const CMPIBroker* mb, void* ptr) {
  ObjectManager::Impl* om = FromBroker(mb);
  if (!om || !ptr) return;
  // Uses FromBroker and an unnumbered count instead of EnterBroker, since a void function has no
  // status to report a refusal with. Freeing null returns earlier and is not counted.
  om->Count("Mem.cmpiFree", false);
  // An unknown or already freed pointer is reported and does not reach free.
  if (!Untrack(*om, ptr)) {
    Violation(om, "cmpiFree of memory that cmpiMalloc did not give (or that was freed)");
    return;
  }
  std::free(ptr);
}

// free* of the memory table: a release that cannot report.
void FreeObject(const CMPIBroker* mb, const void* handle, Kind kind, const char* function) {
  ObjectManager::Impl* om = FromBroker(mb);
  Node* n = Peek(handle);
  if (!om || !n) return;
  om->Count(function, false);
  // Only a live object of the expected kind that neither the manager nor a container owns may be
  // released here. Anything else is a violation and leaves the node as it is. The wording for a
  // released object takes precedence over that for a wrong kind.
  if (n->kind != kind || n->released || n->managerOwned || n->owner) {
    // A container-owned object is released with its container, never alone.
    std::string owner = n->owner ? std::string(" owned by a ") + KindName(n->owner->kind) : "";
    Violation(n->om, std::string(n->released ? "second release of a " : "bad release of a ") +
                         KindName(n->kind) + owner + " in " + function);
    return;
  }
  ReleaseNode(n);
}

void MemFreeInstance(const CMPIBroker* mb, CMPIInstance* inst) {
  // This wrapper and those below differ only in the kind they demand and the name they are counted
  // under.
  FreeObject(mb, inst, Kind::Instance, "Mem.freeInstance");
}
void MemFreeObjectPath(const CMPIBroker* mb, CMPIObjectPath* obj) {
  FreeObject(mb, obj, Kind::ObjectPath, "Mem.freeObjectPath");
}
void MemFreeArgs(const CMPIBroker* mb, CMPIArgs* args) {
  FreeObject(mb, args, Kind::Args, "Mem.freeArgs");
}
void MemFreeString(const CMPIBroker* mb, CMPIString* str) {
  FreeObject(mb, str, Kind::String, "Mem.freeString");
}
void MemFreeArray(const CMPIBroker* mb, CMPIArray* array) {
  FreeObject(mb, array, Kind::Array, "Mem.freeArray");
}
void MemFreeDateTime(const CMPIBroker* mb, CMPIDateTime* date) {
  FreeObject(mb, date, Kind::DateTime, "Mem.freeDateTime");
}
void MemFreeSelectExp(const CMPIBroker* mb, CMPISelectExp*) {
  // EncNewSelectExp gives out no object, so the argument is ignored and only the call is counted.
  if (ObjectManager::Impl* om = FromBroker(mb)) om->Count("Mem.freeSelectExp", false);
}

}  // namespace

// Filled by position. The lock, unlock and destroy functions of a mutex have the same signature,
// so the compiler does not notice if two of them are swapped.
const CMPIBrokerExtFT kBrokerExtFT = {
    CMPICurrentVersion, ExtResolveFileName,  ExtNewThread,         ExtJoinThread,
    ExtExitThread,      ExtCancelThread,     ExtThreadSleep,       ExtThreadOnce,
    ExtCreateThreadKey, ExtDestroyThreadKey, ExtGetThreadSpecific, ExtSetThreadSpecific,
    ExtNewMutex,        ExtDestroyMutex,     ExtLockMutex,         ExtUnlockMutex,
    ExtNewCondition,    ExtDestroyCondition, ExtCondWait,          ExtTimedCondWait,
    ExtSignalCondition,
};

// Also filled by position, in the member order of CMPIBrokerMemFT.
const CMPIBrokerMemFT kBrokerMemFT = {
    CMPICurrentVersion, MemMark,       MemRelease,   MemMalloc,       MemCalloc,
    MemRealloc,         MemStrDup,     MemFree,      MemFreeInstance, MemFreeObjectPath,
    MemFreeArgs,        MemFreeString, MemFreeArray, MemFreeDateTime, MemFreeSelectExp,
};

}  // namespace testcimom::detail
