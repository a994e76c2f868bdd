// Process-wide state of the provider frame, written only by the factories and
// clean-up functions and read by requests on any thread through the accessors
// below.
#ifndef HALVET_PROVIDER_GLOBALS_H
#define HALVET_PROVIDER_GLOBALS_H

#include <cmpidt.h>

#include <atomic>

#include "ProviderHelper.h"

extern "C" {
// The broker of the last factory call; a plain C variable for the code built
// with the provider, hidden from the dynamic symbol table. The provider reads
// it only through CurrentBroker() and writes it only through PublishBroker().
extern const CMPIBroker* _broker;
// The helper library's function table, filled at every factory call through
// PublishFunctionTable(); never read by the provider.
extern unsigned char g_fp[PH_FUNCTION_TABLE_SIZE];
}

namespace halvet::frame {

// The broker the last factory call published (nullptr before the first), for
// a request on any thread: an acquire load, so everything the factory did
// before publishing is visible with it.
inline const CMPIBroker* CurrentBroker() {
  return std::atomic_ref<const CMPIBroker*>(_broker).load(std::memory_order_acquire);
}

// Makes `broker` the broker of every later request (a release store). Called
// by the factories only.
inline void PublishBroker(const CMPIBroker* broker) {
  std::atomic_ref<const CMPIBroker*>(_broker).store(broker, std::memory_order_release);
}

// Fills g_fp from the helper library. The table is made aside and only the
// bytes that differ are stored, one atomic store each, one fill at a time:
// a factory call that finds the table as it would leave it (every call after
// the first) writes nothing, so a reader of g_fp never meets a write. 0, or
// the helper's non-zero answer with g_fp left as it was.
int PublishFunctionTable();

}  // namespace halvet::frame

#endif
