// String arrays of the binding: the empty answer, copying, element access.
#include "cimom/string_arrays.h"

#include <cmpimacs.h>

namespace halvet::cimom {
namespace {

bool HoldsString(const CMPIData& data) {
  return data.type == CMPI_string && (data.state & CMPI_nullValue) == 0 &&
         data.value.string != nullptr;
}

}  // namespace

CMPIArray* EmptyStringArray(const CMPIBroker* broker) {
  if (broker == nullptr || broker->eft == nullptr) return nullptr;
  return broker->eft->newArray(broker, 0, CMPI_string, nullptr);
}

CMPICount ElementCount(const CMPIArray* array) {
  if (array == nullptr || array->ft == nullptr) return 0;
  CMPIStatus status = {CMPI_RC_OK, nullptr};
  CMPICount count = array->ft->getSize(array, &status);
  return status.rc == CMPI_RC_OK ? count : 0;
}

CMPIArray* CopyStringArray(const CMPIBroker* broker, const CMPIArray* source) {
  if (broker == nullptr || broker->eft == nullptr || source == nullptr) return nullptr;
  const CMPICount count = ElementCount(source);
  CMPIStatus status = {CMPI_RC_OK, nullptr};
  CMPIArray* copy = broker->eft->newArray(broker, count, CMPI_string, &status);
  if (copy == nullptr) return nullptr;
  if (status.rc != CMPI_RC_OK) {
    // An array made despite a failing status is not handed out: it is ours.
    if (copy->ft != nullptr) copy->ft->release(copy);
    return nullptr;
  }
  for (CMPICount i = 0; i < count; ++i) {
    CMPIData element = source->ft->getElementAt(source, i, &status);
    if (status.rc != CMPI_RC_OK || !HoldsString(element)) continue;
    // Setting a string element copies it into the new array, so the copy
    // outlives the container that held the original.
    copy->ft->setElementAt(copy, i, &element.value, CMPI_string);
  }
  return copy;
}

const char* StringElementText(const CMPIArray* array, CMPICount index) {
  if (array == nullptr || array->ft == nullptr) return nullptr;
  CMPIStatus status = {CMPI_RC_OK, nullptr};
  CMPIData element = array->ft->getElementAt(array, index, &status);
  if (status.rc != CMPI_RC_OK || !HoldsString(element)) return nullptr;
  // The element's text is read with CMGetCharPtr, without a broker call.
  return CMGetCharPtr(element.value.string);
}

}  // namespace halvet::cimom
