// `assoc-host engine`: one request of the provider's exported engine, prepared
// as an outside component prepares it, with what it delivered and the error
// pair it left.
#ifndef HALVET_TOOLS_HOST_ENGINE_COMMAND_H
#define HALVET_TOOLS_HOST_ENGINE_COMMAND_H

#include "command_line.h"
#include "scenario/provider_session.h"

namespace host {

// Runs the engine request inside the private namespace and prints it: each
// delivered path or instance a line, then "GetAssociatedInstances: <rc>",
// "errorCode: <n>" and "errorMessage: <text>" (with --format json one
// document). Exit status 0 when the engine returned 0, 1 when it returned -1,
// 3 when the request could not be prepared.
int RunEngineCommand(const Invocation& invocation, halvet::scenario::ProviderSession& session);

}  // namespace host

#endif
