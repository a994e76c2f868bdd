// Reading JSON list columns into C text arrays.
#include "text_list.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace providerhelper {

// The source is left null with count 0, so its destructor frees nothing.
CTextArray::CTextArray(CTextArray&& other) noexcept
    : items_(std::exchange(other.items_, nullptr)), count_(std::exchange(other.count_, 0)) {}

CTextArray& CTextArray::operator=(CTextArray&& other) noexcept {
  // Without this test a self-move would free the array and then keep nothing.
  if (this != &other) {
    FreeTextArray(items_, count_);
    items_ = std::exchange(other.items_, nullptr);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

CTextArray::~CTextArray() { FreeTextArray(items_, count_); }

char** CTextArray::Release() {
  count_ = 0;
  return std::exchange(items_, nullptr);
}

namespace {

bool IsListOfTexts(const nlohmann::json& value) {
  if (!value.is_array()) return false;
  // Keeps the count within int, with room for the closing NULL entry.
  if (value.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  for (const auto& entry : value) {
    if (!entry.is_string()) return false;
    // A C text ends at its first NUL, so strdup would silently shorten such an entry.
    if (entry.get_ref<const std::string&>().find('\0') != std::string::npos) return false;
  }
  return true;
}

}  // namespace

bool ParseTextList(std::string_view stored, CTextArray& list) {
  // Emptied first, so every false return below leaves an empty list.
  list = CTextArray{};
  nlohmann::json value;
  if (!stored.empty()) {
    // No exceptions for malformed text: a discarded value comes back instead.
    value = nlohmann::json::parse(stored.begin(), stored.end(), nullptr, false);
    // A discarded parse result is no array, so malformed text is refused here too.
    if (!IsListOfTexts(value)) return false;
  }
  const std::size_t count = stored.empty() ? 0 : value.size();
  CTextArray built;
  // The zeroed extra entry is the closing NULL: three texts take four pointers.
  built.items_ = static_cast<char**>(calloc(count + 1, sizeof(char*)));
  if (built.items_ == nullptr) return false;
  for (std::size_t i = 0; i < count; ++i) {
    built.items_[i] = strdup(value[i].get_ref<const std::string&>().c_str());
    if (built.items_[i] == nullptr) return false;
    // Raised only after each copy succeeds: if the third strdup fails, count_ is 2 and the
    // destructor of built frees exactly those two texts.
    built.count_ = static_cast<int>(i + 1);
  }
  list = std::move(built);
  return true;
}

void FreeTextArray(char** items, int count) {
  if (items == nullptr) return;
  for (int i = 0; i < count; ++i) free(items[i]);
  free(items);
}

}  // namespace providerhelper
