// Reading the values a demo condition decides by: keys from an instance's
// object path, string properties, and the instance's own class name.
//
// Every text handed out belongs to the broker (the request's memory) and stays
// valid during the condition call only; nothing here makes or releases a
// broker object. A value that cannot be read is std::nullopt, never an error.
#ifndef HALVET_EXAMPLES_DEMO_PLUGIN_INSTANCE_VALUES_H
#define HALVET_EXAMPLES_DEMO_PLUGIN_INSTANCE_VALUES_H

#include <cmpidt.h>

#include <optional>
#include <string_view>

namespace demo {

// The text of the string key `name` of the instance's object path. Keys are
// read from the path: a client's property list may leave properties out of
// the end instances, never keys.
std::optional<std::string_view> KeyText(const CMPIInstance* instance, const char* name) noexcept;

// The text of the string property `name` of the instance; nullopt when the
// instance lacks it (also when a property list left it out) or it is NULL.
std::optional<std::string_view> PropertyText(const CMPIInstance* instance,
                                             const char* name) noexcept;

// The class name of the instance's object path: its own class, which may be
// a subclass of the class name the provider hands to the condition.
std::optional<std::string_view> ClassOf(const CMPIInstance* instance) noexcept;

// Equal texts in any letter case (ASCII), as CIM compares class names.
bool SameName(std::string_view a, std::string_view b) noexcept;

}  // namespace demo

#endif
