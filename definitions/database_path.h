// Where the association database is: the one fixed path the helper library
// reads the definitions and plugin records from.
#ifndef HALVET_DEFINITIONS_DATABASE_PATH_H
#define HALVET_DEFINITIONS_DATABASE_PATH_H

namespace halvet::definitions {

// The helper library's association database. The provider hands it to the
// plugin-record read and watches it to tell whether definition rows it keeps
// are still those of the file; it never opens the file with SQLite itself.
inline constexpr char kAssociationDatabasePath[] = "/tmp/Association.db";

}  // namespace halvet::definitions

#endif
