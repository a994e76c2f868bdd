// The definition rows of one request: read through the helper library, or
// copied from the rows the provider keeps per query while the association
// database is unchanged.
#ifndef HALVET_DEFINITIONS_ROW_CACHE_H
#define HALVET_DEFINITIONS_ROW_CACHE_H

#include "halvet/definitions.h"

namespace halvet::definitions {

// How many query texts the provider keeps rows of at most; a new one then
// takes the place of the one used least recently.
inline constexpr int kKeptQueries = 64;

struct DefinitionRowsAccess;

// The rows one request reads, owned until Release or destruction. They are
// either the helper library's own answer, released with FreeDBData exactly
// once, or a copy of the provider's (row_copy.h), released with free; the
// request may read and write them either way, and no other request sees
// what it writes. Move-only.
class DefinitionRows {
 public:
  DefinitionRows() noexcept = default;
  DefinitionRows(const DefinitionRows&) = delete;
  DefinitionRows& operator=(const DefinitionRows&) = delete;
  DefinitionRows(DefinitionRows&& other) noexcept;
  DefinitionRows& operator=(DefinitionRows&& other) noexcept;
  ~DefinitionRows() { Release(); }

  // The rows, borrowed (NULL for none), and their number, as
  // get_association_data would have answered them.
  AssociationRow* rows() const noexcept { return rows_; }
  int count() const noexcept { return count_; }

  // Releases the rows now; afterwards rows() is NULL and count() 0. A second
  // call does nothing.
  void Release() noexcept;

 private:
  friend struct DefinitionRowsAccess;
  enum class Source : unsigned char { kNone, kHelper, kCopy };

  AssociationRow* rows_ = nullptr;
  int count_ = 0;
  Source source_ = Source::kNone;
};

// Reads the rows that `query`, a select on table `association`, delivers into
// `rows` (whatever `rows` held is released first) and answers as
// get_association_data answers: 0 when they were read (no row: NULL and 0),
// the helper library's failure answer otherwise.
//
// The rows of up to kKeptQueries query texts are kept and handed out again,
// as copies, while the association database (database_path.h) stays in the
// state they were read in (database_state.h: same file, size, modification
// and change time) and still passes the trust rule; the helper library stays
// the only reader of the file. Rows are kept only when the file was in the
// same state before and after the helper's read, and that state was settled
// when the read began. A file in another state drops everything kept; so do
// a file the trust rule refuses, or that cannot be examined, and any failed
// read of the helper, which then answer as the helper answers. When a copy
// cannot be made, the helper is asked as if nothing were kept.
//
// Safe to call from any number of request threads at once: each sees either
// the rows kept of one state of the file or the helper's own answer, never a
// part of both. Never throws.
int ReadDefinitionRows(const char* query, DefinitionRows& rows) noexcept;

}  // namespace halvet::definitions

#endif
