// The plugin table g_Plugins: one entry per plugin record of the definition
// database, with its library opened and its condition function resolved.
#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include "halvet/cimom.h"
#include "halvet/plugins.h"
#include "platform/providerhelper/include/ProviderHelper.h"
#include "provider/plugin_selection.h"
#include "provider/plugin_trust.h"
#include "provider/support/allocation.h"
#include "provider/support/text.h"

extern "C" {
HALVET_EXPORT PluginEntry* g_Plugins = nullptr;
}

namespace halvet::plugins {
namespace {

constexpr const char kDatabasePath[] = "/tmp/Association.db";

// Number of entries of g_Plugins.
int plugin_count = 0;

// Fills one entry from its record. Whatever fails (no library, a library that
// may not or cannot be opened, no symbol, a symbol that cannot be resolved)
// leaves the entry in the table without condition; nothing is reported.
void FillEntry(PluginEntry& entry, const PluginEntry& record) {
  CopyFixed(entry.kind, record.kind);
  CopyFixed(entry.className, record.className);
  CopyFixed(entry.library, record.library);
  if (entry.library[0] == '\0') return;
  if (!MayLoadLibrary(entry.library)) return;
  entry.handle = dlopen(entry.library, RTLD_LAZY);
  if (entry.handle == nullptr) return;
  CopyFixed(entry.symbol, record.symbol);
  if (entry.symbol[0] == '\0') return;
  dlerror();
  void* address = dlsym(entry.handle, entry.symbol);
  // A symbol may legitimately have the address 0; only dlerror tells a
  // failed lookup.
  entry.condition = dlerror() == nullptr ? reinterpret_cast<PluginConditionFunction>(address)
                                         : nullptr;
}

int Load(PluginEntry** table) {
  if (table == nullptr) return -1;
  if (*table != nullptr) return 0;

  void* raw = nullptr;
  int count = 0;
  const int rc = load_plugins(&raw, &count, kDatabasePath);
  // The record array is ours whatever the helper answered.
  const std::unique_ptr<PluginEntry, decltype(&std::free)> records(static_cast<PluginEntry*>(raw),
                                                                   &std::free);
  if (count < 0 || records == nullptr) count = 0;
  // A failing helper that still delivered records is taken at its records.
  if (rc != 0 && count == 0) return -1;

  // At least one entry is allocated so that an empty table still exists.
  auto* entries = static_cast<PluginEntry*>(
      AllocateZeroed(static_cast<std::size_t>(count > 0 ? count : 1), sizeof(PluginEntry)));
  if (entries == nullptr) return -1;
  for (int i = 0; i < count; ++i) FillEntry(entries[i], records.get()[i]);
  plugin_count = count;
  *table = entries;

  get_cimom_interface(&g_interface, &g_handle);
  return 0;
}

int Unload(PluginEntry** table) {
  if (table == nullptr || *table == nullptr) return 0;
  PluginEntry* entries = *table;
  for (int i = 0; i < plugin_count; ++i) {
    if (entries[i].handle == nullptr) continue;
    dlclose(entries[i].handle);
    entries[i].handle = nullptr;
  }
  std::free(entries);
  *table = nullptr;
  plugin_count = 0;
  return 0;
}

}  // namespace
}  // namespace halvet::plugins

namespace halvet {

int PluginCount() { return plugins::plugin_count; }

}  // namespace halvet

extern "C" HALVET_EXPORT int LoadPlugins(PluginEntry** table) {
  return halvet::plugins::Load(table);
}

extern "C" HALVET_EXPORT int UnloadPlugins(PluginEntry** table) {
  return halvet::plugins::Unload(table);
}
