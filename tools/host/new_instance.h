// Turning the property values of `ci` and `mi` into the instance handed to
// the provider, with CIM types taken from the repository where it knows them.
#ifndef HALVET_TOOLS_HOST_NEW_INSTANCE_H
#define HALVET_TOOLS_HOST_NEW_INSTANCE_H

#include <optional>
#include <string>
#include <vector>

#include "assignments.h"
#include "testcimom/model.h"
#include "testcimom/object_manager.h"

namespace host {

// Converts one typed-in value to a CIM value of `type`; false with `error` set
// when the text does not fit the type (a number out of range, a bad boolean,
// a reference that is no path).
bool ConvertValue(const ValueText& text, CMPIType type, testcimom::Value& out, std::string& error);

// A value whose type nobody told: quoted text is a string; bare true/false a
// boolean; a bare integer uint64 (sint64 when negative); another bare number
// real64; bare text that reads as an object path with keys a reference;
// anything else a string.
testcimom::Value InferValue(const ValueText& text);

// The instance for a create or modify at `path`: the path's keys as
// properties, then every assignment. The type of an assignment is, in this
// order: the one typed after its name ("Name:uint16=2"); the type the stored
// instance at `path` has for it; the type another stored instance of the class
// has for it; the CIM schema type of the subscription properties the provider
// reads (CIM_IndicationSubscription.SubscriptionState is uint16); else inferred
// from the text. Returns nothing and sets `error` on a value that does not fit.
std::optional<testcimom::Instance> BuildInstance(const testcimom::ObjectManager& om,
                                                 const testcimom::Path& path,
                                                 const std::vector<Assignment>& assignments,
                                                 std::string& error);

}  // namespace host

#endif
