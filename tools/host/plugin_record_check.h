// The plugin records of the database, as the provider loads and chooses them.
#ifndef HALVET_TOOLS_HOST_PLUGIN_RECORD_CHECK_H
#define HALVET_TOOLS_HOST_PLUGIN_RECORD_CHECK_H

#include <vector>

#include "check_support.h"

namespace host {

// A class decided by pairing rules needs a plugin record, and enumerations
// need one of kind "Dynamic" (class and kind compared in any letter case,
// as the provider compares them). `records` nullptr: the table could not be
// read, which is reported apart.
void CheckPluginPresent(const DefinitionRow& row, const std::vector<PluginRecord>* records,
                        RowFindings& out);

// Plugin records on their own: texts that do not fit, missing library or
// symbol, records for no definition, a first record of a class that hides a
// usable later one, and, with `openLibraries`, what loading each gives (the
// ownership rule first; a library is opened only when it passes).
void CheckPluginRecords(const std::vector<PluginRecord>& records,
                        const std::vector<DefinitionRow>& rows, bool openLibraries,
                        FindingList& out);

}  // namespace host

#endif
