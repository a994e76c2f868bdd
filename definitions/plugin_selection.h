// The three rules by which a caller chooses a plugin entry for an association
// class (all comparisons case-insensitive, entries in table order). Each
// takes the table as a request finds it (PluginsForRequest: loaded then if a
// failed load left none, reporting through `broker`); with no table none of
// them finds an entry.
#ifndef HALVET_DEFINITIONS_PLUGIN_SELECTION_H
#define HALVET_DEFINITIONS_PLUGIN_SELECTION_H

#include <cmpidt.h>

#include "halvet/plugins.h"

namespace halvet {

// Number of entries of g_Plugins; private to the provider.
int PluginCount();

// A plugin table and the number of its entries the rules read.
struct PluginTableView {
  const PluginEntry* entries = nullptr;
  int count = 0;
};

// The rules themselves, over a table given: the first callable entry of kind
// "Dynamic" for `associationClass`, and the first entry for the class when it
// is callable (nullptr when it is not: no later entry is tried). Neither finds
// an entry without table or class name.
const PluginEntry* ChooseDynamicPlugin(PluginTableView table, const char* associationClass);
const PluginEntry* ChooseFirstCallablePlugin(PluginTableView table, const char* associationClass);

// The three callers' rules over the table as a request finds it.

// Enumeration: the first entry whose kind is "Dynamic", whose className equals
// `associationClass` and whose condition is set; nullptr when there is none.
const PluginEntry* SelectDynamicPlugin(const char* associationClass, const CMPIBroker* broker);

// Association operations: the first entry whose className equals
// `associationClass`, whatever its kind; nullptr when there is none, when the
// plugin count is 0 or less, or when that first entry has no condition (no
// later entry is tried).
const PluginEntry* SelectAssociationPlugin(const char* associationClass, const CMPIBroker* broker);

// GetInstance: the first entry whose className equals `associationClass`,
// whatever its kind; nullptr when there is none or that first entry has no
// condition.
const PluginEntry* SelectGetInstancePlugin(const char* associationClass, const CMPIBroker* broker);

}  // namespace halvet

#endif
