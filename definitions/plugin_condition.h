// Finding a plugin's condition function in its loaded library.
#ifndef HALVET_DEFINITIONS_PLUGIN_CONDITION_H
#define HALVET_DEFINITIONS_PLUGIN_CONDITION_H

#include <string>

#include "halvet/plugins.h"

namespace halvet::plugins {

// The function `symbol` names in the library of `handle` (dlsym: the library
// and what it depends on), or nullptr with `failure` set: when there is no
// such symbol, when its address is 0, or when it is not a
// function. A symbol is a function when the loader's symbol entry for its
// address (dladdr1, RTLD_DL_SYMENT) has the type STT_FUNC or STT_GNU_IFUNC.
// The address an indirect function resolves to has no entry of its own; it
// is taken when it lies in an executable segment of a loaded object. So a
// data object (an int of that name, say) is never called.
PluginConditionFunction FindCondition(void* handle, const char* symbol, std::string* failure);

}  // namespace halvet::plugins

#endif
