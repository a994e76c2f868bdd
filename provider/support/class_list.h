// A class list (array of separately allocated names and its count) that is
// released with FreeClassList when it goes out of scope.
#ifndef HALVET_PROVIDER_SUPPORT_CLASS_LIST_H
#define HALVET_PROVIDER_SUPPORT_CLASS_LIST_H

#include "halvet/definitions.h"
#include "provider/support/text.h"

namespace halvet {

// Entry `k` of a list array holding `count` texts; nullptr when `k` lies
// outside the list's own count (or there is no list), so the shorter of two
// paired lists is never read past its end.
inline const char* ListEntry(char* const* list, int count, int k) {
  if (list == nullptr || k < 0 || k >= count) return nullptr;
  return list[k];
}

// The first entry of a list array holding `count` texts that equals
// `className` (letter case ignored), as the list writes it; nullptr when there
// is none. Empty entries name no class and match nothing.
inline const char* FindClassName(char* const* list, int count, const char* className) {
  if (list == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    if (IsClassName(list[i]) && EqualsNoCase(list[i], className)) return list[i];
  }
  return nullptr;
}

class ClassListGuard {
 public:
  ClassListGuard() = default;
  ClassListGuard(const ClassListGuard&) = delete;
  ClassListGuard& operator=(const ClassListGuard&) = delete;
  ~ClassListGuard() { FreeClassList(&list, &count); }

  // Splits `text` (see GetIndexedClassCount); 0 on success, -1 out of memory.
  int Split(const char* text) {
    FreeClassList(&list, &count);
    return GetIndexedClassCount(text, &list, &count);
  }

  char** list = nullptr;
  int count = 0;
};

}  // namespace halvet

#endif
