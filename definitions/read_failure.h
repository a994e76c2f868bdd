// How the read operations report definition rows that the helper library
// could not deliver.
#ifndef HALVET_DEFINITIONS_READ_FAILURE_H
#define HALVET_DEFINITIONS_READ_FAILURE_H

namespace halvet::definitions {

// True when get_association_data answered `answer` for a read that failed
// (the library answers 1; any answer but 0 is taken as a failure). A failed
// read says nothing about the class: it must never be answered as a class
// without definition, which only a read that succeeded with no row is.
constexpr bool DefinitionReadFailed(int answer) { return answer != 0; }

// The message of the rc 1 (CMPI_RC_ERR_FAILED) that every read operation of
// the instance and the association interface answers, without closing its
// result, when the helper library could not read the definition rows: a
// database it refuses, cannot open or cannot read whole (not SQLite, corrupt,
// locked by a writer, memory exhausted, a column the query needs missing).
inline constexpr char kDefinitionsUnreadable[] = "Unable to read the association definitions";

}  // namespace halvet::definitions

#endif
