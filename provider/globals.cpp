// Process-wide state of the provider frame: the broker of the last factory
// call and the helper library's function table, and how the factories fill
// the table.
#include "provider/globals.h"

#include <mutex>

extern "C" {
const CMPIBroker* _broker = nullptr;
unsigned char g_fp[PH_FUNCTION_TABLE_SIZE] = {};
}

namespace halvet::frame {
namespace {

// Two factories may fill the table at once (each interface is created on its
// first use). Constant-initialised.
std::mutex function_table_lock;

}  // namespace

int PublishFunctionTable() {
  unsigned char table[PH_FUNCTION_TABLE_SIZE] = {};
  const int rc = Get_Function_Pointer(table);
  if (rc != 0) return rc;
  const std::lock_guard<std::mutex> guard(function_table_lock);
  for (int i = 0; i < PH_FUNCTION_TABLE_SIZE; ++i) {
    std::atomic_ref<unsigned char> slot(g_fp[i]);
    if (slot.load(std::memory_order_relaxed) != table[i]) {
      slot.store(table[i], std::memory_order_release);
    }
  }
  return 0;
}

}  // namespace halvet::frame
