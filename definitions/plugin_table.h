// The plugin table's face inside the provider: loading it with the broker
// that dropped plugins are reported through, and the table as a request
// finds it.
#ifndef HALVET_DEFINITIONS_PLUGIN_TABLE_H
#define HALVET_DEFINITIONS_PLUGIN_TABLE_H

#include <cmpidt.h>

#include <string>

#include "halvet/plugins.h"

namespace halvet::plugins {

// LoadPlugins with `broker` (NULL: nothing is reported): 0 when the table
// exists afterwards, -1 when nothing could be loaded; a loaded table is kept
// and nothing is read. Loads and unloads run one at a time.
//
// Each plugin record the table keeps without condition is reported once per
// load through the broker's logMessage, as a warning of
// "Halvet_AssociationProvider":
//   plugin "<library>" for <className> not loaded: <reason>
// where the reason is the trust rule's refusal, dlerror's text for a library
// that does not load, or what is wrong with the condition symbol (none named,
// not found, not a function).
int LoadTable(PluginEntry** table, const CMPIBroker* broker);

// UnloadPlugins: closes every opened library (then the descriptor it was
// loaded from), releases the table, sets *table to NULL; 0. Requests load no
// table after it until the next LoadTable.
int UnloadTable(PluginEntry** table);

// The plugin table as a request on any thread finds it: g_Plugins as last
// published, with PluginCount() entries. When there is no table because none
// was loaded yet or the last load failed, loads it first (once: concurrent
// requests wait for that load and share its table), reporting through
// `broker`. A table a clean-up unloaded is not loaded again here: the next
// factory call does that. nullptr when there is no table.
const PluginEntry* PluginsForRequest(const CMPIBroker* broker);

// Why `entry`, an entry of the table as last published, has no condition:
// the reason its load reported; "" when it has one or is not in the table.
std::string WhyNoCondition(const PluginEntry* entry);

}  // namespace halvet::plugins

#endif
