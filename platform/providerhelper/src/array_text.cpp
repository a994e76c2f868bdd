// Splitting a stored array value ("1,2,3") into its item texts.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "ProviderHelper.h"
#include "c_boundary.h"

namespace providerhelper {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The items of an array text: split at every ",", each item without its
// surrounding blanks. A text of blanks only has no items.
std::vector<std::string_view> SplitArrayText(std::string_view text) {
  std::vector<std::string_view> items;
  if (TrimBlanks(text).empty()) return items;
  for (;;) {
    std::size_t comma = text.find(',');
    items.push_back(TrimBlanks(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

int SplitIntoCArray(const char* text, char*** items, unsigned short* count) {
  if (items == nullptr || count == nullptr) return 1;
  *items = nullptr;
  *count = 0;
  if (text == nullptr) return 1;
  const std::vector<std::string_view> parts = SplitArrayText(text);
  if (parts.empty()) return 0;
  if (parts.size() > std::numeric_limits<unsigned short>::max()) return 1;
  auto* array = static_cast<char**>(calloc(parts.size() + 1, sizeof(char*)));
  if (array == nullptr) return 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    array[i] = strndup(parts[i].data(), parts[i].size());
    if (array[i] != nullptr) continue;
    for (std::size_t j = 0; j < i; ++j) free(array[j]);
    free(array);
    return 1;
  }
  *items = array;
  *count = static_cast<unsigned short>(parts.size());
  return 0;
}

}  // namespace

}  // namespace providerhelper

extern "C" int PH_GetArrayCount(const char* text, char*** items, unsigned short* count) {
  return providerhelper::AtCBoundary(
      1, [&] { return providerhelper::SplitIntoCArray(text, items, count); });
}
