// The tests a converted static row must pass: its two reference classes
// against the definition's static class lists, and, for a get instance, its
// two references against the requested association path.
#include <cmpidt.h>
#include <cmpift.h>

#include "engine/engine_support.h"
#include "halvet/cimom.h"
#include "halvet/engine.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/text.h"

namespace {

using halvet::engine::EntryAt;
using halvet::engine::kFailure;
using halvet::engine::kNotThisRow;
using halvet::engine::ReferenceInSlot;

bool Lists(char** classes, int count, const char* className) {
  return halvet::FindClassName(classes, count, className) != nullptr;
}

int MatchStaticClasses(const char* leftClassName, const char* rightClassName, int entryIndex) {
  const AssociationEntry* entry = EntryAt(entryIndex);
  if (entry == nullptr || entry->StaticLeftCount <= 0) return kFailure;
  // Not symmetric: the left reference must be of a left class, the right
  // reference of a right class.
  if (!Lists(entry->StaticLeftClasses, entry->StaticLeftCount, leftClassName)) return kFailure;
  if (!Lists(entry->StaticRightClasses, entry->StaticRightCount, rightClassName)) return kFailure;
  return 0;
}

int MatchRequestedInstance(AssocRequest* request) {
  if (request == nullptr) return kFailure;
  // Each key is checked as soon as it is read, so the broker's rc of a failed
  // first read is not overwritten by a second read that succeeds.
  const CMPIObjectPath* leftKey =
      halvet::cmpi::ReferenceKey(request->objectPath, request->properties[0].name, request->status);
  if (leftKey == nullptr) return kFailure;
  const CMPIObjectPath* rightKey =
      halvet::cmpi::ReferenceKey(request->objectPath, request->properties[1].name, request->status);
  if (rightKey == nullptr) return kFailure;
  const CMPIObjectPath* left = ReferenceInSlot(request, 0);
  const CMPIObjectPath* right = ReferenceInSlot(request, 1);
  if (left == nullptr || right == nullptr) return kNotThisRow;
  if (CompareObjectPath(leftKey, left) != 0 || CompareObjectPath(rightKey, right) != 0) {
    return kNotThisRow;
  }
  return 0;
}

}  // namespace

extern "C" {

// 0 when the left class is one of the entry's StaticLeftClasses and the right
// class one of its StaticRightClasses (letter case ignored), -1 otherwise,
// also for an index outside the definition table.
int CheckForClassList(const char* leftClassName, const char* rightClassName,
                      int entryIndex) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return MatchStaticClasses(leftClassName, rightClassName, entryIndex); });
}

// 0 when the two reference keys of the requested path (named by slots 0 and
// 1) are the row's two references, 3 when they are not, -1 when a key is
// missing or is no reference.
int CheckInstanceForGetInstance(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return MatchRequestedInstance(request); });
}

}  // extern "C"
