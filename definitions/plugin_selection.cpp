// The three rules by which the read paths choose a plugin entry.
#include "definitions/plugin_selection.h"

#include <string>

#include "definitions/plugin_table.h"
#include "support/text.h"
#include "support/trace.h"

namespace halvet {
namespace {

constexpr const char kDynamicKind[] = "Dynamic";

// An entry whose library or symbol failed to load stays in the table with a null condition;
// testing for that here lets ChooseDynamicPlugin pass over it to a later entry.
bool IsCallableDynamicEntryFor(const PluginEntry& entry, const char* associationClass) {
  return entry.condition != nullptr && EqualsNoCase(entry.kind, kDynamicKind) &&
         EqualsNoCase(entry.className, associationClass);
}

// The table as a request finds it, with the count published with it.
PluginTableView TableForRequest(const CMPIBroker* broker) {
  // The table is fetched before the count because this call may load it, and the load sets the
  // count; read the other way round, a fresh table could be paired with an old count of 0.
  const PluginEntry* entries = plugins::PluginsForRequest(broker);
  return {entries, entries != nullptr ? PluginCount() : 0};
}

// The trace of a choice: the entry chosen, or why there is none.
std::string DescribeChoice(PluginTableView table, const char* associationClass,
                           const PluginEntry* chosen, bool dynamic) {
  const std::string cls = associationClass != nullptr ? associationClass : "(no class)";
  if (chosen != nullptr) {
    return "plugin for " + cls + ": " + trace::Quoted(chosen->library) + ", condition " +
           chosen->symbol;
  }
  if (table.entries == nullptr) return "no plugin for " + cls + ": no plugin table";
  const PluginEntry* first = nullptr;
  // Repeats the search of the choosing rule without its condition test, to find the entry that
  // matched but could not be called. A null class name skips the loop and ends in the "no entry"
  // text.
  for (int i = 0; i < table.count && associationClass != nullptr; ++i) {
    if (!EqualsNoCase(table.entries[i].className, associationClass)) continue;
    if (dynamic && !EqualsNoCase(table.entries[i].kind, kDynamicKind)) continue;
    first = &table.entries[i];
    break;
  }
  if (first == nullptr) {
    return "no plugin for " + cls + ": no " + (dynamic ? "\"Dynamic\" " : "") +
           "entry in the plugin table";
  }
  // Looked up by the entry's position in the published table. The reason can be empty, for
  // instance when memory ran out while the entry was being filled, so a general text stands in.
  std::string reason = plugins::WhyNoCondition(first);
  if (reason.empty()) reason = "no condition";
  return "no plugin for " + cls + ": " + trace::Quoted(first->library) + " not loaded: " + reason;
}

// Passes the choice through unchanged, so tracing cannot alter which entry a request gets.
const PluginEntry* Traced(const CMPIBroker* broker, PluginTableView table,
                          const char* associationClass, const PluginEntry* chosen, bool dynamic) {
  trace::Verbose(broker, [&] { return DescribeChoice(table, associationClass, chosen, dynamic); });
  return chosen;
}

}  // namespace

const PluginEntry* ChooseDynamicPlugin(PluginTableView table, const char* associationClass) {
  if (table.entries == nullptr || associationClass == nullptr) return nullptr;
  // A count of 0 or less runs no iteration and yields nullptr. If entries 0 and 1 are both
  // "Dynamic" for the class and only entry 1 has a condition, entry 1 is returned.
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
      // The reference is bound to the table's own element, so the address returned points into the
      // table and not at a local copy. With entry 0 lacking a condition and entry 1 having one for
      // the same class, the result is nullptr.
      return entry.condition != nullptr ? &entry : nullptr;
    }
  }
  return nullptr;
}

const PluginEntry* SelectDynamicPlugin(const char* associationClass, const CMPIBroker* broker) {
  // Taken once and used for both the choice and its trace, so both see the same entries and count.
  // The entry returned belongs to the table and is freed with it by UnloadTable.
  const PluginTableView table = TableForRequest(broker);
  return Traced(broker, table, associationClass, ChooseDynamicPlugin(table, associationClass),
                true);
}

const PluginEntry* SelectAssociationPlugin(const char* associationClass, const CMPIBroker* broker) {
  const PluginTableView table = TableForRequest(broker);
  // The false makes the trace search entries of every kind, matching the rule applied here.
  return Traced(broker, table, associationClass, ChooseFirstCallablePlugin(table, associationClass),
                false);
}

const PluginEntry* SelectGetInstancePlugin(const char* associationClass, const CMPIBroker* broker) {
  const PluginTableView table = TableForRequest(broker);
  return Traced(broker, table, associationClass, ChooseFirstCallablePlugin(table, associationClass),
                false);
}

}  // namespace halvet
