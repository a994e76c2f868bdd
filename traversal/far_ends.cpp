// The far ends of one accepted entry: their classes (narrowed to the classes
// registered in the result class's hierarchy when a result class is given),
// their instances fetched through the helper library, and each instance put
// to the association class's plugin together with the source instance.
#include <cmpidt.h>
#include <cmpift.h>
#include <cmpimacs.h>

#include "cimom/string_arrays.h"
#include "definitions/plugin_call.h"
#include "definitions/table_access.h"
#include "halvet/cimom.h"
#include "halvet/definitions.h"
#include "halvet/plugins.h"
#include "halvet/traversal.h"
#include "instances/reference_slots.h"
#include "ProviderHelper.h"
#include "definitions/plugin_selection.h"
#include "support/c_boundary.h"
#include "support/class_list.h"
#include "support/cmpi_ref.h"
#include "support/text.h"
#include "traversal/result_production.h"

namespace {

using halvet::EqualsNoCase;
using halvet::Owned;
using halvet::traversal::OperationReadings;

constexpr int kFailure = -1;
constexpr const char kCimv2[] = "root/cimv2";
constexpr const char kInterop[] = "root/interop";
constexpr const char kNoMemoryForFarEnds[] = "Out of memory reading the far-end class list";

// Fetches the instances of far-end class `farClass` through the scratch path
// and offers them. The scratch path is first pointed at the class in the
// namespace the class lives in; when the broker refuses either change the
// path would still name another class, so the class yields nothing. The
// instance array is released here, and with it the instances whose paths the
// reference slots may hold, so the slots are cleared.
void ServeFarClass(AssocRequest* request, OperationReadings& readings, CMPIObjectPath* scratch,
                   const char* farClass, CMPIInstance* source) {
  if (CMSetClassName(scratch, farClass).rc != CMPI_RC_OK) return;
  if (CMSetNameSpace(scratch, CPL_GetNameSpace(farClass)).rc != CMPI_RC_OK) return;
  Owned<CMPIArray> farInstances(
      PH_GetInstArray(scratch, request->broker, request->context, request->propertyList));
  if (!farInstances) return;
  halvet::traversal::OfferFarInstances(request, readings, farInstances.get(), source,
                                       request->sourceClass, farClass);
  farInstances.Reset();
  halvet::instances::ClearReferenceSlots(request);
}

// Serves `farClass` once for every name of `registered` equal to it (letter
// case ignored). The array is walked while the index is below its count as
// read at each step; elements without text are passed over.
void ServePerRegisteredName(AssocRequest* request, OperationReadings& readings,
                            CMPIObjectPath* scratch, const char* farClass, CMPIInstance* source,
                            const CMPIArray* registered) {
  for (CMPICount i = 0; i < halvet::cimom::ElementCount(registered); ++i) {
    const char* name = halvet::cimom::StringElementText(registered, i);
    if (name == nullptr || name[0] == '\0') continue;
    if (EqualsNoCase(name, farClass)) ServeFarClass(request, readings, scratch, farClass, source);
  }
}

using halvet::IsClassName;

// The instance held by element `index`, the broker's rc landing in the
// request's status; nullptr when the element holds no usable instance.
CMPIInstance* InstanceAt(AssocRequest* request, const CMPIArray* array, CMPICount index) {
  CMPIData element = CMGetArrayElementAt(array, index, request->status);
  if (element.type != CMPI_instance || (element.state & CMPI_nullValue) != 0) return nullptr;
  CMPIInstance* instance = element.value.inst;
  if (instance == nullptr || instance->hdl == nullptr) return nullptr;
  return instance;
}

}  // namespace

