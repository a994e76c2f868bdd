// The pairing layer: every left instance of an enumerated class is offered,
// together with every right instance, to the association class's "Dynamic"
// plugin, and each accepted pair is delivered.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include <optional>
#include <vector>

#include "definitions/plugin_call.h"
#include "definitions/plugin_selection.h"
#include "definitions/table_access.h"
#include "halvet/definitions.h"
#include "halvet/instances.h"
#include "halvet/plugins.h"
#include "instances/pair_delivery.h"
#include "instances/reference_slots.h"
#include "support/c_boundary.h"
#include "support/cmpi_read.h"
#include "support/text.h"

namespace {

using halvet::EqualsNoCase;
using halvet::cmpi::ClassNameOf;
using halvet::cmpi::Failed;
using halvet::cmpi::NameSpaceOf;
using halvet::instances::PairEnd;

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

// One right element as far as it has been read; what is set was read whole.
// The comparisons with the right class and the request's namespace are made
// once, when the class name and the namespace are first read.
struct RightEnd {
  const CMPIInstance* instance = nullptr;
  const CMPIObjectPath* path = nullptr;
  const char* className = nullptr;
  const char* nameSpace = nullptr;
  bool ofRightClass = false;
  bool nameSpaceCompared = false;
  bool inRequestNameSpace = false;
};

// What reading right element j allows for the left instance in hand.
enum class RightStep {
  kOffer,      // the pair goes to the plugin
  kSkip,       // a namespace is missing: this right instance is passed over
  kEndOffers,  // unreadable, or of another class: no further right instance
};

// The right array of one pairing call, read as the offers need it: its
// element count, each element's instance, path, class name and namespace,
// and the request path's namespace. These are the same for every left
// instance: what has been read whole is kept for the offers of every later
// left instance, and a read that fails is made again when the next left
// instance needs it, just as each offer would make it. Everything kept is
// borrowed from the array's instances or the request path.
class RightEnds {
 public:
  // `rightClass` is the class every right element must be of.
  RightEnds(AssocRequest* request, const CMPIArray* array, const char* rightClass)
      : request_(request), array_(array), rightClass_(rightClass) {}
  RightEnds(const RightEnds&) = delete;
  RightEnds& operator=(const RightEnds&) = delete;

  bool Usable() const { return array_ != nullptr && array_->hdl != nullptr; }

  // The plugin the pairs are offered to: the first usable "Dynamic" entry of
  // the first definition row's class, chosen once for every left instance
  // of the call (the rows do not change within it).
  const PluginEntry* Plugin() {
    if (!plugin_) {
      plugin_ = halvet::SelectDynamicPlugin(request_->records[0].ClassName, request_->broker);
    }
    return *plugin_;
  }

  // The element count; nullopt when the broker does not answer it this time.
  std::optional<CMPICount> Count() {
    if (count_) return count_;
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPICount count = CMGetArrayCount(array_, &status);
    if (status.rc != CMPI_RC_OK) return std::nullopt;
    count_ = count;
    ends_.resize(count);
    return count_;
  }

  // Reads element `j` (below Count()) as far as the offer needs: instance,
  // path and class name with the request's status (a failure ends the offers
  // of this left instance), then the namespaces of the request path and of
  // the element's path. `*end` is the element when the answer is kOffer.
  RightStep Read(CMPICount j, const RightEnd** end) {
    RightEnd& e = ends_[j];
    if (e.instance == nullptr) {
      e.instance = InstanceAt(array_, j, request_->status);
      if (e.instance == nullptr) return RightStep::kEndOffers;
    }
    if (e.path == nullptr) {
      e.path = CheckedPathOf(e.instance, request_->status);
      if (e.path == nullptr) return RightStep::kEndOffers;
    }
    if (e.className == nullptr) {
      e.className = ClassNameOf(e.path);
      if (e.className == nullptr) return RightStep::kEndOffers;
      e.ofRightClass = EqualsNoCase(e.className, rightClass_);
    }
    if (!e.ofRightClass) return RightStep::kEndOffers;
    if (requestNameSpace_ == nullptr) requestNameSpace_ = NameSpaceOf(request_->objectPath);
    if (e.nameSpace == nullptr) e.nameSpace = NameSpaceOf(e.path);
    if (requestNameSpace_ == nullptr || e.nameSpace == nullptr) return RightStep::kSkip;
    if (!e.nameSpaceCompared) {
      e.inRequestNameSpace = EqualsNoCase(e.nameSpace, requestNameSpace_);
      e.nameSpaceCompared = true;
    }
    *end = &e;
    return RightStep::kOffer;
  }

  // The request path's namespace once Read answered kOffer.
  const char* RequestNameSpace() const { return requestNameSpace_; }

