// The end check of the engine driver.
#include "engine/end_check.h"

#include <cmpidt.h>
#include <cmpift.h>

#include "cimom/string_arrays.h"
#include "halvet/cimom.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace halvet::engine {
namespace {

// End flags: the class fits the left end, the right end.
constexpr int kLeftEnd = 1;
constexpr int kRightEnd = 2;
constexpr const char kProfileMark[] = "RegisteredProfile";

// The flags a class earns by its own name: the left end, else (replacing)
// the right end.
int FlagsByName(const char* name, const AssociationEntry& entry) {
  int flags = EqualsNoCase(name, entry.LeftClass) ? kLeftEnd : 0;
  if (EqualsNoCase(name, entry.RightClass)) flags = kRightEnd;
  return flags;
}

// The classes derived from `className`, asked in the namespace the class
// lives in; an empty guard when the object manager gives none.
Owned<CMPIArray> ChildrenOf(AssocRequest* request, const char* className) {
  return Owned<CMPIArray>(GetAllChildClasses(request->broker, request->context, className,
                                             CPL_GetNameSpace(className)));
}

// Calls `visit` with the text of every element of `array` that has one.
template <typename Visit>
void ForEachName(const CMPIArray* array, Visit visit) {
  const CMPICount count = cimom::ElementCount(array);
  for (CMPICount i = 0; i < count; ++i) {
    const char* name = cimom::StringElementText(array, i);
    if (name != nullptr && name[0] != '\0') visit(name);
  }
}

}  // namespace

bool PassesEndCheck(AssocRequest* request, const AssociationEntry& entry, const char* resultClass) {
  // Profiles associate with profiles whatever the hierarchy says.
  if (resultClass != nullptr && Contains(request->sourceClass, kProfileMark) &&
      Contains(resultClass, kProfileMark)) {
    return true;
  }

  const char* source = request->sourceClass;
  int sourceFlags = FlagsByName(source, entry);
  int resultFlags = resultClass != nullptr ? FlagsByName(resultClass, entry) : 0;

  Owned<CMPIArray> leftChildren = ChildrenOf(request, entry.LeftClass);
  Owned<CMPIArray> rightChildren = ChildrenOf(request, entry.RightClass);
  ForEachName(leftChildren.get(), [&](const char* child) {
    if (EqualsNoCase(child, source)) sourceFlags = kLeftEnd;
    if (resultClass != nullptr && EqualsNoCase(child, resultClass)) resultFlags = kLeftEnd;
  });
  ForEachName(rightChildren.get(), [&](const char* child) {
    if (EqualsNoCase(child, source)) sourceFlags |= kRightEnd;
    if (resultClass != nullptr && EqualsNoCase(child, resultClass)) resultFlags |= kRightEnd;
  });

  // A result class that fits no end may be a superclass of an end class.
  if (resultClass != nullptr && resultFlags == 0 && sourceFlags != 0) {
    rightChildren.Reset();
    Owned<CMPIArray> resultChildren = ChildrenOf(request, resultClass);
    ForEachName(resultChildren.get(), [&](const char* child) {
      if (EqualsNoCase(child, entry.LeftClass)) {
        resultFlags |= kLeftEnd;
      } else if (EqualsNoCase(child, entry.RightClass)) {
        resultFlags |= kRightEnd;
      }
    });
  }

  if (resultClass == nullptr) return true;
  return ((sourceFlags & kLeftEnd) != 0 && (resultFlags & kRightEnd) != 0) ||
         ((sourceFlags & kRightEnd) != 0 && (resultFlags & kLeftEnd) != 0);
}

}  // namespace halvet::engine
