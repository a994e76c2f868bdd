// Opening the association database: the trust rule checked on the
// descriptor that is then read, and a read-only SQLite connection bound to
// that descriptor.
#ifndef PROVIDERHELPER_DATABASE_FILE_H
#define PROVIDERHELPER_DATABASE_FILE_H

#include "sqlite_handles.h"

namespace providerhelper {

// True when the trust rule (support/trusted_file.h) lets the helper open
// `path`: the file and every folder that leads to it could have been placed
// or changed by no one but root and the effective user. The database lives
// in a world-writable directory and names libraries that are loaded into the
// object manager's process, so a file someone else could have written or
// swapped is not read. For callers that only report; the file is closed
// again.
bool IsTrustedFile(const char* path);

// A read-only connection to the database at `path`, or an empty one when the
// file fails the trust rule or SQLite cannot read it (both read as "no
// database"). This is the one way the association database is opened.
//
// The connection reads the very file that was checked, through its
// descriptor (descriptor_vfs.h): swapping the name afterwards changes
// nothing, no journal, WAL or other file beside it is ever read, and no lock
// is taken or waited for. Double-quoted strings are identifiers only on this
// connection, so a quoted name that matches no column is an error, never a
// text; no other database can be attached to it.
Database OpenTrustedReadOnly(const char* path);

}  // namespace providerhelper

#endif
