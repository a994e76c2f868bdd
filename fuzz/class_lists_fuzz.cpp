// Fuzz target: the splitting of class-list texts (";"-separated names), of the
// helper library's stored lists (JSON arrays of texts) that carry a row's class
// lists, and of its array texts ("1,2,3") read for uint16 arrays.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProviderHelper.h"
#include "check.h"
#include "support/class_list.h"
#include "text_list.h"

namespace {

using halvet::fuzz::AsCText;
using halvet::fuzz::AsText;

// Texts longer than this are read only this far.
constexpr std::size_t kClassListLimit = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The expected split of a class-list text, written as a plain scan: one entry
// per ";" plus one, the names (maximal runs without ";") in order with their
// leading blanks dropped, NULL entries after the last name.
struct ExpectedList {
  int count = 0;
  std::vector<std::string> names;
};

ExpectedList ExpectedSplit(std::string_view text) {
  ExpectedList expected;
  text = text.substr(0, kClassListLimit);
  expected.count = 1;
  std::string current;
  bool inName = false;
  for (char c : text) {
    if (c != ';') {
      // Leading blanks of a name are not kept; the name still exists.
      if (!(IsBlank(c) && current.empty())) current.push_back(c);
      inName = true;
      continue;
    }
    ++expected.count;
    if (inName) expected.names.push_back(current);
    current.clear();
    inName = false;
  }
  if (inName) expected.names.push_back(current);
  return expected;
}

void CheckClassList(const std::string& text) {
  char** list = nullptr;
  int count = -7;
  FUZZ_CHECK(halvet::SplitClassList(text.c_str(), &list, &count) == 0);
  const ExpectedList expected = ExpectedSplit(text);
  FUZZ_CHECK(list != nullptr);
  FUZZ_CHECK(count == expected.count);
  FUZZ_CHECK(expected.names.size() <= static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::size_t>(i) < expected.names.size()) {
      FUZZ_CHECK(list[i] != nullptr);
      FUZZ_CHECK(expected.names[static_cast<std::size_t>(i)] == list[i]);
    } else {
      FUZZ_CHECK(list[i] == nullptr);
    }
  }
  halvet::ReleaseClassList(&list, &count);
  FUZZ_CHECK(list == nullptr && count == 0);
  // A second release of the emptied variables does nothing.
  halvet::ReleaseClassList(&list, &count);
  FUZZ_CHECK(list == nullptr && count == 0);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Array texts: the items between the commas, without surrounding blanks; a
// text of blanks only has none.
void CheckArrayText(const std::string& text) {
  char** items = nullptr;
  unsigned short count = 0;
  const int rc = PH_GetArrayCount(text.c_str(), &items, &count);
  std::vector<std::string_view> expected;
  if (!TrimBlanks(text).empty()) {
    std::string_view rest = text;
    for (;;) {
      const std::size_t comma = rest.find(',');
      expected.push_back(TrimBlanks(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (expected.size() > 0xFFFF) {
    // Too many items for the 16-bit count: refused, nothing handed out.
    FUZZ_CHECK(rc != 0 && items == nullptr && count == 0);
    return;
  }
  FUZZ_CHECK(rc == 0);
  FUZZ_CHECK(count == expected.size());
  FUZZ_CHECK((count == 0) == (items == nullptr));
  for (unsigned short i = 0; i < count; ++i) {
    FUZZ_CHECK(items[i] != nullptr && expected[i] == items[i]);
    std::free(items[i]);
  }
  std::free(items);
}

// Stored lists: a text the helper accepts is a JSON array of texts; each
// entry comes back exactly, the array ends with a NULL entry, and every entry
// splits as a class list.
void CheckStoredList(std::string_view text) {
  providerhelper::CTextArray list;
  if (!providerhelper::ParseTextList(text, list)) {
    FUZZ_CHECK(list.count() == 0 && list.items() == nullptr);
    return;
  }
  FUZZ_CHECK(list.items() != nullptr && list.items()[list.count()] == nullptr);
  if (text.empty()) {
    FUZZ_CHECK(list.count() == 0);
    return;
  }
  const nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  FUZZ_CHECK(parsed.is_array() && parsed.size() == static_cast<std::size_t>(list.count()));
  for (int i = 0; i < list.count(); ++i) {
    const char* item = list.items()[i];
    FUZZ_CHECK(item != nullptr && parsed[static_cast<std::size_t>(i)].get<std::string>() == item);
    CheckClassList(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  const std::string text = AsCText(input);
  CheckClassList(text);
  CheckArrayText(text);
  CheckStoredList(input);
  return 0;
}
