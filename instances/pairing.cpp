// The pairing layer: every left instance of an enumerated class is offered,
// together with every right instance, to the association class's "Dynamic"
// plugin, and each accepted pair is delivered.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "definitions/plugin_call.h"
#include "definitions/table_access.h"
#include "halvet/definitions.h"
#include "halvet/instances.h"
#include "halvet/plugins.h"
#include "support/cmpi_read.h"
#include "instances/reference_slots.h"
#include "definitions/plugin_selection.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace {

using halvet::EqualsNoCase;
using halvet::cmpi::ClassNameOf;
using halvet::cmpi::Failed;
using halvet::cmpi::NameSpaceOf;

constexpr int kFailure = -1;
constexpr int kStop = 2;

// Element `index` of an instance array, the broker's rc landing in `status`;
// nullptr when the read fails or yields no usable instance.
const CMPIInstance* InstanceAt(const CMPIArray* array, CMPICount index, CMPIStatus* status) {
  CMPIData element = CMGetArrayElementAt(array, index, status);
  if (Failed(status)) return nullptr;
  const CMPIInstance* instance = element.value.inst;
  if (instance == nullptr || instance->hdl == nullptr) return nullptr;
  return instance;
}

// The object path of an instance when the broker answers it without failure.
const CMPIObjectPath* CheckedPathOf(const CMPIInstance* instance, CMPIStatus* status) {
  const CMPIObjectPath* path = CMGetObjectPath(instance, status);
  if (Failed(status) || path == nullptr || path->hdl == nullptr) return nullptr;
  return path;
}

bool IsInstanceArray(const CMPIArray* array) {
  return array != nullptr && array->hdl != nullptr &&
         CMGetArrayType(array, nullptr) == CMPI_instance;
}

// True when either end lies in `requestNameSpace` (any letter case).
bool EitherEndInNameSpace(const char* leftNameSpace, const char* rightNameSpace,
                          const char* requestNameSpace) {
  return EqualsNoCase(leftNameSpace, requestNameSpace) ||
         EqualsNoCase(rightNameSpace, requestNameSpace);
}

int OfferLeftArray(AssocRequest* request, const CMPIArray* leftArray, const CMPIArray* rightArray,
                   const char* leftClass, const char* rightClass) {
  if (request == nullptr) return kFailure;
  if (!IsInstanceArray(rightArray)) return 0;
  if (!IsInstanceArray(leftArray)) return 0;
  for (CMPICount i = 0; i < CMGetArrayCount(leftArray, nullptr); ++i) {
    const CMPIInstance* left = InstanceAt(leftArray, i, request->status);
    if (left == nullptr) return kFailure;
    if (CheckConditionForDynamic(request, leftClass, rightClass, left, rightArray) == kStop) {
      return kStop;
    }
  }
  return 0;
}

int OfferLeftInstance(AssocRequest* request, const char* leftClass, const char* rightClass,
                      const CMPIInstance* leftInstance, const CMPIArray* rightArray) {
  if (request == nullptr || leftInstance == nullptr || leftInstance->hdl == nullptr) {
    return kFailure;
  }
  const CMPIObjectPath* leftPath = CheckedPathOf(leftInstance, request->status);
  if (leftPath == nullptr) return kFailure;
  if (!EqualsNoCase(ClassNameOf(leftPath), leftClass)) return kFailure;
  const char* leftNameSpace = NameSpaceOf(leftPath);
  if (leftNameSpace == nullptr) return kFailure;

  if (request->records == nullptr) return 0;
  const PluginEntry* plugin =
      halvet::SelectDynamicPlugin(request->records[0].ClassName, request->broker);
  if (plugin == nullptr || plugin->condition == nullptr) return 0;
  if (rightArray == nullptr || rightArray->hdl == nullptr) return 0;

  for (CMPICount j = 0; j < CMGetArrayCount(rightArray, nullptr); ++j) {
    const CMPIInstance* right = InstanceAt(rightArray, j, request->status);
    if (right == nullptr) return kFailure;
    const CMPIObjectPath* rightPath = CheckedPathOf(right, request->status);
    if (rightPath == nullptr) return kFailure;
    if (!EqualsNoCase(ClassNameOf(rightPath), rightClass)) return kFailure;

    const char* requestNameSpace = NameSpaceOf(request->objectPath);
    const char* rightNameSpace = NameSpaceOf(rightPath);
    if (requestNameSpace == nullptr || rightNameSpace == nullptr) continue;
    if (!EitherEndInNameSpace(leftNameSpace, rightNameSpace, requestNameSpace)) continue;

    if (halvet::definitions::OfferPair(*plugin, request, leftClass, rightClass, leftInstance,
                                       right) != 0) {
      continue;
    }
    const int delivered = ReturnDynamicInstance(request, leftInstance, right);
    // The pair's paths belong to instances of arrays the caller releases: the
    // next plugin call must not find them in the reference slots.
    halvet::instances::ClearReferenceSlots(request);
    if (delivered == kStop) return kStop;
  }
  return 0;
}

}  // namespace

extern "C" {

// Offers every element of `leftArray` with `rightArray`. Returns 2 as soon as
// the wanted instance was delivered, -1 when a left element cannot be read
// (nothing further is offered), 0 otherwise. Arrays stay the caller's.
int CreateInstances(AssocRequest* request, const CMPIArray* leftArray, const CMPIArray* rightArray,
                    const char* leftClass, const char* rightClass) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return OfferLeftArray(request, leftArray, rightArray, leftClass, rightClass); });
}

// Offers one left instance with every right instance of `rightArray` to the
// first usable "Dynamic" plugin of the first definition row's class, and hands
// accepted pairs to ReturnDynamicInstance. -1 when the left instance is not of
// `leftClass` (a subclass instance does not pair under its parent's name) or
// cannot be read, and when a right instance cannot be read or is not of
// `rightClass` (the remaining right instances are then not offered). 0 when
// all were offered, or when there is no plugin; 2 to stop the search.
int CheckConditionForDynamic(AssocRequest* request, const char* leftClass, const char* rightClass,
                             const CMPIInstance* leftInstance,
                             const CMPIArray* rightArray) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    return OfferLeftInstance(request, leftClass, rightClass, leftInstance, rightArray);
  });
}

}  // extern "C"
