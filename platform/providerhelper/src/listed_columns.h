// The column records of the lists GetColumnNames has handed out and not yet
// taken back, each tied to the rows read together with its list, so that a
// value asked for with such a record is served without opening the database.
#ifndef PROVIDERHELPER_LISTED_COLUMNS_H
#define PROVIDERHELPER_LISTED_COLUMNS_H

#include <cstddef>
#include <memory>

#include "ProviderHelper.h"
#include "static_snapshot.h"

namespace providerhelper {

// Ties every record of the list starting at `head` to `snapshot`, record k
// to its column k. Must be called before the list is handed out. When memory
// runs out nothing is tied: the list then works as one of records the caller
// made itself (every value read from the database).
void AttachSnapshot(const PH_ColumnName* head,
                    std::shared_ptr<const StaticSnapshot> snapshot) noexcept;

// Unties the records from `first` to the end of its list; called right before
// they are freed, so no freed record (nor a later block at its address) is
// ever taken for a listed one. The snapshot goes with its last record.
void DetachRecords(const PH_ColumnName* first) noexcept;

enum class AttachedValue {
  kNotAttached,  // not a record of a live list, or its rows do not answer this call
  kServed,       // the value is in the buffer
  kNoSuchRow,    // the rows read with the list have no row of that number
};

// Answers a value call from the rows read with `record`'s list, when
// `record` is a record of a live list, the call names the source of that
// list and a class those rows serve, and the record still names the column
// it was listed as. On kServed the value (at most textSize - 1 characters)
// is in `text`, terminated. Any number of threads may call it at once.
AttachedValue ServeAttached(const void* record, const char* source, const char* className, int row,
                            char* text, std::size_t textSize);

}  // namespace providerhelper

#endif
