// Opening the association database: the ownership rule for the file, then a
// read-only SQLite connection.
#ifndef PROVIDERHELPER_DATABASE_FILE_H
#define PROVIDERHELPER_DATABASE_FILE_H

#include "sqlite_handles.h"

namespace providerhelper {

// True when `path` names a regular file (symbolic links followed) owned by
// root or by the effective user and writable by nobody else: no group or
// other write bit. The database lives in a world-writable directory and names
// libraries that are loaded into the object manager's process, so a file that
// someone else could have written is not read.
bool IsTrustedFile(const char* path);

// A read-only connection to the database at `path`, or an empty one when the
// file fails the ownership rule or SQLite cannot open it (both read as "no
// database"). Double-quoted strings are identifiers only on this connection,
// so a quoted name that matches no column is an error, never a text.
Database OpenTrustedReadOnly(const char* path);

}  // namespace providerhelper

#endif
