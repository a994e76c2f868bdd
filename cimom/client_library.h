// The object manager client libraries: fixed paths, loader modes, the symbol
// names the binding looks up, their function types, and the one lookup helper.
// Internal to the binding; other subsystems use halvet/cimom.h.
#ifndef HALVET_CIMOM_CLIENT_LIBRARY_H
#define HALVET_CIMOM_CLIENT_LIBRARY_H

#include <cmpidt.h>
#include <cmpift.h>
#include <dlfcn.h>

#include <atomic>

#include "halvet/cimom.h"

namespace halvet::cimom {

// The bound object manager kind (g_interface) and client library (g_handle)
// as a request on any thread reads them. A detection stores the handle
// before the kind, each with a release store and only when it changes, so a
// reader that reads the kind first finds the handle bound with it.
inline int BoundKind() { return std::atomic_ref<int>(g_interface).load(std::memory_order_acquire); }
inline void* BoundLibrary() {
  return std::atomic_ref<void*>(g_handle).load(std::memory_order_acquire);
}

// Presence of a daemon file selects its client; the paths are fixed.
inline constexpr const char kZorDaemon[] = "/usr/local/bin/zord";
inline constexpr const char kZorClientLibrary[] = "/usr/local/lib/libzorclient.so";
inline constexpr int kZorLoadMode = RTLD_LAZY;
inline constexpr const char kSfcbDaemon[] = "/usr/local/sbin/sfcbd";
inline constexpr const char kSfcbClientLibrary[] = "/usr/local/lib/libsfcbclient.so";
inline constexpr int kSfcbLoadMode = RTLD_NOW;

// Symbols of the zor client.
using ZorClassListFunction = CMPIArray* (*)(const CMPIBroker*, const CMPIContext*, const char*,
                                            const char*);
using ObjectPathCompareFunction = int (*)(const CMPIObjectPath*, const CMPIObjectPath*);
// The string handle is the client's CMPIString; the provider only hands it
// on. Each type must be the client function's exact type: a call through any
// other function type is undefined.
using ZorNewStringFunction = CMPIString* (*)(const char*, CMPIStatus*);
using ZorStringToPathFunction = CMPIObjectPath* (*)(const CMPIString*, CMPIStatus*);
inline constexpr const char kZorChildClasses[] = "zor_get_child_classes";
inline constexpr const char kZorRegisteredClasses[] = "zor_get_all_registered_classes_in_hierarchy";
inline constexpr const char kZorCompare[] = "zor_compare_objpath";
inline constexpr const char kZorNewString[] = "zor_newstring";
inline constexpr const char kZorStringToPath[] = "zor_string_to_objpath";

// Symbols of the SFCB client.
using SfcbGetObjectPathFunction = CMPIObjectPath* (*)(const char*, char**);
inline constexpr const char kSfcbCompare[] = "objectpathCompare";
inline constexpr const char kSfcbGetObjectPath[] = "getObjectPath";

// Looks `name` up in the bound client library (g_handle) now; addresses are
// never cached, so a client replaced between calls is always the one asked.
// nullptr when no library is bound or the symbol is missing.
template <typename Function>
Function LookUp(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace halvet::cimom

#endif
