// The helper's function table g_fp: the addresses of the library's calls.
#include <cstring>

#include "ProviderHelper.h"

namespace providerhelper {

namespace {

using AnyFunction = void (*)();

template <typename Function>
AnyFunction Address(Function* function) {
  return reinterpret_cast<AnyFunction>(function);
}

}  // namespace

}  // namespace providerhelper

// Fills the table with the addresses of the calls of ProviderHelper.h, in the
// order they are declared there, and zeroes the rest of its
// PH_FUNCTION_TABLE_SIZE bytes. 0, or 1 for a NULL table.
extern "C" int Get_Function_Pointer(void* table) {
  using providerhelper::Address;
  using providerhelper::AnyFunction;
  if (table == nullptr) return 1;
  const AnyFunction functions[] = {
      Address(get_association_data),
      Address(FreeDBData),
      Address(assoc_get_global_data),
      Address(load_plugins),
      Address(PH_GetInstArray),
      Address(PH_GetArrayCount),
      Address(get_static_instances),
      Address(GetColumnNames),
      Address(free_column_names),
      Address(GetColumnValues),
      Address(Get_Function_Pointer),
      Address(PH_CreateDBHandle),
      Address(PH_CloseDBHandle),
      Address(db_get_indication_filter_cimxml),
      Address(db_get_indication_subscription),
      Address(db_set_indication_subscription),
      Address(db_delete_indication_subscription),
  };
  static_assert(sizeof functions <= PH_FUNCTION_TABLE_SIZE);
  std::memset(table, 0, PH_FUNCTION_TABLE_SIZE);
  std::memcpy(table, functions, sizeof functions);
  return 0;
}
