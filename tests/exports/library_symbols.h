// The dynamic symbol table of a built shared library and the libraries it
// names, as the binary tools of this build read them.
#ifndef HALVET_TESTS_EXPORTS_LIBRARY_SYMBOLS_H
#define HALVET_TESTS_EXPORTS_LIBRARY_SYMBOLS_H

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace exports_test {

// A name the library refers to without defining it.
struct UndefinedName {
  std::string name;  // without a version ("calloc", not "calloc@GLIBC_2.2.5")
  bool weak = false;
};

struct DynamicSymbols {
  // False when nm failed on the file.
  bool read = false;
  std::set<std::string> defined;  // without versions
  std::vector<UndefinedName> undefined;
};

// `nm -D` of `library`.
DynamicSymbols ReadDynamicSymbols(const std::string& library);

// One DT_NEEDED entry of a library and the file the dynamic loader picks for
// it (nullopt when it finds none).
struct NeededLibrary {
  std::string name;
  std::optional<std::string> path;
};

// The DT_NEEDED entries of `library` in order (readelf -d), each resolved as
// the dynamic loader resolves it (ldd, which honours the library's RUNPATH).
// Empty when either tool failed.
std::vector<NeededLibrary> ReadNeededLibraries(const std::string& library);

}  // namespace exports_test

#endif
