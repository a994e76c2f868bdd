// One pair offered to a plugin's condition, as every read path offers it.
#ifndef HALVET_DEFINITIONS_PLUGIN_CALL_H
#define HALVET_DEFINITIONS_PLUGIN_CALL_H

#include <cmpidt.h>

#include "halvet/plugins.h"

namespace halvet::definitions {

// Calls `plugin`'s condition with the global definition table as last
// published and returns its answer (0: associated). The offer and the answer
// are traced, and counted for the request's summary.
int OfferPair(const PluginEntry& plugin, AssocRequest* request, const char* leftClass,
              const char* rightClass, const CMPIInstance* leftInstance,
              const CMPIInstance* rightInstance);

}  // namespace halvet::definitions

#endif
