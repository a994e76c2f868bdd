// The host's two commands that read the association database without loading
// the provider: `check` and `register`.
#ifndef HALVET_TOOLS_HOST_CHECK_COMMAND_H
#define HALVET_TOOLS_HOST_CHECK_COMMAND_H

#include "command_line.h"

namespace host {

// `check`: prints one finding a line (or a JSON document) and returns
// kExitOk when there is no error (warnings allowed), kExitCmpiError when
// there is one, kExitSetup when the database or a repository cannot be read.
// The database is opened read-only; a .sql text is built into a temporary
// database first.
int RunCheck(const Invocation& invocation);

// `register`: prints the registration for the object manager chosen with
// --for; kExitOk, kExitCmpiError when a row had to be left out (said on
// stderr), kExitSetup when the database cannot be read.
int RunRegister(const Invocation& invocation);

}  // namespace host

#endif
