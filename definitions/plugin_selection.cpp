// The three rules by which the read paths choose a plugin entry.
#include "definitions/plugin_selection.h"

#include "definitions/plugin_table.h"
#include "support/text.h"

namespace halvet {
namespace {

constexpr const char kDynamicKind[] = "Dynamic";

bool IsCallableDynamicEntryFor(const PluginEntry& entry, const char* associationClass) {
  return entry.condition != nullptr && EqualsNoCase(entry.kind, kDynamicKind) &&
         EqualsNoCase(entry.className, associationClass);
}

// The table as a request finds it, with the count published with it.
PluginTableView TableForRequest(const CMPIBroker* broker) {
  const PluginEntry* entries = plugins::PluginsForRequest(broker);
  return {entries, entries != nullptr ? PluginCount() : 0};
}

}  // namespace

const PluginEntry* ChooseDynamicPlugin(PluginTableView table, const char* associationClass) {
  if (table.entries == nullptr || associationClass == nullptr) return nullptr;
  for (int i = 0; i < table.count; ++i) {
    if (IsCallableDynamicEntryFor(table.entries[i], associationClass)) return &table.entries[i];
  }
  return nullptr;
}

// The first entry decides, even when it cannot be called: no later entry is
// tried.
const PluginEntry* ChooseFirstCallablePlugin(PluginTableView table, const char* associationClass) {
  if (table.entries == nullptr || associationClass == nullptr) return nullptr;
  for (int i = 0; i < table.count; ++i) {
    const PluginEntry& entry = table.entries[i];
    if (EqualsNoCase(entry.className, associationClass)) {
      return entry.condition != nullptr ? &entry : nullptr;
    }
  }
  return nullptr;
}

const PluginEntry* SelectDynamicPlugin(const char* associationClass, const CMPIBroker* broker) {
  return ChooseDynamicPlugin(TableForRequest(broker), associationClass);
}

const PluginEntry* SelectAssociationPlugin(const char* associationClass, const CMPIBroker* broker) {
  return ChooseFirstCallablePlugin(TableForRequest(broker), associationClass);
}

const PluginEntry* SelectGetInstancePlugin(const char* associationClass, const CMPIBroker* broker) {
  return ChooseFirstCallablePlugin(TableForRequest(broker), associationClass);
}

}  // namespace halvet
