// GetInstance of a dynamic association class without enumerating: the two
// reference keys of the requested path are checked against the pairing rules,
// the two end instances are fetched, and the class's plugin decides.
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
#include "support/class_list.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace {

using halvet::Contains;
using halvet::ListEntry;
using halvet::Owned;
using halvet::cmpi::ClassNameOf;
using halvet::cmpi::ReferenceKey;

constexpr int kFailure = -1;

// True when some pairing rule of `row` lists the two key classes, in either
// order. Listing is a case-sensitive substring test on the rule's text.
bool SomeRuleFits(const AssociationRow& row, const char* leftKeyClass, const char* rightKeyClass) {
  for (int k = 0; k < row.DynamicLeftCount; ++k) {
    const char* leftText = ListEntry(row.DynamicLeftClassList, row.DynamicLeftCount, k);
    const char* rightText = ListEntry(row.DynamicRightClassList, row.DynamicRightCount, k);
    if (Contains(leftText, leftKeyClass) && Contains(rightText, rightKeyClass)) return true;
    if (Contains(leftText, rightKeyClass) && Contains(rightText, leftKeyClass)) return true;
  }
  return false;
}

// The name of reference property `index` of the row, or nullptr.
const char* ReferenceName(const AssociationRow& row, int index) {
  return ListEntry(row.PropertyNames, row.PropertyCount, index);
}

// Records "Instance does not exist" (rc 1) in the status.
int NotFound(AssocRequest* request) {
  if (request->status != nullptr) {
    request->status->rc = CMPI_RC_ERR_FAILED;
    request->status->msg = CMNewString(request->broker, "Instance does not exist", nullptr);
  }
  return kFailure;
}

int ResolveGetInstance(AssocRequest* request) {
  if (request == nullptr || request->records == nullptr) return kFailure;
  const AssociationRow& row = request->records[0];

  const CMPIObjectPath* leftKey =
      ReferenceKey(request->objectPath, ReferenceName(row, 0), request->status);
  if (leftKey == nullptr) return kFailure;
  const CMPIObjectPath* rightKey =
      ReferenceKey(request->objectPath, ReferenceName(row, 1), request->status);
  if (rightKey == nullptr) return kFailure;

  const char* leftKeyClass = ClassNameOf(leftKey);
  const char* rightKeyClass = ClassNameOf(rightKey);
  if (leftKeyClass == nullptr || rightKeyClass == nullptr) return kFailure;
  if (row.DynamicLeftCount <= 0) return kFailure;
  if (!SomeRuleFits(row, leftKeyClass, rightKeyClass)) return kFailure;

  // The fetches get copies of the keys; the broker's rc of a failed copy goes
  // to the status, as that of a failed fetch does.
  Owned<CMPIObjectPath> leftClone(CMClone(leftKey, request->status));
  if (!leftClone.Usable()) return kFailure;
  Owned<CMPIObjectPath> rightClone(CMClone(rightKey, request->status));
  if (!rightClone.Usable()) return kFailure;

  Owned<CMPIInstance> leftInstance(
      CBGetInstance(request->broker, request->context, leftClone.get(), nullptr, request->status));
  if (!leftInstance) return kFailure;
  Owned<CMPIInstance> rightInstance(
      CBGetInstance(request->broker, request->context, rightClone.get(), nullptr, request->status));
  if (!rightInstance) return kFailure;

  const PluginEntry* plugin = halvet::SelectGetInstancePlugin(row.ClassName, request->broker);
  if (plugin == nullptr || plugin->condition == nullptr) return NotFound(request);
  if (halvet::definitions::OfferPair(*plugin, request, leftKeyClass, rightKeyClass,
                                     leftInstance.get(), rightInstance.get()) != 0) {
    return NotFound(request);
  }
  // Whether the fetched instances really are the keys' is decided there. An
  // accepted pair whose association instance cannot be built or filled must
  // not end as an empty success: without a broker rc of its own it is rc 1.
  const int delivered = ReturnDynamicInstance(request, leftInstance.get(), rightInstance.get());
  // The two end instances are released on return: their paths must not stay
  // in the reference slots.
  halvet::instances::ClearReferenceSlots(request);
  if (delivered == kFailure && request->status != nullptr && request->status->rc == CMPI_RC_OK) {
    request->status->rc = CMPI_RC_ERR_FAILED;
    request->status->msg =
        CMNewString(request->broker, "Unable to build the association instance", nullptr);
  }
  return 0;
}

}  // namespace

extern "C" {

// Resolves GetInstance for the first definition row (see instances.h). The
// key references and their class names belong to the requested path; the
// clones and fetched end instances are released here on every path. Writes
// the outcome into the request's status: the broker's rc of a failed key read,
// clone or fetch; rc 1 "Instance does not exist" when no plugin accepts the
// pair; unchanged (rc 0) when the keys fit no pairing rule.
int GetInstanceForAssociation(AssocRequest* request) noexcept {
  return halvet::AtCBoundary(-1, [&] { return ResolveGetInstance(request); });
}

}  // extern "C"
