// The names a version script makes global, read from its text.
#ifndef HALVET_TESTS_EXPORTS_EXPORT_MAP_H
#define HALVET_TESTS_EXPORTS_EXPORT_MAP_H

#include <string>
#include <string_view>
#include <vector>

namespace exports_test {

struct ExportMap {
  // Entries of the "global:" part, in file order: plain names, and patterns
  // (holding '*', '?' or '[') that the linker matches like shell globs.
  std::vector<std::string> names;
  std::vector<std::string> patterns;
};

// The global entries of a version script with one anonymous node
// ("{ global: a; b*; local: *; };"), comments removed. Returns an empty map
// when the text has no "global:" part.
ExportMap ParseExportMap(std::string_view text);

// Reads the file and parses it; an empty map when it cannot be read.
ExportMap ReadExportMap(const std::string& file);

// True when `name` is one of the map's names or matches one of its patterns.
bool Covers(const ExportMap& map, const std::string& name);

}  // namespace exports_test

#endif
