// Pieces shared by the checks of `assoc-host check`: the levels, quoting
// for messages, and the collector of one definition row's findings.
#ifndef HALVET_TOOLS_HOST_CHECK_SUPPORT_H
#define HALVET_TOOLS_HOST_CHECK_SUPPORT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "check_findings.h"
#include "definition_reader.h"
#include "definition_rules.h"

namespace host {

inline constexpr FindingLevel kError = FindingLevel::Error;
inline constexpr FindingLevel kWarning = FindingLevel::Warning;

inline std::string Quote(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

// The text as a fixed 256-byte field of the records holds it.
inline std::string_view Cut(std::string_view text) { return text.substr(0, kNameFieldChars); }

// At most 60 characters of a stored text, quoted, for a message.
inline std::string Excerpt(std::string_view text) {
  constexpr std::size_t kShown = 60;
  if (text.size() <= kShown) return Quote(text);
  return Quote(text.substr(0, kShown)) + "...";
}

// Findings about one definition row.
class RowFindings {
 public:
  RowFindings(FindingList& list, const DefinitionRow& row) : list_(list), row_(row) {}
  void Add(FindingLevel level, std::string message) {
    list_.Add(level, "association", row_.rowid, row_.className, std::move(message));
  }
  // A finding about the row's static source table, row `rowid` of it.
  void AddStatic(FindingLevel level, std::int64_t rowid, std::string message) {
    list_.Add(level, row_.staticSource, rowid, row_.className, std::move(message));
  }

 private:
  FindingList& list_;
  const DefinitionRow& row_;
};

}  // namespace host

#endif