 private:
  AssocRequest* request_;
  const CMPIArray* array_;
  const char* rightClass_;
  std::optional<CMPICount> count_;
  std::vector<RightEnd> ends_;
  const char* requestNameSpace_ = nullptr;
  std::optional<const PluginEntry*> plugin_;
};

int OfferLeft(AssocRequest* request, const char* leftClass, const char* rightClass,
              const CMPIInstance* leftInstance, RightEnds& rights) {
  if (request == nullptr || leftInstance == nullptr || leftInstance->hdl == nullptr) {
    return kFailure;
  }
  const CMPIObjectPath* leftPath = CheckedPathOf(leftInstance, request->status);
  if (leftPath == nullptr) return kFailure;
  const char* leftClassName = ClassNameOf(leftPath);
  if (!EqualsNoCase(leftClassName, leftClass)) return kFailure;
  const char* leftNameSpace = NameSpaceOf(leftPath);
  if (leftNameSpace == nullptr) return kFailure;

  if (request->records == nullptr) return 0;
  const PluginEntry* plugin = rights.Plugin();
  if (plugin == nullptr || plugin->condition == nullptr) return 0;
  if (!rights.Usable()) return 0;
  const std::optional<CMPICount> count = rights.Count();
  if (!count) return 0;

  const PairEnd left{leftInstance, leftPath, leftClassName};
  // Whether the left end lies in the request's namespace, known once the
  // request path's namespace has been read (by the first offer's Read).
  std::optional<bool> leftInRequestNameSpace;
  for (CMPICount j = 0; j < *count; ++j) {
    const RightEnd* right = nullptr;
    const RightStep step = rights.Read(j, &right);
    if (step == RightStep::kEndOffers) return kFailure;
    if (step == RightStep::kSkip) continue;
    if (!leftInRequestNameSpace) {
      leftInRequestNameSpace = EqualsNoCase(leftNameSpace, rights.RequestNameSpace());
    }
    // Either end in the request's namespace (any letter case).
    if (!*leftInRequestNameSpace && !right->inRequestNameSpace) continue;
    if (halvet::definitions::OfferPair(*plugin, request, leftClass, rightClass, leftInstance,
                                       right->instance) != 0) {
      continue;
    }
    const int delivered = halvet::instances::DeliverAcceptedPair(
        request, left, PairEnd{right->instance, right->path, right->className});
    // The pair's paths belong to instances of arrays the caller releases: the
    // next plugin call must not find them in the reference slots.
    halvet::instances::ClearReferenceSlots(request);
    if (delivered == kStop) return kStop;
  }
  return 0;
}

int OfferLeftArray(AssocRequest* request, const CMPIArray* leftArray, const CMPIArray* rightArray,
                   const char* leftClass, const char* rightClass) {
  if (request == nullptr) return kFailure;
  if (!IsInstanceArray(rightArray)) return 0;
  if (!IsInstanceArray(leftArray)) return 0;
  RightEnds rights(request, rightArray, rightClass);
  const CMPICount leftCount = CMGetArrayCount(leftArray, nullptr);
  for (CMPICount i = 0; i < leftCount; ++i) {
    const CMPIInstance* left = InstanceAt(leftArray, i, request->status);
    if (left == nullptr) return kFailure;
    if (OfferLeft(request, leftClass, rightClass, left, rights) == kStop) return kStop;
  }
  return 0;
}

}  // namespace

extern "C" {

// Offers every element of `leftArray` with `rightArray`. Returns 2 as soon as
// the wanted instance was delivered, -1 when a left element cannot be read
// (nothing further is offered), 0 otherwise. Arrays stay the caller's. Each
// array's count, and each right element with its path, class name and
// namespace, is read once for all the offers.
int CreateInstances(AssocRequest* request, const CMPIArray* leftArray, const CMPIArray* rightArray,
                    const char* leftClass, const char* rightClass) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return OfferLeftArray(request, leftArray, rightArray, leftClass, rightClass); });
}

// Offers one left instance with every right instance of `rightArray` to the
// first usable "Dynamic" plugin of the first definition row's class, and
// delivers accepted pairs as ReturnDynamicInstance does. -1 when the left instance is not of
// `leftClass` (a subclass instance does not pair under its parent's name) or
// cannot be read, and when a right instance cannot be read or is not of
// `rightClass` (the remaining right instances are then not offered). 0 when
// all were offered, or when there is no plugin; 2 to stop the search.
int CheckConditionForDynamic(AssocRequest* request, const char* leftClass, const char* rightClass,
                             const CMPIInstance* leftInstance,
                             const CMPIArray* rightArray) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    RightEnds rights(request, rightArray, rightClass);
    return OfferLeft(request, leftClass, rightClass, leftInstance, rights);
  });
}

}  // extern "C"
