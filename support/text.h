// Text helpers shared by every subsystem: fixed-array copies, comparisons in
// the letter-case rules the provider uses, and the one SQL quoting function.
#ifndef HALVET_SUPPORT_TEXT_H
#define HALVET_SUPPORT_TEXT_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace halvet {

// Copies at most size-1 characters of `source` into the fixed array `dest`
// and always terminates it. A NULL source gives an empty text.
inline void CopyFixed(char* dest, std::size_t size, const char* source) {
  if (size == 0) return;
  if (source == nullptr) {
    dest[0] = '\0';
    return;
  }
  std::size_t n = strnlen(source, size - 1);
  std::memcpy(dest, source, n);
  dest[n] = '\0';
}

template <std::size_t N>
inline void CopyFixed(char (&dest)[N], const char* source) {
  CopyFixed(dest, N, source);
}

// True when `text` fits a fixed array of `size` characters whole, its
// terminator included, so that CopyFixed would not cut it. NULL fits nothing.
inline bool FitsFixed(const char* text, std::size_t size) {
  return text != nullptr && strnlen(text, size) < size;
}

// A view of a possibly NULL C text (NULL reads as empty).
inline std::string_view View(const char* text) {
  return text == nullptr ? std::string_view{} : std::string_view{text};
}

// True for a class name with at least one character (NULL and "" are none).
inline bool IsClassName(const char* name) { return name != nullptr && name[0] != '\0'; }

inline char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whole-text comparison ignoring ASCII letter case (strcasecmp semantics).
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// NULL-safe form: two NULL texts are not equal to anything.
inline bool EqualsNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  return EqualsNoCase(std::string_view{a}, std::string_view{b});
}

// Comparison ignoring letter case over at most `limit` characters
// (strncasecmp semantics).
inline bool EqualsNoCasePrefix(const char* a, const char* b, std::size_t limit) {
  if (a == nullptr || b == nullptr) return false;
  return EqualsNoCase(std::string_view{a, strnlen(a, limit)},
                      std::string_view{b, strnlen(b, limit)});
}

// Case-sensitive substring test (strstr semantics); NULL texts contain nothing.
inline bool Contains(const char* text, const char* part) {
  if (text == nullptr || part == nullptr) return false;
  return std::string_view{text}.find(part) != std::string_view::npos;
}

// The SQL string literal for `name`: in single quotes, every single quote
// inside doubled. Every name the provider puts into a query goes through here.
inline std::string QuoteSqlLiteral(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('\'');
  for (char c : name) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

// The escape character of the LIKE patterns below.
inline constexpr char kLikeEscape = '\\';

// The operand of a LIKE substring test for `name`: the pattern literal
// '%name%', quoted as above, followed by its ESCAPE clause. The LIKE
// wildcards "%" and "_" and the escape character inside the name are
// escaped, so the pattern matches the name's own characters only: a name
// that holds "%" or "_" (and "_" is in nearly every CIM class name) selects
// no row that does not contain it, which matters where no exact test follows
// (the association-class filter).
inline std::string QuoteSqlContainsPattern(std::string_view name) {
  std::string inner;
  inner.reserve(name.size() + 2);
  inner.push_back('%');
  for (char c : name) {
    if (c == '%' || c == '_' || c == kLikeEscape) inner.push_back(kLikeEscape);
    inner.push_back(c);
  }
  inner.push_back('%');
  return QuoteSqlLiteral(inner) + " ESCAPE " + QuoteSqlLiteral(std::string_view{&kLikeEscape, 1});
}

}  // namespace halvet

#endif
