// The three rules by which the read paths choose a plugin entry.
#include "provider/plugin_selection.h"

#include "provider/support/text.h"

namespace halvet {
namespace {

constexpr const char kDynamicKind[] = "Dynamic";

// The first entry serving `associationClass`, whatever its kind; nullptr when
// no table is loaded or no entry serves the class.
const PluginEntry* FirstEntryFor(const char* associationClass) {
  if (g_Plugins == nullptr || associationClass == nullptr) return nullptr;
  for (int i = 0; i < PluginCount(); ++i) {
    if (EqualsNoCase(g_Plugins[i].className, associationClass)) return &g_Plugins[i];
  }
  return nullptr;
}

// The first entry decides, even when it cannot be called: no later entry is
// tried.
const PluginEntry* CallableFirstEntryFor(const char* associationClass) {
  const PluginEntry* entry = FirstEntryFor(associationClass);
  return entry != nullptr && entry->condition != nullptr ? entry : nullptr;
}

bool IsCallableDynamicEntryFor(const PluginEntry& entry, const char* associationClass) {
  return entry.condition != nullptr && EqualsNoCase(entry.kind, kDynamicKind) &&
         EqualsNoCase(entry.className, associationClass);
}

}  // namespace

const PluginEntry* SelectDynamicPlugin(const char* associationClass) {
  if (g_Plugins == nullptr || associationClass == nullptr) return nullptr;
  for (int i = 0; i < PluginCount(); ++i) {
    if (IsCallableDynamicEntryFor(g_Plugins[i], associationClass)) return &g_Plugins[i];
  }
  return nullptr;
}

const PluginEntry* SelectAssociationPlugin(const char* associationClass) {
  return CallableFirstEntryFor(associationClass);
}

const PluginEntry* SelectGetInstancePlugin(const char* associationClass) {
  return CallableFirstEntryFor(associationClass);
}

}  // namespace halvet
