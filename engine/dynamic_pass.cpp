// The engine's dynamic pass: the instances of both ends gathered as instance
// arrays (the source object alone on its own end) and every pair of a left and
// a right array handed to the pairing layer, which asks the plugin and
// delivers.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <vector>

#include "engine/engine_support.h"
#include "halvet/definitions.h"
#include "halvet/engine.h"
#include "halvet/instances.h"
#include "instances/class_instances.h"
#include "support/cmpi_read.h"
#include "instances/invocation_flags.h"
#include "support/c_boundary.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace {

using halvet::EqualsNoCase;
using halvet::Owned;
using halvet::engine::Fail;
using halvet::engine::IsClassName;
using halvet::engine::kFailure;
using halvet::engine::kStop;
using halvet::instances::DeepInheritanceScope;

constexpr const char kInvalidRecord[] = "Invalid association record";
constexpr const char kPairingFailed[] = "Error in CreateInstances";

// The class lists of the pass; releases those the ownership names when the
// pass ends.
struct PassClasses {
  char** left = nullptr;
  char** right = nullptr;
  int leftCount = 0;
  int rightCount = 0;
  int ownership = 0;

  PassClasses() = default;
  PassClasses(const PassClasses&) = delete;
  PassClasses& operator=(const PassClasses&) = delete;
  ~PassClasses() {
    if (ownership >= 1) FreeClassList(&left, &leftCount);
    if (ownership >= 2) FreeClassList(&right, &rightCount);
  }
};

// The instances of `className` in the namespace the class lives in, through
// the helper library; an empty guard when the class path cannot be made or
// the helper finds nothing.
Owned<CMPIArray> EnumerateClass(AssocRequest* request, const char* className) {
  if (!IsClassName(className)) return {};
  return halvet::instances::EnumerateClassInstances(request, className);
}

// The array of one end class: on the source's own end (a one-class end whose
// match flag is set) the source object alone, when the class is the source
// path's class, and no array otherwise; on the other end every instance of
// the class. False when the source object cannot be had (the pass fails).
bool EndArray(AssocRequest* request, const char* className, bool sourceEnd,
              Owned<CMPIArray>& array) {
  if (!sourceEnd) {
    array = EnumerateClass(request, className);
    return true;
  }
  if (!EqualsNoCase(halvet::cmpi::ClassNameOf(request->objectPath), className)) return true;
  array.Reset(GetCMPIArray(request));
  return static_cast<bool>(array);
}

int RunPass(AssocRequest* request) {
  const CMPIObjectPath* source = request->objectPath;
  const char* nameSpace = source != nullptr && source->hdl != nullptr
                              ? halvet::cmpi::NameSpaceOf(source, request->status)
                              : nullptr;
  if (!IsClassName(nameSpace)) return kFailure;

  PassClasses classes;
  GetClassCountForDynamic(request, &classes.left, &classes.right, &classes.rightCount,
                          &classes.leftCount, &classes.ownership);
  if (classes.left == nullptr || classes.right == nullptr || classes.leftCount <= 0 ||
      classes.rightCount <= 0) {
    return Fail(request, CMPI_RC_ERR_FAILED, kInvalidRecord);
  }

  // A table that cannot be allocated ends the pass at the entry's guard:
  // -1 with the error pair unchanged.
  std::vector<Owned<CMPIArray>> rightArrays(static_cast<std::size_t>(classes.rightCount));

  // The widened flags are in force only while instances are fetched; the
  // scopes put the saved value back on every path, failures included.
  const halvet::instances::SavedFlags savedFlags =
      halvet::instances::ReadInvocationFlags(request->context);
  {
    DeepInheritanceScope deep(request->context, savedFlags);
    const bool sourceRight = classes.rightCount == 1 && request->rightMatched == 1;
    for (int k = 0; k < classes.rightCount; ++k) {
      if (!EndArray(request, classes.right[k], sourceRight, rightArrays[k])) return kFailure;
    }
  }

  const bool sourceLeft = classes.leftCount == 1 && request->leftMatched == 1;
  for (int j = 0; j < classes.leftCount; ++j) {
    Owned<CMPIArray> leftArray;
    {
      DeepInheritanceScope deep(request->context, savedFlags);
      if (!EndArray(request, classes.left[j], sourceLeft, leftArray)) return kFailure;
    }
    if (!leftArray.Usable()) continue;
    for (int k = 0; k < classes.rightCount; ++k) {
      if (!rightArrays[k].Usable()) continue;
      const int rc = CreateInstances(request, leftArray.get(), rightArrays[k].get(),
                                     classes.left[j], classes.right[k]);
      if (rc == kStop) return kStop;
      if (rc != 0) {
        Fail(request, CMPI_RC_ERR_FAILED, kPairingFailed);
        return rc;
      }
    }
  }

  // Failures met on single candidates do not fail the pass: the rc is reset,
  // and the rest of the status stays as the broker calls left it.
  if (request->status != nullptr) request->status->rc = CMPI_RC_OK;
  return 0;
}

int RunRequestPass(AssocRequest* request) {
  if (request == nullptr) return kFailure;
  return RunPass(request);
}

}  // namespace

extern "C" {

// The dynamic pass over the classes GetClassCountForDynamic names: 0 when
// every pair was handed on, 2 when the pairing layer stopped after the wanted
// instance, -1 (or the pairing layer's failure value) otherwise, with the
// error pair set where docs/engine.md says. Every array and every list the
// pass made is released on every path, and "CMPIInvocationFlags" holds its
// saved value again when the pass returns.
int CreateDynamicInstances_Associations(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return RunRequestPass(request); });
}

}  // extern "C"
