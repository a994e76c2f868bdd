// Reads the global part of the provider's version script.
#include "export_map.h"

#include <fnmatch.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace exports_test {
namespace {

// Turns the text of a version script into the lists that Covers checks a symbol name against.
// ReadExportMap loads the file and hands its text to ParseExportMap, which blanks out comments,
// cuts out the stretch after "global:" and sorts its entries into plain names and patterns. A file
// that cannot be opened and a text without "global:" both give an empty map, so callers have to
// check for one.
std::string WithoutComments(std::string_view text) {
  std::string out;
  std::string_view::size_type at = 0;
  while (at < text.size()) {
    const auto open = text.find("/*", at);
    if (open == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const auto close = text.find("*/", open + 2);
    if (close == std::string_view::npos) break;
    out.push_back(' ');
    at = close + 2;
  }
  return out;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool IsPattern(const std::string& entry) { return entry.find_first_of("*?[") != std::string::npos; }

}  // namespace

ExportMap ParseExportMap(std::string_view text) {
  ExportMap map;
  const std::string plain = WithoutComments(text);
  const auto global = plain.find("global:");
  if (global == std::string::npos) return map;
  const auto begin = global + std::string_view("global:").size();
  auto end = plain.find("local:", begin);
  if (end == std::string::npos) end = plain.find('}', begin);
  if (end == std::string::npos) end = plain.size();
  std::istringstream entries(plain.substr(begin, end - begin));
  // Splitting " a; b*; " gives " a", " b*" and a blank piece, which is skipped.
  for (std::string entry; std::getline(entries, entry, ';');) {
    const std::string name = Trimmed(entry);
    if (name.empty()) continue;
    (IsPattern(name) ? map.patterns : map.names).push_back(name);
  }
  return map;
}

ExportMap ReadExportMap(const std::string& file) {
  std::ifstream in(file);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseExportMap(text.str());
}

bool Covers(const ExportMap& map, const std::string& name) {
  if (std::find(map.names.begin(), map.names.end(), name) != map.names.end()) return true;
  return std::any_of(map.patterns.begin(), map.patterns.end(), [&](const std::string& pattern) {
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
  });
}

}  // namespace exports_test
