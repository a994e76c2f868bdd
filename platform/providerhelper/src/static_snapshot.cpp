// Reading the static rows of a source in one statement, and serving values
// from what it read.
#include "static_snapshot.h"

#include "fixed_text.h"
#include "sql_quote.h"
#include "sqlite_handles.h"

namespace providerhelper {

namespace {

// SELECT of the columns, in order, of every row of `source` in rowid order:
// the order in which the rows are numbered from 1.
std::string SelectEveryRow(std::string_view source, const std::vector<std::string>& columns) {
  std::string sql = "SELECT ";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k != 0) sql += ", ";
    // Quoting each name keeps column names with spaces or keywords inside the statement as
    // identifiers.
    sql += QuoteSql(columns[k], SqlQuote::Identifier);
  }
  // SQLite promises no row order without ORDER BY, and Value finds a row purely by its position in
  // this result.
  sql += " FROM " + QuoteSql(source, SqlQuote::Identifier) + " ORDER BY rowid";
  return sql;
}

}  // namespace

std::unique_ptr<const StaticSnapshot> StaticSnapshot::Read(sqlite3* db, std::string_view source,
                                                           std::string_view listedClass,
                                                           std::vector<std::string> columns,
                                                           std::size_t valueChars) {
  if (db == nullptr || columns.empty()) return nullptr;
  Statement stmt = Prepare(db, SelectEveryRow(source, columns));
  if (!stmt) return nullptr;
  auto snapshot = std::make_unique<StaticSnapshot>();
  const int count = static_cast<int>(columns.size());
  for (;;) {
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    // A failure part-way drops the rows gathered so far, so a snapshot holds either the whole
    // table or does not exist.
    if (rc != SQLITE_ROW) return nullptr;
    for (int k = 0; k < count; ++k) {
      const std::string_view text = ColumnText(stmt.get(), k);
      // Appending copies the text, since SQLite's own column buffer lasts only until the next
      // step. With two columns and the rows ("ab", "") and ("c", "d"), texts_ becomes "abcd" and
      // ends_ becomes 2, 2, 3, 4.
      snapshot->texts_.append(text.substr(0, valueChars));
      snapshot->ends_.push_back(snapshot->texts_.size());
    }
  }
  snapshot->source_.assign(source);
  snapshot->listedClass_.assign(listedClass);
  snapshot->columns_ = std::move(columns);
  return snapshot;
}

bool StaticSnapshot::Serves(std::string_view source, const char* className) const {
  // The source must match byte for byte, while the class ignores letter case and a null class
  // matches whatever class was listed.
  return source == source_ && (className == nullptr || EqualsNoCase(listedClass_, className));
}

std::optional<std::string_view> StaticSnapshot::Value(std::size_t column, int row) const {
  // The column check matters because a column past the end would otherwise land on a value of the
  // next row.
  if (row < 1 || column >= columns_.size()) return std::nullopt;
  const std::size_t rowIndex = static_cast<std::size_t>(row) - 1;
  if (rowIndex >= RowCount()) return std::nullopt;
  // With two columns, column 0 of row 2 gives k = 2: it begins at ends_[1] and ends at ends_[2],
  // which for ends 2, 2, 3, 4 is the one character at offset 2.
  const std::size_t k = rowIndex * columns_.size() + column;
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::string_view{texts_}.substr(begin, ends_[k] - begin);
}

}  // namespace providerhelper
