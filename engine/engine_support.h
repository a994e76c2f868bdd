// What the files of the exported engine share: the definition entry a request
// names, the engine's result codes, the error pair, and the reference slots.
#ifndef HALVET_ENGINE_ENGINE_SUPPORT_H
#define HALVET_ENGINE_ENGINE_SUPPORT_H

#include <cmpidt.h>
#include <cmpift.h>

#include "definitions/table_access.h"
#include "halvet/definitions.h"
#include "halvet/request.h"
#include "support/text.h"

namespace halvet::engine {

inline constexpr int kFailure = -1;
// The single wanted instance was delivered: the search is over.
inline constexpr int kStop = 2;
// A static row that does not answer the operation in progress.
inline constexpr int kNotThisRow = 3;

// Where the source may stand, as the role mapping answers it.
inline constexpr int kSourceLeft = 0;
inline constexpr int kSourceRight = 1;
inline constexpr int kBothEnds = 2;

// The entry of the global definition table at `index`; nullptr when the table
// is not built or the index lies outside it. Every engine function reads its
// entry through here, so no caller-supplied index is ever used unchecked.
inline AssociationEntry* EntryAt(int index) {
  AssociationEntry* table = halvet::definitions::PublishedTable();
  if (table == nullptr || index < 0 || index >= halvet::definitions::PublishedCount()) {
    return nullptr;
  }
  return &table[index];
}

// Records the error pair a client must see; returns kFailure.
inline int Fail(AssocRequest* request, int code, const char* message) {
  request->errorCode = code;
  request->errorMessage = message;
  return kFailure;
}

using halvet::IsClassName;

// The object path held by reference slot `slot` (0 or 1), or nullptr when the
// slot holds no usable reference. A slot whose type is not a reference never
// reads as a path, whatever its value holds.
inline CMPIObjectPath* ReferenceInSlot(const AssocRequest* request, int slot) {
  const CMPIData& data = request->properties[slot].data;
  if (data.type != CMPI_ref) return nullptr;
  CMPIObjectPath* path = data.value.ref;
  return path != nullptr && path->hdl != nullptr ? path : nullptr;
}

}  // namespace halvet::engine

#endif
