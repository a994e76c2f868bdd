// A read-only SQLite VFS that serves a database from a descriptor the caller
// has already opened and checked, and never opens a file by name.
#ifndef PROVIDERHELPER_DESCRIPTOR_VFS_H
#define PROVIDERHELPER_DESCRIPTOR_VFS_H

#include <string>

namespace providerhelper {

// The name of the descriptor VFS. The first call registers it with SQLite
// (once, safe from several threads at a time; never as the default VFS), so
// loading the library runs no code. nullptr when SQLite refused it.
//
// What a connection opened through it does:
// - The main database is read by pread() on a duplicate of the descriptor
//   that the URI of DescriptorDatabaseUri names; the file owns that
//   duplicate and closes it when SQLite closes the file, so the descriptor
//   lives exactly as long as the connection. The caller keeps and closes its
//   own descriptor.
// - The file reports itself immutable and takes no locks (another
//   connection's lock never makes a reader wait); writes and truncation are
//   refused.
// - Every other file SQLite asks about by name (rollback journal, WAL, shared
//   memory index, a super-journal) does not exist, and opening one fails, so
//   no file beside the database is ever read. The nameless temporary files
//   of sorting and of temporary tables are private deleted files of SQLite's
//   default VFS, as on any connection.
const char* DescriptorVfsName();

// The URI (open it with SQLITE_OPEN_URI | SQLITE_OPEN_READONLY and the VFS
// above) that makes SQLite read the main database from descriptor `fd`.
std::string DescriptorDatabaseUri(int fd);

}  // namespace providerhelper

#endif
