// Class-list texts (class names separated by ";") split into separately
// allocated names, and their release.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "support/allocation.h"
#include "support/class_list.h"

namespace halvet {
namespace {

// A class-list text is read through a work area of this many characters
// (terminator included): longer texts are cut at 2047 characters.
constexpr std::size_t kWorkBufferSize = 2048;

std::string_view SkipBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first);
}

char* CopyText(std::string_view text) {
  char* copy = static_cast<char*>(AllocateZeroed(text.size() + 1, 1));
  if (copy != nullptr && !text.empty()) std::memcpy(copy, text.data(), text.size());
  return copy;
}

}  // namespace

int SplitClassList(const char* text, char*** list, int* count) {
  if (list == nullptr || count == nullptr) return -1;
  *count = 0;
  if (text == nullptr) return 0;
  const std::string_view whole{text, strnlen(text, kWorkBufferSize - 1)};

  // One entry per ";" plus one: runs of ";" leave NULL entries at the end.
  const int entries = static_cast<int>(std::count(whole.begin(), whole.end(), ';')) + 1;
  *count = entries;
  auto* names =
      static_cast<char**>(AllocateZeroed(static_cast<std::size_t>(entries), sizeof(char*)));
  if (names == nullptr) return -1;
  *list = names;

  int next = 0;
  std::size_t position = 0;
  while (position < whole.size()) {
    if (whole[position] == ';') {
      ++position;
      continue;
    }
    const std::size_t end = std::min(whole.find(';', position), whole.size());
    // Leading blanks are dropped, trailing blanks stay part of the name.
    char* name = CopyText(SkipBlanks(whole.substr(position, end - position)));
    if (name == nullptr) return -1;
    names[next++] = name;
    position = end;
  }
  return 0;
}

void ReleaseClassList(char*** list, int* count) {
  if (list == nullptr || *list == nullptr) return;
  const int entries = count != nullptr ? *count : 0;
  for (int i = 0; i < entries; ++i) std::free((*list)[i]);
  std::free(*list);
  *list = nullptr;
  if (count != nullptr) *count = 0;
}

}  // namespace halvet
