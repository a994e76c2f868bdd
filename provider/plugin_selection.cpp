// The three rules by which the read paths choose a plugin entry.
#include "provider/plugin_selection.h"

#include "provider/plugin_table.h"
#include "provider/support/text.h"

namespace halvet {
namespace {

constexpr const char kDynamicKind[] = "Dynamic";

// The first entry of `table` serving `associationClass`, whatever its kind;
// nullptr when there is no table or no entry serves the class.
const PluginEntry* FirstEntryFor(const PluginEntry* table, const char* associationClass) {
  if (table == nullptr || associationClass == nullptr) return nullptr;
  for (int i = 0; i < PluginCount(); ++i) {
    if (EqualsNoCase(table[i].className, associationClass)) return &table[i];
  }
  return nullptr;
}

// The first entry decides, even when it cannot be called: no later entry is
// tried.
const PluginEntry* CallableFirstEntryFor(const char* associationClass, const CMPIBroker* broker) {
  const PluginEntry* entry = FirstEntryFor(plugins::PluginsForRequest(broker), associationClass);
  return entry != nullptr && entry->condition != nullptr ? entry : nullptr;
}

bool IsCallableDynamicEntryFor(const PluginEntry& entry, const char* associationClass) {
  return entry.condition != nullptr && EqualsNoCase(entry.kind, kDynamicKind) &&
         EqualsNoCase(entry.className, associationClass);
}

}  // namespace

const PluginEntry* SelectDynamicPlugin(const char* associationClass, const CMPIBroker* broker) {
  const PluginEntry* table = plugins::PluginsForRequest(broker);
  if (table == nullptr || associationClass == nullptr) return nullptr;
  for (int i = 0; i < PluginCount(); ++i) {
    if (IsCallableDynamicEntryFor(table[i], associationClass)) return &table[i];
  }
  return nullptr;
}

const PluginEntry* SelectAssociationPlugin(const char* associationClass, const CMPIBroker* broker) {
  return CallableFirstEntryFor(associationClass, broker);
}

const PluginEntry* SelectGetInstancePlugin(const char* associationClass, const CMPIBroker* broker) {
  return CallableFirstEntryFor(associationClass, broker);
}

}  // namespace halvet
