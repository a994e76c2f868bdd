// Whether two classes lie on one line of inheritance, decided from the
// object manager's child-class lists.
#include "cimom/string_arrays.h"
#include "halvet/cimom.h"
#include "support/c_boundary.h"
#include "support/text.h"

namespace halvet::cimom {
namespace {

// Class names are compared over at most this many characters.
constexpr std::size_t kCompareLimit = 128;

bool SameClass(const char* a, const char* b) { return EqualsNoCasePrefix(a, b, kCompareLimit); }

// True when some element of `classes` names `wanted`; elements without text
// are passed over.
bool ListsClass(const CMPIArray* classes, const char* wanted) {
  const CMPICount count = ElementCount(classes);
  for (CMPICount i = 0; i < count; ++i) {
    const char* name = StringElementText(classes, i);
    if (name != nullptr && SameClass(name, wanted)) return true;
  }
  return false;
}

int InOneHierarchy(const CMPIBroker* broker, const CMPIContext* context, const char* nameSpace,
                   const char* firstClass, const char* secondClass) {
  if (nameSpace == nullptr || firstClass == nullptr || broker == nullptr ||
      secondClass == nullptr || context == nullptr) {
    return -1;
  }
  if (SameClass(firstClass, secondClass)) return 0;

  // The arrays are the request's (broker memory); they are not released here.
  const CMPIArray* belowFirst = GetAllChildClasses(broker, context, firstClass, nameSpace);
  // A first class without derived classes ends the test: the reverse test is
  // deliberately not made then.
  if (ElementCount(belowFirst) == 0) return -1;
  if (ListsClass(belowFirst, secondClass)) return 0;

  const CMPIArray* belowSecond = GetAllChildClasses(broker, context, secondClass, nameSpace);
  if (ElementCount(belowSecond) == 0) return -1;
  return ListsClass(belowSecond, firstClass) ? 0 : -1;
}

}  // namespace
}  // namespace halvet::cimom

extern "C" HALVET_EXPORT int CheckForClassInHierarchy(const CMPIBroker* broker,
                                                      const CMPIContext* context,
                                                      const char* nameSpace, const char* firstClass,
                                                      const char* secondClass) noexcept {
  return halvet::AtCBoundary(-1, [&] {
    return halvet::cimom::InOneHierarchy(broker, context, nameSpace, firstClass, secondClass);
  });
}
