// The plugin table g_Plugins: one entry per plugin record of the definition
// database, with its library opened and its condition function resolved.
#include "definitions/plugin_table.h"

#include <cmpift.h>
#include <cmpimacs.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "halvet/cimom.h"
#include "ProviderHelper.h"
#include "definitions/database_path.h"
#include "definitions/plugin_condition.h"
#include "definitions/plugin_selection.h"
#include "definitions/plugin_trust.h"
#include "support/allocation.h"
#include "support/text.h"

extern "C" {
HALVET_EXPORT PluginEntry* g_Plugins = nullptr;
}

namespace halvet::plugins {
namespace {

constexpr const char kLogIdentity[] = "Halvet_AssociationProvider";

// Why there is no table, for the requests that find none.
enum class Absence { kNeverLoaded, kLoadFailed, kUnloaded };

// Loads and unloads run one at a time, so the table is loaded once and a
// second loader finds it made. Constant-initialised, as is the rest.
std::mutex table_lock;
std::atomic<Absence> absence{Absence::kNeverLoaded};

// Number of entries of g_Plugins: set before the table is published and reset
// after it is withdrawn, read by requests on any thread.
std::atomic<int> plugin_count{0};
// The descriptor each entry's library was loaded from (-1: none), in entry
// order; kept beside the table because the entry's layout is fixed.
int* plugin_descriptors = nullptr;
// Why each entry has no condition ("" when it has one), in entry order; for
// the trace of the requests that choose an entry.
std::vector<std::string> plugin_failures;

using FreeDeleter = decltype(&std::free);

// g_Plugins as last published, read on any thread: a load fills every entry
// and the count before it publishes the pointer.
PluginEntry* Published() {
  return std::atomic_ref<PluginEntry*>(g_Plugins).load(std::memory_order_acquire);
}

// Makes `entries` (or nullptr) the table at `*table` for every reader at once.
void Publish(PluginEntry** table, PluginEntry* entries) {
  std::atomic_ref<PluginEntry*>(*table).store(entries, std::memory_order_release);
}

void Report(const CMPIBroker* broker, const PluginEntry& entry, const std::string& reason) {
  if (broker == nullptr || broker->eft == nullptr || broker->eft->logMessage == nullptr) return;
  const std::string text = "plugin \"" + std::string(entry.library) + "\" for " + entry.className +
                           " not loaded: " + reason;
  CMLogMessage(broker, CMPI_SEV_WARNING, kLogIdentity, text.c_str(), nullptr);
}

// Fills one entry from its record and returns why it has no condition, or ""
// when it has one. Whatever fails (no library, a library that may not or
// cannot be opened, no symbol, a symbol that cannot be resolved or is no
// function) leaves the entry in the table without condition. An opened
// library's handle and descriptor are stored together, so the entry can be
// unloaded whatever happens after.
std::string FillEntry(PluginEntry& entry, int& descriptor, const PluginEntry& record) {
  CopyFixed(entry.kind, record.kind);
  CopyFixed(entry.className, record.className);
  CopyFixed(entry.library, record.library);
  if (entry.library[0] == '\0') return "the record names no library";
  PluginLibrary library = OpenPluginLibrary(entry.library);
  if (!library.handle) return std::move(library.failure);
  descriptor = library.fd.Release();
  entry.handle = library.handle.Release();
  CopyFixed(entry.symbol, record.symbol);
  if (entry.symbol[0] == '\0') return "the record names no condition";
  std::string failure;
  entry.condition = FindCondition(entry.handle, entry.symbol, &failure);
  return failure;
}

// Fills one entry and reports it when it has no condition; the reason is
// kept in `failure` too.
void FillAndReport(PluginEntry& entry, int& descriptor, const PluginEntry& record,
                   const CMPIBroker* broker, std::string& failure) {
  try {
    failure = FillEntry(entry, descriptor, record);
    if (entry.condition == nullptr) Report(broker, entry, failure);
  } catch (const std::bad_alloc&) {
    // Out of memory for a text: the entry stays as far as it got, unreported.
  }
}

int Load(PluginEntry** table, const CMPIBroker* broker) {
  if (table == nullptr) return -1;
  if (*table != nullptr) return 0;
  absence = Absence::kLoadFailed;

  void* raw = nullptr;
  int count = 0;
  const int rc = load_plugins(&raw, &count, definitions::kAssociationDatabasePath);
  // The record array is ours whatever the helper answered.
  const std::unique_ptr<PluginEntry, FreeDeleter> records(static_cast<PluginEntry*>(raw),
                                                          &std::free);
  if (count < 0 || records == nullptr) count = 0;
  // A failing helper that still delivered records is taken at its records.
  if (rc != 0 && count == 0) return -1;

  // At least one entry is allocated so that an empty table still exists.
  const std::size_t slots = static_cast<std::size_t>(count > 0 ? count : 1);
  std::unique_ptr<PluginEntry, FreeDeleter> entries(
      static_cast<PluginEntry*>(AllocateZeroed(slots, sizeof(PluginEntry))), &std::free);
  std::unique_ptr<int, FreeDeleter> descriptors(
      static_cast<int*>(AllocateZeroed(slots, sizeof(int))), &std::free);
  if (entries == nullptr || descriptors == nullptr) return -1;
  for (std::size_t i = 0; i < slots; ++i) descriptors.get()[i] = -1;
  std::vector<std::string> failures(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    FillAndReport(entries.get()[i], descriptors.get()[i], records.get()[i], broker,
                  failures[static_cast<std::size_t>(i)]);
  }
  plugin_failures = std::move(failures);
  // Published last: a reader that sees the table sees it whole, count included.
  plugin_count.store(count, std::memory_order_release);
  plugin_descriptors = descriptors.release();
  Publish(table, entries.release());

  get_cimom_interface(&g_interface, &g_handle);
  return 0;
}

int Unload(PluginEntry** table) {
  if (table == nullptr) return 0;
  // Requests do not load a table again after a clean-up, loaded or not.
  absence = Absence::kUnloaded;
  if (*table == nullptr) return 0;
  PluginEntry* entries = *table;
  // Withdrawn before anything is closed: a reader that comes now finds none.
  Publish(table, nullptr);
  const int count = plugin_count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    if (entries[i].handle != nullptr) dlclose(entries[i].handle);
    entries[i].handle = nullptr;
    // The library's name refers to its descriptor: closed after the library.
    if (plugin_descriptors != nullptr && plugin_descriptors[i] >= 0) ::close(plugin_descriptors[i]);
  }
  std::free(entries);
  std::free(plugin_descriptors);
  plugin_descriptors = nullptr;
  plugin_failures.clear();
  plugin_count.store(0, std::memory_order_release);
  return 0;
}

}  // namespace

