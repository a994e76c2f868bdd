// Copies into and views of the fixed character arrays of the shared records.
#ifndef PROVIDERHELPER_FIXED_TEXT_H
#define PROVIDERHELPER_FIXED_TEXT_H

#include <cstddef>
#include <cstring>
#include <string_view>

namespace providerhelper {

// Copies at most size-1 characters of `text` into the fixed array `dest` and
// always terminates it; the rest of the text is cut, never written past.
inline void CopyFixed(char* dest, std::size_t size, std::string_view text) {
  if (size == 0) return;
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n > 0) std::memcpy(dest, text.data(), n);  // an empty view may have no data
  dest[n] = '\0';
}

template <std::size_t N>
inline void CopyFixed(char (&dest)[N], std::string_view text) {
  CopyFixed(dest, N, text);
}

// The text held in a fixed field of `size` bytes, which need not be
// terminated: reading stops at the field's end.
inline std::string_view ViewFixed(const char* field, std::size_t size) {
  return std::string_view{field, strnlen(field, size)};
}

inline char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whole-text comparison ignoring ASCII letter case.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace providerhelper

#endif
