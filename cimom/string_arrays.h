// The string arrays the binding answers with: the empty fallback and the copy
// of an array whose container is about to be released.
#ifndef HALVET_CIMOM_STRING_ARRAYS_H
#define HALVET_CIMOM_STRING_ARRAYS_H

#include <cmpidt.h>
#include <cmpift.h>

namespace halvet::cimom {

// A new array of 0 CMPI strings made by the broker (the request's memory), or
// nullptr when there is no broker or it cannot make one.
CMPIArray* EmptyStringArray(const CMPIBroker* broker);

// A new broker-made array of CMPI strings holding copies of the string
// elements of `source`; elements that hold no string stay null. nullptr when
// the copy cannot be made. `source` is only read.
CMPIArray* CopyStringArray(const CMPIBroker* broker, const CMPIArray* source);

// The text of element `index` of a string array, or nullptr when that element
// holds no string or no text.
const char* StringElementText(const CMPIArray* array, CMPICount index);

// Number of elements of `array`; 0 for a null array or a failed read.
CMPICount ElementCount(const CMPIArray* array);

}  // namespace halvet::cimom

#endif
