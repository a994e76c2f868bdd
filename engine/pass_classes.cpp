// The class names standing on each end of the engine's dynamic pass: the
// source class and the far-end list for an association operation, or the
// classes of the two references of a requested association instance.
#include <cmpidt.h>
#include <cmpift.h>

#include "engine/engine_support.h"
#include "engine/name_list.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "support/cmpi_read.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/text.h"

namespace {

using halvet::ClassListGuard;
using halvet::EqualsNoCase;
using halvet::engine::EntryAt;
using halvet::engine::IsClassName;
using halvet::engine::kFailure;
using halvet::engine::NameList;

constexpr int kNothingOwned = 0;
constexpr int kBothOwned = 2;

// The outputs of one call, cleared to "no lists" until they are filled.
struct Outputs {
  char*** left;
  char*** right;
  int* rightCount;
  int* leftCount;
  int* ownership;

  void Clear() const {
    *left = nullptr;
    *right = nullptr;
    *rightCount = 0;
    *leftCount = 0;
    *ownership = kNothingOwned;
  }
};

bool IsFlag(int value) { return value == 0 || value == 1; }

// The entry of `list` equal to `className` (letter case ignored), as the list
// writes it; nullptr when there is none.
const char* FindName(const ClassListGuard& list, const char* className) {
  return halvet::FindClassName(list.list, list.count, className);
}

// Association operation: the source class alone on its own end, the far-end
// list on the other; both belong to the request.
int AssociationClasses(AssocRequest* request, const Outputs& out) {
  if (request->leftMatched == 1) {
    *out.left = &request->sourceClass;
    *out.leftCount = 1;
    *out.right = request->resultClassList;
    *out.rightCount = request->resultClassCount;
  } else if (request->rightMatched == 1) {
    *out.left = request->resultClassList;
    *out.leftCount = request->resultClassCount;
    *out.right = &request->sourceClass;
    *out.rightCount = 1;
  }
  // Filled or not, this case reports -1: the caller judges by the outputs.
  return kFailure;
}

// Requested association instance: the classes of its two reference keys, as
// the first pairing rule whose left text holds the left class writes them.
// Both one-name lists are made here (ownership 2); on failure nothing made
// here is left behind.
int InstancePathClasses(AssocRequest* request, const Outputs& out) {
  // Each key is checked as soon as it is read, so the broker's rc of a failed
  // first read is not overwritten by a second read that succeeds.
  const CMPIObjectPath* leftKey =
      halvet::cmpi::ReferenceKey(request->objectPath, request->properties[0].name, request->status);
  const char* leftClass = halvet::cmpi::ClassNameOf(leftKey);
  if (leftClass == nullptr) return kFailure;
  const CMPIObjectPath* rightKey =
      halvet::cmpi::ReferenceKey(request->objectPath, request->properties[1].name, request->status);
  const char* rightClass = halvet::cmpi::ClassNameOf(rightKey);
  if (rightClass == nullptr) return kFailure;
  const AssociationEntry* entry = EntryAt(request->recordIndex);
  if (entry == nullptr) return kFailure;

  for (int i = 0; i < entry->DynamicLeftCount; ++i) {
    ClassListGuard leftTexts;
    if (leftTexts.Split(
            halvet::ListEntry(entry->DynamicLeftClassList, entry->DynamicLeftCount, i)) != 0 ||
        leftTexts.list == nullptr) {
      return kFailure;
    }
    const char* leftName = FindName(leftTexts, leftClass);
    if (leftName == nullptr) continue;

    // Only the partner of the first matching left text is considered.
    ClassListGuard rightTexts;
    if (rightTexts.Split(
            halvet::ListEntry(entry->DynamicRightClassList, entry->DynamicRightCount, i)) != 0 ||
        rightTexts.list == nullptr) {
      return kFailure;
    }
    const char* rightName = FindName(rightTexts, rightClass);
    if (rightName == nullptr) return kFailure;
    NameList left;
    NameList right;
    if (!left.Append(leftName) || !right.Append(rightName)) return kFailure;
    left.MoveInto(out.left, out.leftCount);
    right.MoveInto(out.right, out.rightCount);
    *out.ownership = kBothOwned;
    return 0;
  }
  return kFailure;
}

int ClassesOfPass(AssocRequest* request, const Outputs& out) {
  if (request == nullptr) return kFailure;
  out.Clear();
  if (request->isAssociationCall == 1 && IsFlag(request->matchPath) && IsFlag(request->namesOnly) &&
      request->sourceClass != nullptr) {
    return AssociationClasses(request, out);
  }
  if (request->isAssociationCall == 0 && request->matchPath == 1 && request->namesOnly == 0) {
    const int rc = InstancePathClasses(request, out);
    if (rc != 0) out.Clear();
    return rc;
  }
  return kFailure;
}

int ClassesOfPassChecked(AssocRequest* request, char*** leftList, char*** rightList,
                         int* rightCount, int* leftCount, int* ownership) {
  if (leftList == nullptr || rightList == nullptr || rightCount == nullptr ||
      leftCount == nullptr || ownership == nullptr) {
    return kFailure;
  }
  return ClassesOfPass(request, Outputs{leftList, rightList, rightCount, leftCount, ownership});
}

}  // namespace

extern "C" {

// Fills the class lists of the dynamic pass (see docs/engine.md for the
// cases). The outputs are cleared first. Returns 0 only when both lists were
// made here (the instance path, ownership 2: the caller releases each name and
// the array of both); -1 otherwise, also when the association case filled the
// outputs with the request's own lists (ownership 0). On failure the lists
// are NULL, the counts and the ownership 0.
int GetClassCountForDynamic(AssocRequest* request, char*** leftList, char*** rightList,
                            int* rightCount, int* leftCount, int* ownership) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    return ClassesOfPassChecked(request, leftList, rightList, rightCount, leftCount, ownership);
  });
}

}  // extern "C"
