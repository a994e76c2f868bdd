// The static rows of one source as a single statement read them: every row's
// column texts, kept so that each value is served without going back to the
// database.
#ifndef PROVIDERHELPER_STATIC_SNAPSHOT_H
#define PROVIDERHELPER_STATIC_SNAPSHOT_H

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace providerhelper {

// Immutable once read, so any number of threads may read it at once.
class StaticSnapshot {
 public:
  // No rows, no columns: serves nothing. Read makes the ones in use.
  StaticSnapshot() = default;

  // Reads every row of table `source` on `db`, in rowid order, the columns
  // `columns` in that order, in one statement. `listedClass` is the class
  // static_sources lists for the source on the same connection. Each value is
  // kept as GetColumnValues delivers it: NULL as the empty text, at most
  // `valueChars` characters. Empty when SQLite refuses the statement or a step
  // fails (a table WITHOUT ROWID, a column dropped since it was listed): the
  // values are then read one at a time. Throws std::bad_alloc when memory
  // runs out.
  static std::unique_ptr<const StaticSnapshot> Read(sqlite3* db, std::string_view source,
                                                    std::string_view listedClass,
                                                    std::vector<std::string> columns,
                                                    std::size_t valueChars);

  // True when a value call for `source` (the same text the rows were read
  // for) and `className` (NULL, or the listed class in any letter case) may
  // be answered from these rows, as the database answered it when they were
  // read.
  bool Serves(std::string_view source, const char* className) const;

  std::size_t ColumnCount() const { return columns_.size(); }
  std::string_view ColumnName(std::size_t column) const { return columns_[column]; }
  std::size_t RowCount() const { return columns_.empty() ? 0 : ends_.size() / columns_.size(); }

  // The text of column `column` (below ColumnCount) in row `row` (from 1);
  // nullopt when there is no such row.
  std::optional<std::string_view> Value(std::size_t column, int row) const;

 private:
  std::string source_;
  std::string listedClass_;
  std::vector<std::string> columns_;
  // Every value, row after row, one after the other; ends_[k] is where value
  // k ends (row-major), so value k starts where value k - 1 ends.
  std::string texts_;
  std::vector<std::size_t> ends_;
};

}  // namespace providerhelper

#endif
