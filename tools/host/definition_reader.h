// Reading the association database for the check: every definition row,
// plugin record and static source as stored, list columns read by the helper
// library's own list parser, so that a row the check passes is a row the
// helper delivers.
#ifndef HALVET_TOOLS_HOST_DEFINITION_READER_H
#define HALVET_TOOLS_HOST_DEFINITION_READER_H

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct CloseSqlite {
  void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, CloseSqlite>;

// Opens `path` read-only; empty, with *error set, when SQLite cannot open it
// or it is not an SQLite database. Nothing is ever written through it.
SqliteDatabase OpenReadOnly(const std::string& path, std::string* error);

// One list column of a definition row.
struct ListColumn {
  std::string stored;  // the text as stored (NULL reads as empty)
  bool parsed = false;
  std::vector<std::string> items;  // when parsed
};

// One row of table `association`, columns found by name in any letter case
// (the first of a name wins, as the helper finds them); a missing column
// reads as NULL.
struct DefinitionRow {
  std::int64_t rowid = 0;
  std::string className, nameSpace, leftClass, rightClass, staticSource;
  ListColumn propertyNames, propertyTypes, staticLeft, staticRight, dynamicLeft, dynamicRight;
};

// One row of table `plugins`.
struct PluginRecord {
  std::int64_t rowid = 0;
  std::string className, kind, library, symbol;
};

// Whether a table or view of that name exists in the database.
bool HasTable(sqlite3* db, const std::string& name);

// Whether "rowid" can be read from the table (not one WITHOUT ROWID): the
// helper reads plugin records, the exported engine's definitions and static
// rows in rowid order.
bool HasRowids(sqlite3* db, const std::string& table);

// Every row of `association` in rowid order (rows without rowid numbered
// from 1 in the order read); nullopt with *error when the table cannot be read.
std::optional<std::vector<DefinitionRow>> ReadDefinitionRows(sqlite3* db, std::string* error);

// Every record of `plugins` in rowid order, read with the helper's own query;
// nullopt with *error when that query fails (the helper then loads no plugins).
std::optional<std::vector<PluginRecord>> ReadPluginRecords(sqlite3* db, std::string* error);

// The class listed for `source` in `static_sources` (first listing, source
// compared in any letter case, as the helper looks it up); nullopt when the
// source is not listed or the table is missing.
std::optional<std::string> ListedClassOfSource(sqlite3* db, const std::string& source);

// The column names of table `source` in order; empty when there is no such table.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& source);

// The rows of table `source` in rowid order, each its column values as text
// (NULL as empty), at most `limit` rows; with its rowid.
struct StaticRow {
  std::int64_t rowid = 0;
  std::vector<std::string> values;
};
std::vector<StaticRow> StaticRowsOf(sqlite3* db, const std::string& source, std::size_t limit);

}  // namespace host

#endif