int LoadTable(PluginEntry** table, const CMPIBroker* broker) {
  const std::lock_guard<std::mutex> guard(table_lock);
  return Load(table, broker);
}

int UnloadTable(PluginEntry** table) {
  const std::lock_guard<std::mutex> guard(table_lock);
  return Unload(table);
}

std::string WhyNoCondition(const PluginEntry* entry) {
  const std::lock_guard<std::mutex> guard(table_lock);
  const PluginEntry* entries = Published();
  if (entries == nullptr || entry < entries) return "";
  const auto index = static_cast<std::size_t>(entry - entries);
  if (index >= plugin_failures.size()) return "";
  return plugin_failures[index];
}

const PluginEntry* PluginsForRequest(const CMPIBroker* broker) {
  if (const PluginEntry* table = Published(); table != nullptr) return table;
  if (absence == Absence::kUnloaded) return nullptr;
  const std::lock_guard<std::mutex> guard(table_lock);
  // Another request may have loaded it, or a clean-up unloaded it, meanwhile.
  if (g_Plugins == nullptr && absence != Absence::kUnloaded) Load(&g_Plugins, broker);
  return g_Plugins;
}

}  // namespace halvet::plugins

namespace halvet {

int PluginCount() { return plugins::plugin_count.load(std::memory_order_acquire); }

}  // namespace halvet
