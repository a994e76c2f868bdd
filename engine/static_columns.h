// The column list of a definition's stored rows, listed once for a whole walk
// over them, and the reading of one row through it into the request's
// property slots.
#ifndef HALVET_ENGINE_STATIC_COLUMNS_H
#define HALVET_ENGINE_STATIC_COLUMNS_H

#include "halvet/request.h"
#include "ProviderHelper.h"

namespace halvet::engine {

// Owns a column list of the helper library (released with
// free_column_names); move-only. Empty when the columns could not be listed.
class StaticColumns {
 public:
  StaticColumns() = default;
  StaticColumns(StaticColumns&& other) noexcept : first_(other.first_) { other.first_ = nullptr; }
  StaticColumns& operator=(StaticColumns&& other) noexcept;
  StaticColumns(const StaticColumns&) = delete;
  StaticColumns& operator=(const StaticColumns&) = delete;
  ~StaticColumns();

  // The columns of the rows stored under `source` for the association class
  // `tableName`. Empty when `tableName` is NULL or not the ClassName of the
  // entry at request->recordIndex (the rows of another class are never
  // read), or when the helper cannot list them.
  static StaticColumns List(const char* source, const AssocRequest* request, const char* tableName);

  explicit operator bool() const { return first_ != nullptr; }
  PH_ColumnName* first() const { return first_; }

 private:
  explicit StaticColumns(PH_ColumnName* first) : first_(first) {}
  PH_ColumnName* first_ = nullptr;
};

// Reads stored row `rowNumber` (from 1) through `columns` into the request's
// slots, column k into slot k, for the first fifteen columns; a column that
// cannot be read or converted leaves its slot as it was. -1 when `columns` is
// empty. The references it converts are the caller's to release.
int ReadStaticRow(const char* source, AssocRequest* request, const StaticColumns& columns,
                  int rowNumber, const char* tableName);

}  // namespace halvet::engine

#endif
