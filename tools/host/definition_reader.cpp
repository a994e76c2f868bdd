// Reading the association database for the check, read-only, with the
// helper library's list parser and quoting.
#include "definition_reader.h"

#include <string_view>

#include "definition_rules.h"
#include "sql_quote.h"
#include "text_list.h"

namespace host {
namespace {

// Copies rows of the association database into plain structs, so callers never hold SQLite memory.
// OpenReadOnly yields the connection the other functions borrow; each of them prepares its query
// through Prepare, binds a name where one is needed, steps, and copies text out with TextAt, or
// ListAt for list columns. A statement is finalized when its owner leaves scope, which has to
// happen before the connection is closed. ReadDefinitionRows and ReadPluginRecords report failure
// as nullopt plus *error, while the smaller lookups answer a query that cannot be prepared with
// false, nullopt or an empty list.
struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// An empty Statement means the SQL did not compile, for instance because a table or column is
// missing. Callers test for that and then read sqlite3_errmsg from the connection, so no other
// SQLite call on it should come in between.
Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return Statement{};
  }
  return Statement{raw};
}

// Column -1 stands for a column the table lacks and reads like NULL, as empty text. The text call
// comes before the byte count because it may convert the value, and the count must describe the
// converted form. Building the string with that count keeps embedded NULs, and the copy outlives
// the next step, which invalidates SQLite's pointer.
std::string TextAt(sqlite3_stmt* stmt, int column) {
  if (column < 0) return {};
  const unsigned char* text = sqlite3_column_text(stmt, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// The helper's reading of a list column: the same parser, so the verdicts agree.
ListColumn ListAt(sqlite3_stmt* stmt, int column) {
  ListColumn list;
  list.stored = TextAt(stmt, column);
  providerhelper::CTextArray parsed;
  list.parsed = providerhelper::ParseTextList(list.stored, parsed);
  // A text that does not parse leaves items empty; stored still holds the raw text for a message.
  for (int i = 0; list.parsed && i < parsed.count(); ++i)
    list.items.emplace_back(parsed.items()[i]);
  return list;
}

// A table name cannot be a bound parameter, so it is spliced into the SQL as a quoted identifier.
std::string Quoted(std::string_view name) {
  return providerhelper::QuoteSql(name, providerhelper::SqlQuote::Identifier);
}

}  // namespace

SqliteDatabase OpenReadOnly(const std::string& path, std::string* error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Ownership is taken before rc is looked at, because a failed open usually still hands back a
  // handle that must be closed. The message below is copied while that handle is alive.
  SqliteDatabase db{raw};
  if (rc != SQLITE_OK) {
    *error = raw != nullptr ? sqlite3_errmsg(raw) : "cannot open the file";
    return SqliteDatabase{};
  }
  // As the helper's connection: a double-quoted string is a name, never a text.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Opening is lazy: reading the schema tells whether this is a database.
  Statement probe = Prepare(db.get(), "SELECT count(*) FROM sqlite_master");
  // count(*) yields a row even for an empty schema, so a database without tables passes, while a
  // file that is not a database fails at the prepare or at the step.
  if (!probe || sqlite3_step(probe.get()) != SQLITE_ROW) {
    *error = sqlite3_errmsg(db.get());
    return SqliteDatabase{};
  }
  return db;
}

bool HasTable(sqlite3* db, const std::string& name) {
  Statement stmt =
      Prepare(db,
              "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
              "COLLATE NOCASE");
  if (!stmt) return false;
  sqlite3_bind_text(stmt.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

bool HasRowids(sqlite3* db, const std::string& table) {
  // Compiling is the whole test: the name rowid is resolved during the prepare, so the statement
  // is never stepped.
  return static_cast<bool>(Prepare(db, "SELECT rowid FROM " + Quoted(table) + " LIMIT 0"));
}

std::optional<std::vector<DefinitionRow>> ReadDefinitionRows(sqlite3* db, std::string* error) {
  // A table WITHOUT ROWID is still read by the provider's own queries
  // (SELECT *), and a view answers rowid with NULL: number such rows by
  // position.
  const bool rowids = HasRowids(db, "association");
  // The NULL placeholder keeps the stored columns starting at result column 1 in both forms of the
  // query.
  Statement stmt = Prepare(db, rowids ? "SELECT rowid, * FROM association ORDER BY rowid"
                                      : "SELECT NULL, * FROM association");
  if (!stmt) {
    *error = sqlite3_errmsg(db);
    return std::nullopt;
  }
  struct Named {
    std::string_view name;
    int column = -1;
  };
  // The order here is tied to the indexes at[0] to at[10] used below; a new name goes at the end,
  // or those indexes must move with it.
  std::vector<Named> at{{"ClassName"},
                        {"NameSpace"},
                        {"LeftClass"},
                        {"RightClass"},
                        {"StaticInstanceSource"},
                        {"PropertyNames"},
                        {"PropertyTypes"},
                        {"StaticLeftClasses"},
                        {"StaticRightClasses"},
                        {"DynamicLeftClassList"},
                        {"DynamicRightClassList"}};
  const int count = sqlite3_column_count(stmt.get());
  for (int i = 1; i < count; ++i) {  // column 0 is the rowid asked for
    const char* name = sqlite3_column_name(stmt.get(), i);
    if (name == nullptr) continue;
    for (Named& n : at) {
      // The first match wins: with result columns rowid, ID, ClassName, classname, the entry for
      // ClassName gets 2 and column 3 is ignored.
      if (n.column < 0 && EqualsNoCase(name, n.name)) n.column = i;
    }
  }
  std::vector<DefinitionRow> rows;
  for (;;) {
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      *error = sqlite3_errmsg(db);
      // An error midway discards the rows already read, so a caller never takes a partial list for
      // the whole table.
      return std::nullopt;
    }
    DefinitionRow& row = rows.emplace_back();
    // The row is already in the vector here, so size() counts it and the first row without a rowid
    // gets number 1.
    row.rowid = rowids && sqlite3_column_type(stmt.get(), 0) != SQLITE_NULL
                    ? sqlite3_column_int64(stmt.get(), 0)
                    : static_cast<std::int64_t>(rows.size());
    row.className = TextAt(stmt.get(), at[0].column);
    row.nameSpace = TextAt(stmt.get(), at[1].column);
    row.leftClass = TextAt(stmt.get(), at[2].column);
    row.rightClass = TextAt(stmt.get(), at[3].column);
    row.staticSource = TextAt(stmt.get(), at[4].column);
    row.propertyNames = ListAt(stmt.get(), at[5].column);
    row.propertyTypes = ListAt(stmt.get(), at[6].column);
    row.staticLeft = ListAt(stmt.get(), at[7].column);
    row.staticRight = ListAt(stmt.get(), at[8].column);
    row.dynamicLeft = ListAt(stmt.get(), at[9].column);
    row.dynamicRight = ListAt(stmt.get(), at[10].column);
  }
  return rows;
}

std::optional<std::vector<PluginRecord>> ReadPluginRecords(sqlite3* db, std::string* error) {
  // The helper's query, with the rowid to name the rows.
  Statement stmt =
      Prepare(db, "SELECT ClassName, Kind, Library, Symbol, rowid FROM plugins ORDER BY rowid");
  if (!stmt) {
    *error = sqlite3_errmsg(db);
    return std::nullopt;
  }
  std::vector<PluginRecord> records;
  for (;;) {
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      *error = sqlite3_errmsg(db);
      return std::nullopt;
    }
    PluginRecord& r = records.emplace_back();
    r.className = TextAt(stmt.get(), 0);
    r.kind = TextAt(stmt.get(), 1);
    r.library = TextAt(stmt.get(), 2);
    r.symbol = TextAt(stmt.get(), 3);
    r.rowid = sqlite3_column_int64(stmt.get(), 4);
  }
  return records;
}

std::optional<std::string> ListedClassOfSource(sqlite3* db, const std::string& source) {
  Statement stmt = Prepare(db,
                           "SELECT ClassName FROM static_sources WHERE Source = ?1 "
                           "COLLATE NOCASE ORDER BY rowid LIMIT 1");
  if (!stmt) return std::nullopt;
  sqlite3_bind_text(stmt.get(), 1, source.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  // A listed source whose ClassName is NULL gives an empty string, which differs from nullopt for
  // a source that is not listed.
  return TextAt(stmt.get(), 0);
}

std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& source) {
  std::vector<std::string> names;
  Statement stmt = Prepare(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  if (!stmt) return names;
  sqlite3_bind_text(stmt.get(), 1, source.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) names.push_back(TextAt(stmt.get(), 0));
  return names;
}

std::vector<StaticRow> StaticRowsOf(sqlite3* db, const std::string& source, std::size_t limit) {
  std::vector<StaticRow> rows;
  Statement stmt = Prepare(db, "SELECT rowid, * FROM " + Quoted(source) + " ORDER BY rowid LIMIT " +
                                   std::to_string(limit));
  // A table without rowids fails to prepare and looks the same as an empty one here; HasRowids
  // tells the two apart.
  if (!stmt) return rows;
  const int count = sqlite3_column_count(stmt.get());
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    StaticRow& row = rows.emplace_back();
    row.rowid = sqlite3_column_int64(stmt.get(), 0);
    for (int i = 1; i < count; ++i) row.values.push_back(TextAt(stmt.get(), i));
  }
  return rows;
}

}  // namespace host
