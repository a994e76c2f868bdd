// What the built provider libraries show the dynamic loader: exactly the names
// of the export map, and references only to names that the libraries they
// name define, so that nothing in an object manager's process can step into
// the provider through a name it did not mean to offer.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "export_map.h"
#include "library_symbols.h"

namespace exports_test {
namespace {

struct Library {
  const char* name;
  std::string path;
  // The names of the project's own test seams the library may refer to: each
  // only as a weak reference, and each must be there.
  std::set<std::string> seams;
};
void PrintTo(const Library& library, std::ostream* os) { *os << library.name; }

std::vector<Library> Libraries() {
  return {
      {"Shipped", HALVET_SHIPPED_PROVIDER, {}},
      {"FaultVariant", HALVET_FAULT_VARIANT_PROVIDER, {"halvet_test_allocation_fails"}},
  };
}

// Libraries the provider may be linked with: the C and C++ runtimes, the
// sanitizer runtimes of a sanitizer build, SQLite, and the platform
// stand-ins that a controller image replaces.
constexpr const char* kLinkableLibraries[] = {
    "libc.so.*",      "libm.so.*",     "libdl.so.*",           "libpthread.so.*",
    "libstdc++.so.*", "libgcc_s.so.*", "libsqlite3.so.*",      "libasan.so.*",
    "libubsan.so.*",  "libtsan.so.*",  "libProviderHelper.so", "libOEMProviderHelper.so",
    "libipmi.so"};

bool Linkable(const std::string& soname) {
  for (const char* pattern : kLinkableLibraries) {
    if (::fnmatch(pattern, soname.c_str(), 0) == 0) return true;
  }
  return false;
}

// Weak references the compiler's own start files make (__gmon_start__,
// _ITM_registerTMCloneTable, ...): names reserved to the implementation,
// which no program of ours can define.
bool ReservedName(const std::string& name) {
  return name.size() > 1 && name[0] == '_' &&
         (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
}

bool OwnName(const std::string& name) {
  return name.rfind("halvet", 0) == 0 || name.rfind("Halvet", 0) == 0;
}

class ProviderLibrary : public testing::TestWithParam<Library> {};

// Every map entry is exported and nothing else is: a name dropped from the
// build, a pattern that matches nothing, or a symbol exported around the
// script fails.
TEST_P(ProviderLibrary, ExportsExactlyTheNamesOfTheExportMap) {
  const Library& library = GetParam();
  const ExportMap map = ReadExportMap(HALVET_EXPORT_MAP);
  ASSERT_FALSE(map.names.empty()) << "no global names read from " << HALVET_EXPORT_MAP;
  const DynamicSymbols symbols = ReadDynamicSymbols(library.path);
  ASSERT_TRUE(symbols.read) << "nm failed on " << library.path;

  for (const std::string& name : symbols.defined) {
    EXPECT_TRUE(Covers(map, name)) << name << " is exported but not in the export map";
  }
  for (const std::string& name : map.names) {
    EXPECT_EQ(symbols.defined.count(name), 1u) << name << " is in the export map but not exported";
  }
  for (const std::string& pattern : map.patterns) {
    bool matched = false;
    for (const std::string& name : symbols.defined) {
      matched = matched || ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    }
    EXPECT_TRUE(matched) << "no exported name matches " << pattern;
  }
}

// The libraries named are the runtimes and the stand-ins, each found.
TEST_P(ProviderLibrary, NamesOnlyTheRuntimesAndTheStandIns) {
  const Library& library = GetParam();
  const std::vector<NeededLibrary> needed = ReadNeededLibraries(library.path);
  ASSERT_FALSE(needed.empty()) << "readelf or ldd failed on " << library.path;
  for (const NeededLibrary& entry : needed) {
    EXPECT_TRUE(Linkable(entry.name)) << library.path << " needs " << entry.name;
    EXPECT_TRUE(entry.path.has_value()) << entry.name << " is not found for " << library.path;
  }
}

// Each undefined name is defined by one of the libraries named; beyond them
// only the start files' reserved weak references and the row's own seams,
// which must be weak and must be there.
TEST_P(ProviderLibrary, RefersOnlyToNamesItsLibrariesDefine) {
  const Library& library = GetParam();
  const DynamicSymbols symbols = ReadDynamicSymbols(library.path);
  ASSERT_TRUE(symbols.read) << "nm failed on " << library.path;
  ASSERT_FALSE(symbols.undefined.empty()) << "no undefined names read from " << library.path;
  std::set<std::string> provided;
  for (const NeededLibrary& entry : ReadNeededLibraries(library.path)) {
    if (!entry.path) continue;
    const DynamicSymbols theirs = ReadDynamicSymbols(*entry.path);
    ASSERT_TRUE(theirs.read) << "nm failed on " << *entry.path;
    provided.insert(theirs.defined.begin(), theirs.defined.end());
  }
  ASSERT_FALSE(provided.empty()) << "no names read from the libraries of " << library.path;

  std::set<std::string> seams;
  for (const UndefinedName& ref : symbols.undefined) {
    if (OwnName(ref.name)) {
      seams.insert(ref.name);
      EXPECT_TRUE(library.seams.count(ref.name) == 1) << "refers to the project's " << ref.name;
      EXPECT_TRUE(ref.weak) << ref.name << " must be a weak reference";
      continue;
    }
    if (provided.count(ref.name) == 1) continue;
    EXPECT_TRUE(ref.weak && ReservedName(ref.name))
        << ref.name << " is defined by none of the libraries " << library.path << " names";
  }
  EXPECT_EQ(seams, library.seams) << "the project's own names " << library.path << " refers to";
}

INSTANTIATE_TEST_SUITE_P(Exports, ProviderLibrary, testing::ValuesIn(Libraries()),
                         [](const testing::TestParamInfo<Library>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace exports_test
