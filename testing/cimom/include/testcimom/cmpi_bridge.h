// Conversions between the CMPI objects of the in-memory object manager and the
// plain values of model.h, and their text forms, for tests and the host.
//
// None of these is an up-call: they neither count nor fail by injection. Each
// handle must be one made by an ObjectManager and still alive; a released one
// is a violation (see object_manager.h).
#ifndef TESTCIMOM_CMPI_BRIDGE_H
#define TESTCIMOM_CMPI_BRIDGE_H

#include <cmpidt.h>

#include <string>

#include "testcimom/model.h"

namespace testcimom {

/// Deep copies of what the handles hold. A NULL handle gives an empty value.
Path ToModel(const CMPIObjectPath* path);
Instance ToModel(const CMPIInstance* instance);
/// A CMPIData as a Value (references, instances, strings and arrays copied).
Value ToModel(const CMPIData& data);

/// Text forms (see ToText in model.h); "" for a NULL handle.
std::string PathToText(const CMPIObjectPath* path);
std::string InstanceToText(const CMPIInstance* instance);

/// The text of a CMPIString of ours; "" for NULL.
std::string StringText(const CMPIString* string);

}  // namespace testcimom

#endif
