// Running one command against the loaded provider inside a private mount
// namespace built from the host options.
#ifndef HALVET_TOOLS_HOST_PROVIDER_RUN_H
#define HALVET_TOOLS_HOST_PROVIDER_RUN_H

#include "command_line.h"

namespace host {

// Prepares the files the options name (builds a .sql database, settles the
// store and IPMI settings of the helper libraries), then, in a child process
// inside the private namespace, fills the in-memory object manager, loads the
// provider as an object manager does and runs the invocation's command.
// Prints everything itself; returns the exit status.
int RunWithProvider(const Invocation& invocation);

// Runs the command once the namespace stands (the child's part). Returns the
// exit status.
int RunCommandInNamespace(const Invocation& invocation, const std::string& library);

}  // namespace host

#endif
