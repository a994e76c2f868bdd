// The host's sub-commands that report on the loaded provider and on the
// stores it writes, rather than running an MI operation.
#ifndef HALVET_TOOLS_HOST_REPORTS_H
#define HALVET_TOOLS_HOST_REPORTS_H

#include <string>

#include "command_line.h"
#include "scenario/provider_session.h"

namespace host {

// `info`: the library, both MI records as the factories returned them (miName,
// versions, and which exported function fills each slot), the factories'
// status and the object manager client the provider bound. Returns an exit
// status (kExitSetup when an MI record is missing).
int ReportInfo(const Invocation& invocation, const std::string& library,
               halvet::scenario::ProviderSession& session);

// `plugins`: every entry of the provider's plugin table g_Plugins as the
// factories loaded it (class, kind, library, symbol, opened, condition found)
// and, for an entry without condition, why: checked again from the outside
// (no library named, file missing, refused by the ownership rule, the loader's
// error text, no symbol named, symbol missing). Runs inside the private
// namespace. Returns an exit status.
int ReportPlugins(const Invocation& invocation, halvet::scenario::ProviderSession& session);

// `show-stores`: the CIM-XML subscription store (filters and subscriptions)
// and the IPMI tables (alert policy entries decoded, event filter entries)
// as the helper library and libipmi stand-ins see them. Loads no provider.
int ReportStores(const Invocation& invocation);

}  // namespace host

#endif
