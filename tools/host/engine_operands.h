// The operands of `assoc-host engine`: which operation the exported engine is
// to serve, on which object path, with which property list.
#ifndef HALVET_TOOLS_HOST_ENGINE_OPERANDS_H
#define HALVET_TOOLS_HOST_ENGINE_OPERANDS_H

#include <string>
#include <vector>

#include "command_line.h"

namespace host {

// Reads OPERATION PATH [PROPERTY-LIST], OPERATION one of ain, ai, rin, ri,
// ein, ei, gi, into invocation.engineOperation, objectPath and (for ai, ri,
// ei, gi) the property list. The association operations need -ac (the
// engine serves one association class at a time); the instance operations
// take the class of the path and no -arc, -ar or -arr. Returns the usage
// error text, or "" when the operands fit.
std::string ReadEngineOperands(Invocation& invocation, const std::vector<std::string>& operands);

// Whether a wbemcli option letter applies to `engine` (all of -ac, -arc,
// -ar, -arr and -pl do; the operands check them against the operation).
bool EngineTakesLetter(const std::string& flag);

}  // namespace host

#endif
