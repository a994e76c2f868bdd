// Opening the association database: the ownership rule checked on the
// descriptor that is then read, and a read-only SQLite connection bound to
// that descriptor.
#ifndef PROVIDERHELPER_DATABASE_FILE_H
#define PROVIDERHELPER_DATABASE_FILE_H

#include <string>

#include "file_descriptor.h"
#include "sqlite_handles.h"

namespace providerhelper {

// A file opened for reading under the ownership rule, or why it was refused.
struct CheckedFile {
  // The open file (O_RDONLY | O_CLOEXEC); none when refused.
  FileDescriptor fd;
  // When refused: what failed, e.g. "/tmp/x.db is writable by others".
  std::string refusal;

  bool ok() const noexcept { return fd.Valid(); }
};

// Opens `path` for reading when the ownership rule holds for it, checked on
// the descriptor handed back (never by name a second time): a regular file
// owned by root or by the effective user that neither its group nor others
// may write. The database lives in a world-writable directory and names
// libraries that are loaded into the object manager's process, so a file
// that someone else could have written is not read. Never throws.
CheckedFile OpenCheckedFile(const char* path) noexcept;

// True when OpenCheckedFile(path) opens the file (it is closed again): for
// callers that only report.
bool IsTrustedFile(const char* path);

// A read-only connection to the database at `path`, or an empty one when the
// file fails the ownership rule or SQLite cannot read it (both read as "no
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
