// The three rules by which a caller chooses a plugin entry for an association
// class (all comparisons case-insensitive, entries in table order). With no
// table loaded none of them finds an entry.
#ifndef HALVET_PROVIDER_PLUGIN_SELECTION_H
#define HALVET_PROVIDER_PLUGIN_SELECTION_H

#include "halvet/plugins.h"

namespace halvet {

// Number of entries of g_Plugins; private to the provider.
int PluginCount();

// Enumeration: the first entry whose kind is "Dynamic", whose className equals
// `associationClass` and whose condition is set; nullptr when there is none.
const PluginEntry* SelectDynamicPlugin(const char* associationClass);

// Association operations: the first entry whose className equals
// `associationClass`, whatever its kind; nullptr when there is none, when the
// plugin count is 0 or less, or when that first entry has no condition (no
// later entry is tried).
const PluginEntry* SelectAssociationPlugin(const char* associationClass);

// GetInstance: the first entry whose className equals `associationClass`,
// whatever its kind; nullptr when there is none or that first entry has no
// condition.
const PluginEntry* SelectGetInstancePlugin(const char* associationClass);

}  // namespace halvet

#endif
