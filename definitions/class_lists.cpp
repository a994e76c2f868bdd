// The exported class-list functions over the support layer's splitter.
#include "halvet/definitions.h"
#include "support/c_boundary.h"
#include "support/class_list.h"

// Each function forwards its arguments unchanged to the support layer inside AtCBoundary, since an
// exception leaving a noexcept function would terminate the process.
extern "C" HALVET_EXPORT int GetIndexedClassCount(const char* text, char*** list,
                                                  int* count) noexcept {
  return halvet::AtCBoundary(-1, [&] { return halvet::SplitClassList(text, list, count); });
}

// Takes the same two addresses as GetIndexedClassCount, so a caller hands back the pair filled
// there.
extern "C" HALVET_EXPORT void FreeClassList(char*** list, int* count) noexcept {
  halvet::AtCBoundary([&] { halvet::ReleaseClassList(list, count); });
}

extern "C" HALVET_EXPORT const char* SkipWhiteSpaces(const char* text) noexcept {
  return halvet::AtCBoundary(nullptr, [&] { return halvet::SkipLeadingBlanks(text); });
}
