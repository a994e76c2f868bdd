// Static association rows: tables of the association database listed in
// `static_sources`, one row per association instance, one column per
// property in slot order. A column list reads the rows with it, so that the
// values asked for with its records come from that one read.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ProviderHelper.h"
#include "c_boundary.h"
#include "database_file.h"
#include "fixed_text.h"
#include "listed_columns.h"
#include "settings.h"
#include "shared_records.h"
#include "sql_quote.h"
#include "static_snapshot.h"

namespace providerhelper {

namespace {

constexpr std::size_t kClassNameSize = kNameSize;
constexpr std::size_t kColumnTextSize = kNameSize;

// The association class listed for `source` in `static_sources` (the first
// listing, source names compared in any letter case, as SQLite compares table
// names). False when the source is not listed: only listed tables are read.
bool FindSourceClass(sqlite3* db, const char* source, std::string& className) {
  Statement stmt = Prepare(db,
                           "SELECT ClassName FROM static_sources WHERE Source = ?1 "
                           "COLLATE NOCASE ORDER BY rowid LIMIT 1");
  if (!stmt || !BindText(stmt.get(), 1, source)) return false;
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
  className.assign(ColumnText(stmt.get(), 0));
  return true;
}

// True when `source` is listed and, if `className` is given, listed for that
// class (any letter case).
bool SourceServes(sqlite3* db, const char* source, const char* className) {
  std::string listed;
  if (!FindSourceClass(db, source, listed)) return false;
  return className == nullptr || EqualsNoCase(listed, className);
}

Database OpenStaticSource(const char* source) {
  if (source == nullptr || source[0] == '\0') return Database{};
  return OpenTrustedReadOnly(AssociationDatabasePath());
}

int CountStaticRows(const char* source, int* rowCount, char* className) {
  if (rowCount == nullptr) return 1;
  *rowCount = 0;
  Database db = OpenStaticSource(source);
  if (!db) return 1;
  std::string listed;
  if (!FindSourceClass(db.get(), source, listed)) return 1;
  Statement stmt =
      Prepare(db.get(), "SELECT count(*) FROM " + QuoteSql(source, SqlQuote::Identifier));
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return 1;
  const sqlite3_int64 rows = sqlite3_column_int64(stmt.get(), 0);
  if (rows > INT32_MAX) return 1;
  if (className != nullptr) CopyFixed(className, kClassNameSize, listed);
  *rowCount = static_cast<int>(rows);
  return 0;
}

void FreeColumnList(PH_ColumnName* column) {
  while (column != nullptr) {
    PH_ColumnName* next = column->next;
    free(column);
    column = next;
  }
}

struct ReleaseColumnList {
  void operator()(PH_ColumnName* head) const noexcept { FreeColumnList(head); }
};
// A column list not yet handed out (not tied to any rows).
using OwnedColumnList = std::unique_ptr<PH_ColumnName, ReleaseColumnList>;

// The rows of `source` read in one statement on `db`, or nothing when they
// cannot be had, memory included: the list then still works, its values read
// one at a time.
std::shared_ptr<const StaticSnapshot> ReadRowsOrNothing(sqlite3* db, const char* source,
                                                        const std::string& listedClass,
                                                        std::vector<std::string> names) {
  try {
    return StaticSnapshot::Read(db, source, listedClass, std::move(names), kColumnTextSize - 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int ListColumns(void** columns, const char* source, const char* className) {
  if (columns == nullptr) return 1;
  *columns = nullptr;
  Database db = OpenStaticSource(source);
  if (!db) return 1;
  std::string listed;
  if (!FindSourceClass(db.get(), source, listed)) return 1;
  if (className != nullptr && !EqualsNoCase(listed, className)) return 1;
  Statement stmt = Prepare(db.get(), "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  if (!stmt || !BindText(stmt.get(), 1, source)) return 1;
  OwnedColumnList head;
  PH_ColumnName* last = nullptr;
  std::vector<std::string> names;
  for (;;) {
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    std::string_view name = rc == SQLITE_ROW ? ColumnText(stmt.get(), 0) : std::string_view{};
    // A name cut to fit the record would later select another column, or
    // none: such a table is refused.
    auto* column = rc == SQLITE_ROW && name.size() < sizeof(PH_ColumnName::name)
                       ? static_cast<PH_ColumnName*>(calloc(1, sizeof(PH_ColumnName)))
                       : nullptr;
    if (column == nullptr) return 1;
    CopyFixed(column->name, name);
    if (last == nullptr) {
      head.reset(column);
    } else {
      last->next = column;
    }
    last = column;
    names.emplace_back(name);
  }
  if (head == nullptr) return 1;  // no such table
  stmt.reset();
  // Read on the same connection as the names: the rows of the very columns
  // listed, and no second open.
  AttachSnapshot(head.get(), ReadRowsOrNothing(db.get(), source, listed, std::move(names)));
  *columns = head.release();
  return 0;
}

void ReleaseColumns(void* columns) {
  auto* head = static_cast<PH_ColumnName*>(columns);
  DetachRecords(head);
  FreeColumnList(head);
}

// One value read on its own connection: for a record the caller made
// itself, or one whose list's rows do not answer the call.
int ReadColumnFromDatabase(const char* source, char* text, std::string_view name,
                           const char* className, int row) {
  Database db = OpenStaticSource(source);
  if (!db || !SourceServes(db.get(), source, className)) return 1;
  const std::string sql = "SELECT " + QuoteSql(name, SqlQuote::Identifier) + " FROM " +
                          QuoteSql(source, SqlQuote::Identifier) +
                          " ORDER BY rowid LIMIT 1 OFFSET ?1";
  Statement stmt = Prepare(db.get(), sql);
  if (!stmt || sqlite3_bind_int64(stmt.get(), 1, row - 1) != SQLITE_OK) return 1;
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return 1;
  CopyFixed(text, kColumnTextSize, ColumnText(stmt.get(), 0));
  return 0;
}

int ReadColumnValue(const char* source, char* text, void* column, const char* className, int row) {
  if (text == nullptr) return 1;
  text[0] = '\0';
  if (column == nullptr || row < 1) return 1;
  const auto* named = static_cast<const PH_ColumnName*>(column);
  const std::string_view name = ViewFixed(named->name, sizeof(named->name));
  if (name.empty() || name.size() == sizeof(named->name)) return 1;
  switch (ServeAttached(column, source, className, row, text, kColumnTextSize)) {
    case AttachedValue::kServed:
      return 0;
    case AttachedValue::kNoSuchRow:
      return 1;
    case AttachedValue::kNotAttached:
      break;
  }
  return ReadColumnFromDatabase(source, text, name, className, row);
}

}  // namespace

}  // namespace providerhelper

using namespace providerhelper;

extern "C" int get_static_instances(const char* source, int* rowCount, char* className) {
  return AtCBoundary(1, [&] { return CountStaticRows(source, rowCount, className); });
}

extern "C" int GetColumnNames(void** columns, const char* source, const char* className) {
  return AtCBoundary(1, [&] { return ListColumns(columns, source, className); });
}

extern "C" void free_column_names(void* columns) { ReleaseColumns(columns); }

extern "C" int GetColumnValues(const char* source, char* text, void* column, const char* className,
                               int row) {
  return AtCBoundary(1, [&] { return ReadColumnValue(source, text, column, className, row); });
}