namespace halvet::traversal {

int ServeFarEnds(AssocRequest* request, OperationReadings& readings, CMPIObjectPath* scratchPath,
                 const char* farClassListText, const char* resultClassFilter,
                 CMPIInstance* sourceInstance) {
  if (request == nullptr || scratchPath == nullptr || scratchPath->hdl == nullptr) {
    return kFailure;
  }
  halvet::ClassListGuard farClasses;
  if (farClasses.Split(farClassListText) != 0) {
    // The entry's far ends are unknown: the client must not read the
    // deliveries as complete.
    request->errorCode = CMPI_RC_ERR_FAILED;
    request->errorMessage = kNoMemoryForFarEnds;
    return kFailure;
  }

  Owned<CMPIArray> registeredCimv2;
  Owned<CMPIArray> registeredInterop;
  if (resultClassFilter != nullptr) {
    registeredCimv2.Reset(
        GetAllRegisteredClasses(request->broker, request->context, resultClassFilter, kCimv2));
    registeredInterop.Reset(
        GetAllRegisteredClasses(request->broker, request->context, resultClassFilter, kInterop));
    if (!registeredCimv2 || !registeredInterop) return kFailure;
  }

  for (int k = 0; k < farClasses.count; ++k) {
    const char* farClass = farClasses.list != nullptr ? farClasses.list[k] : nullptr;
    if (!IsClassName(farClass)) continue;
    if (resultClassFilter == nullptr) {
      ServeFarClass(request, readings, scratchPath, farClass, sourceInstance);
      continue;
    }
    // A far class is served once per report of it as registered: a name
    // reported in both namespaces is served twice.
    ServePerRegisteredName(request, readings, scratchPath, farClass, sourceInstance,
                           registeredCimv2.get());
    ServePerRegisteredName(request, readings, scratchPath, farClass, sourceInstance,
                           registeredInterop.get());
  }
  return 0;
}

int OfferFarInstances(AssocRequest* request, OperationReadings& readings, CMPIArray* farInstances,
                      CMPIInstance* sourceInstance, const char* sourceClassName,
                      const char* farClassName) {
  if (request == nullptr) return kFailure;
  // The selection answers no entry also for a table without entries; it may
  // load a table that a failed load left out.
  const PluginEntry* plugin = halvet::SelectAssociationPlugin(request->className, request->broker);
  if (plugin == nullptr || plugin->condition == nullptr) return kFailure;
  if (farInstances == nullptr || farInstances->hdl == nullptr) return 0;

  for (CMPICount i = 0; i < CMGetArrayCount(farInstances, request->status); ++i) {
    CMPIInstance* far = InstanceAt(request, farInstances, i);
    if (far == nullptr) continue;
    if (request->leftMatched == 1) {
      if (halvet::definitions::OfferPair(*plugin, request, sourceClassName, farClassName,
                                         sourceInstance, far) == 0) {
        DeliverPair(request, readings, sourceInstance, far);
      }
    } else if (request->rightMatched == 1) {
      if (halvet::definitions::OfferPair(*plugin, request, farClassName, sourceClassName, far,
                                         sourceInstance) == 0) {
        DeliverPair(request, readings, far, sourceInstance);
      }
    }
  }
  return 0;
}

}  // namespace halvet::traversal

extern "C" {

// Serves the far ends of one accepted entry (see traversal.h). The class
// list, the registered-class arrays and every instance array are released
// here. Returns -1, serving nothing, when a registered-class list for the
// result class cannot be had, or the far-end class list cannot be read whole
// (out of memory: errorCode 1 "Out of memory reading the far-end class list"
// is recorded); 0 otherwise, whatever was delivered.
int CreateInstancesAssoc(AssocRequest* request, CMPIObjectPath* scratchPath,
                         const char* farClassListText, const char* resultClassFilter,
                         CMPIInstance* sourceInstance) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    if (request == nullptr) return -1;
    OperationReadings readings(request, sourceInstance);
    return halvet::traversal::ServeFarEnds(request, readings, scratchPath, farClassListText,
                                           resultClassFilter, sourceInstance);
  });
}

// Puts each far-end instance to the plugin of the request's association
// class (the first entry for that class decides), in left/right order as
// leftMatched and rightMatched say, and delivers every accepted pair through
// BrokerResponse, whose answer is not examined. The class names handed to the
// plugin are the source class and the far class from the list. Returns -1
// when there is no usable plugin, 0 otherwise. The array stays the caller's.
int ReturnAssocInstances(AssocRequest* request, CMPIArray* farInstances,
                         CMPIInstance* sourceInstance, const char* sourceClassName,
                         const char* farClassName) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    if (request == nullptr) return -1;
    OperationReadings readings(request, sourceInstance);
    return halvet::traversal::OfferFarInstances(request, readings, farInstances, sourceInstance,
                                                sourceClassName, farClassName);
  });
}

}  // extern "C"
