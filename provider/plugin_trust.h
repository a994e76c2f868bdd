// The rule by which a plugin library named in the database may be loaded into
// the object manager's process.
#ifndef HALVET_PROVIDER_PLUGIN_TRUST_H
#define HALVET_PROVIDER_PLUGIN_TRUST_H

namespace halvet::plugins {

// True when `library` may be handed to dlopen. A bare library name (no "/")
// goes to the loader's own search path, which the database cannot choose, and
// is always allowed. A name holding a "/" is a path and is allowed only when
// stat finds a regular file owned by root or by the effective user that no
// one else may write (no group or other write bit): the rule sudo applies to
// its plugins. The check reads the file's status only.
bool MayLoadLibrary(const char* library);

}  // namespace halvet::plugins

#endif
