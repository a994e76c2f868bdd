// A class list (array of separately allocated names and its count) that is
// released with FreeClassList when it goes out of scope.
#ifndef HALVET_PROVIDER_SUPPORT_CLASS_LIST_H
#define HALVET_PROVIDER_SUPPORT_CLASS_LIST_H

#include "halvet/definitions.h"

namespace halvet {

class ClassListGuard {
 public:
  ClassListGuard() = default;
  ClassListGuard(const ClassListGuard&) = delete;
  ClassListGuard& operator=(const ClassListGuard&) = delete;
  ~ClassListGuard() { FreeClassList(&list, &count); }

  // Splits `text` (see GetIndexedClassCount); 0 on success, -1 out of memory.
  int Split(const char* text) {
    FreeClassList(&list, &count);
    count = 0;
    return GetIndexedClassCount(text, &list, &count);
  }

  char** list = nullptr;
  int count = 0;
};

}  // namespace halvet

#endif
