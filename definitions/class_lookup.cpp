// Lookups in the global definition table: the entry of a class, and copying
// an entry's properties into a request.
#include <cstring>

#include "definitions/table_access.h"
#include "halvet/definitions.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace halvet::definitions {
namespace {

constexpr const char kTooManyProperties[] = "Maximum property count reached";

int FindClass(const char* className) {
  // The table first: its count is valid once the table is seen.
  const AssociationEntry* table = PublishedTable();
  const int count = PublishedCount();
  if (className == nullptr || table == nullptr || count < 1) return -1;
  int found = -1;
  // The last matching entry wins.
  for (int i = 0; i < count; ++i) {
    const char* entryClass = table[i].ClassName;
    if (entryClass[0] == '\0') continue;
    if (EqualsNoCase(className, entryClass)) found = i;
  }
  return found;
}

int CopyProperties(AssocRequest* request, int index) {
  // Callers must pass a valid index; an invalid one is refused rather than
  // read out of bounds.
  const AssociationEntry* table = PublishedTable();
  if (request == nullptr || table == nullptr || index < 0 || index >= PublishedCount()) {
    return -1;
  }
  const AssociationEntry& entry = table[index];
  if (entry.PropertyCount >= HALVET_PROPERTY_SLOTS) {
    request->errorCode = CMPI_RC_ERR_FAILED;
    request->errorMessage = kTooManyProperties;
    return -1;
  }
  const int count =
      entry.Properties != nullptr && entry.PropertyCount > 0 ? entry.PropertyCount : 0;
  if (count > 0) {
    std::memcpy(request->properties, entry.Properties,
                static_cast<std::size_t>(count) * sizeof(PropertySlot));
  }
  request->propertyCount = count;
  return 0;
}

}  // namespace
}  // namespace halvet::definitions

extern "C" HALVET_EXPORT int Map_Class(const char* className) noexcept {
  return halvet::AtCBoundary(-1, [&] { return halvet::definitions::FindClass(className); });
}

extern "C" HALVET_EXPORT int GetCurrentPropertyList(AssocRequest* request, int index) noexcept {
  return halvet::AtCBoundary(-1,
                             [&] { return halvet::definitions::CopyProperties(request, index); });
}
