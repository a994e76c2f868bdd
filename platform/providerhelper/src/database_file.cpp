// The trust rule applied to the association database and the read-only
// connection bound to the descriptor it checked.
#include "database_file.h"

#include <string>

#include "descriptor_vfs.h"
#include "support/trusted_file.h"

namespace providerhelper {

namespace {

// The file at `path` opened under the trust rule; a null path is refused.
halvet::support::TrustedFile OpenChecked(const char* path) {
  if (path == nullptr) return halvet::support::TrustedFile{};
  return halvet::support::OpenTrusted(path);
}

}  // namespace

bool IsTrustedFile(const char* path) { return OpenChecked(path).ok(); }

Database OpenTrustedReadOnly(const char* path) {
  const halvet::support::TrustedFile file = OpenChecked(path);
  if (!file.ok()) return Database{};
  const char* vfs = DescriptorVfsName();
  if (vfs == nullptr) return Database{};
  const std::string uri = DescriptorDatabaseUri(file.fd.get());
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
  Database db{raw};  // SQLite hands out a connection even when opening fails
  if (rc != SQLITE_OK) return Database{};
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  return db;
}

}  // namespace providerhelper
