// Internal seams for the unit tests; not exported from libProviderHelper.so.
#ifndef PROVIDERHELPER_TESTING_SEAMS_H
#define PROVIDERHELPER_TESTING_SEAMS_H

namespace providerhelper {

// Points every association-database call at `path` instead of the fixed path;
// NULL restores the fixed path. The text must stay alive while it is in use.
void SetAssociationDatabasePathForTesting(const char* path);

}  // namespace providerhelper

#endif
