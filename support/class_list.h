// Class lists: a ";"-separated text split into an array of separately
// allocated names and its count, the reads of such lists, and a guard that
// releases one when it goes out of scope.
#ifndef HALVET_SUPPORT_CLASS_LIST_H
#define HALVET_SUPPORT_CLASS_LIST_H

#include "support/text.h"

namespace halvet {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` after its leading blanks (spaces and tabs); nullptr for nullptr.
inline const char* SkipLeadingBlanks(const char* text) {
  if (text == nullptr) return nullptr;
  while (IsBlank(*text)) ++text;
  return text;
}

// Splits `text` into *list and *count: one entry per ";" plus one (counted
// over at most 2047 characters), the names in order with their leading
// blanks dropped (trailing blanks stay), NULL entries after the last name. A
// NULL text gives count 0 and no list. 0, or -1 when `list` or `count` is
// NULL or memory runs out (what was made stays in *list for the release).
int SplitClassList(const char* text, char*** list, int* count);

// Releases a list SplitClassList made and sets it to NULL, count 0.
void ReleaseClassList(char*** list, int* count);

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
  ~ClassListGuard() { ReleaseClassList(&list, &count); }

  // Splits `text` (see SplitClassList); 0 on success, -1 out of memory.
  int Split(const char* text) {
    ReleaseClassList(&list, &count);
    return SplitClassList(text, &list, &count);
  }

  char** list = nullptr;
  int count = 0;
};

}  // namespace halvet

#endif
