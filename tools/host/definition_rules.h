// The provider's reading rules for definition rows, as the check applies them
// without loading the provider: CIM type names, the namespace a class is
// enumerated in, and how a class-list entry splits into class names.
#ifndef HALVET_TOOLS_HOST_DEFINITION_RULES_H
#define HALVET_TOOLS_HOST_DEFINITION_RULES_H

#include <string>
#include <string_view>
#include <vector>

#include "halvet/request.h"
#include "support/text.h"

namespace host {

// The request's property slots; a definition with more properties does not fit.
inline constexpr int kPropertySlots = HALVET_PROPERTY_SLOTS;
// Fixed text fields of the shared records hold this many characters (their
// size less the terminator).
inline constexpr std::size_t kNameFieldChars = HALVET_NAME_SIZE - 1;
inline constexpr std::size_t kPropertyNameChars = HALVET_PROPERTY_NAME_SIZE - 1;
// The class-list splitter reads this many characters of an entry.
inline constexpr std::size_t kClassListChars = 2047;
// A static source's column names must be shorter than this.
inline constexpr std::size_t kColumnNameLimit = 128;

// True when the provider knows the CIM type name (any letter case, whole
// name): REF, boolean, uint16, uint32, uint64, string, dateTime, uint16A, stringA.
bool IsKnownTypeName(std::string_view name);
// True for "REF" in any letter case.
bool IsReferenceTypeName(std::string_view name);
// The known type names, for messages: "REF, boolean, ...".
std::string KnownTypeNames();

// The namespace in which the provider enumerates instances of `className`:
// "root/interop" for its nine interop classes, "root/cimv2" for all others.
std::string_view NamespaceOfClass(std::string_view className);

// The class names of one class-list entry as the provider splits it: runs of
// characters other than ";" (empty runs yield nothing), each with its leading
// spaces and tabs removed; trailing blanks stay. Reads at most kClassListChars.
std::vector<std::string> SplitClassList(std::string_view entry);

// Names compare as the provider compares them: ignoring ASCII letter case.
using halvet::EqualsNoCase;

}  // namespace host

#endif
