// Move-only owners of SQLite connections and statements, and column readers.
#ifndef PROVIDERHELPER_SQLITE_HANDLES_H
#define PROVIDERHELPER_SQLITE_HANDLES_H

#include <sqlite3.h>

#include <memory>
#include <string_view>

namespace providerhelper {

struct CloseDatabase {
  void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Prepares one statement of `sql` on `db`; empty when SQLite refuses it.
inline Statement Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return Statement{};
  }
  return Statement{stmt};
}

// The text of column `index` of the current row; a NULL value reads as empty.
inline std::string_view ColumnText(sqlite3_stmt* stmt, int index) {
  const unsigned char* text = sqlite3_column_text(stmt, index);
  if (text == nullptr) return std::string_view{};
  return std::string_view{reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(stmt, index))};
}

// Binds `text` to parameter `index` (from 1); SQLite copies it.
inline bool BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace providerhelper

#endif
