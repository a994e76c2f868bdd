// The property check of every fuzz target and the splitting of an input into
// its text fields.
#ifndef HALVET_FUZZ_CHECK_H
#define HALVET_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Stops the run with the failed property and its place when `condition` is
// false: a violated property is a finding, exactly like a crash.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)

namespace halvet::fuzz {

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input up to its first NUL: what a C caller can hand over as a name.
inline std::string AsCText(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

// The input cut at every "\n" into fields (a text without "\n" is one field;
// an empty input has one empty field). Each field is cut at its first NUL, so
// every field is a C text.
inline std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t end = text.find('\n');
    fields.push_back(AsCText(text.substr(0, end)));
    if (end == std::string_view::npos) return fields;
    text.remove_prefix(end + 1);
  }
}

}  // namespace halvet::fuzz

#endif
