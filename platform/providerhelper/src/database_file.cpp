// The ownership rule for the association database and the read-only
// connection bound to the checked descriptor.
#include "database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor_vfs.h"

namespace providerhelper {

CheckedFile OpenCheckedFile(const char* path) noexcept {
  CheckedFile file;
  if (path == nullptr || path[0] == '\0') {
    file.refusal = "no path";
    return file;
  }
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  FileDescriptor fd{::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  struct stat info {};
  if (!fd.Valid() || ::fstat(fd.get(), &info) != 0) {
    file.refusal = "cannot open it";
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.refusal = "it is not a regular file";
    return file;
  }
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    file.refusal = "it is owned by uid " + std::to_string(info.st_uid);
    return file;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    file.refusal = "it is writable by its group or others";
    return file;
  }
  file.fd = std::move(fd);
  return file;
}

bool IsTrustedFile(const char* path) { return OpenCheckedFile(path).ok(); }

Database OpenTrustedReadOnly(const char* path) {
  const CheckedFile file = OpenCheckedFile(path);
  if (!file.ok()) return Database{};
  const char* vfs = DescriptorVfsName();
  if (vfs == nullptr) return Database{};
  const std::string uri = DescriptorDatabaseUri(file.fd.get());
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
  Database db{raw};  // SQLite hands out a connection even when opening fails
  if (rc != SQLITE_OK) return Database{};
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  return db;
}

}  // namespace providerhelper
