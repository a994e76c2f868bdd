// The growing far-end name list of the exported engine.
#include "engine/name_list.h"

#include <cstdlib>

#include "support/allocation.h"

namespace halvet::engine {

bool NameList::Reserve(int more) {
  if (more <= 0 || capacity_ - count_ >= more) return true;
  // Growth is exact, with no spare doubling: 3 names in 4 slots and `more` 5 give 8 slots.
  const int wanted = count_ + more;
  // Held apart from names_ so that a failed growth does not lose the existing array.
  void* grown = Resize(names_, static_cast<std::size_t>(wanted) * sizeof(char*));
  if (grown == nullptr) return false;
  names_ = static_cast<char**>(grown);
  for (int i = capacity_; i < wanted; ++i) names_[i] = nullptr;
  capacity_ = wanted;
  return true;
}

bool NameList::Append(const char* name) {
  if (name == nullptr) return false;
  if (count_ == capacity_ && !Reserve(1)) return false;
  char* copy = DuplicateText(name);
  if (copy == nullptr) return false;
  // Counted only once the copy exists, so Clear never meets a half-added name.
  names_[count_++] = copy;
  return true;
}

void NameList::Clear() {
  for (int i = 0; i < count_; ++i) std::free(names_[i]);
  std::free(names_);
  names_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void NameList::MoveInto(char*** list, int* count) {
  if (count_ == 0) {
    // Reserve may have left an array without names; it is freed here because the caller gets NULL.
    Clear();
    *list = nullptr;
    *count = 0;
    return;
  }
  *list = names_;
  *count = count_;
  // Forgotten, not freed: otherwise the destructor would release names the caller now owns.
  names_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

}  // namespace halvet::engine
