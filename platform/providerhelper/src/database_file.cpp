// The ownership rule for database files and the read-only connection.
#include "database_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace providerhelper {

namespace {

// How long a reader waits for another component that is writing the
// database before giving up, in milliseconds.
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

bool IsTrustedFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  struct stat info {};
  if (stat(path, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_uid != 0 && info.st_uid != geteuid()) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

Database OpenTrustedReadOnly(const char* path) {
  if (!IsTrustedFile(path)) return Database{};
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READONLY, nullptr);
  Database db{raw};  // SQLite hands out a connection even when opening fails
  if (rc != SQLITE_OK) return Database{};
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  return db;
}

}  // namespace providerhelper
