// The rule by which a plugin library named in the database may be loaded into
// the object manager's process, and the load itself.
#ifndef HALVET_DEFINITIONS_PLUGIN_TRUST_H
#define HALVET_DEFINITIONS_PLUGIN_TRUST_H

#include <string>

#include "definitions/library_handle.h"
#include "support/unique_fd.h"

namespace halvet::plugins {

// A plugin library as the table holds it: the loader's handle and, for a
// library named by a path, the descriptor it was loaded from, kept open while
// the library is loaded and closed after it (members released in that
// order). When the library is not loaded both are empty and `failure` says
// why in a few words.
struct PluginLibrary {
  support::UniqueFd fd;
  LibraryHandle handle;
  std::string failure;
};

// Loads `library` with RTLD_LAZY. A bare library name (no "/") goes to the
// loader's own search path, which the database cannot choose, as
// dlopen(library). A name holding a "/" is a path: it is opened by the trust
// rule (support/trusted_file.h: a regular file of root or the effective user
// that no one else may write, reached through folders no one else may
// change) and loaded from that descriptor, so the file loaded is the file
// checked (descriptor_loading.h). A refusal gives the rule's reason, a library
// that cannot be loaded dlerror's text.
PluginLibrary OpenPluginLibrary(const char* library);

}  // namespace halvet::plugins

#endif
