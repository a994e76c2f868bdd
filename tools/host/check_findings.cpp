// Formatting and collecting the findings of `assoc-host check`.
#include "check_findings.h"

#include <algorithm>

namespace host {

std::string OneLine(const std::string& text) {
  std::string out;
  // The control character test compares as unsigned char: where char is signed, the bytes of UTF-8
  // text above 0x7F would otherwise count as negative and turn into "?".
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20)
      out += '?';
    else
      out += c;
  }
  return out;
}

std::string FormatFinding(const Finding& f) {
  std::string line = f.level == FindingLevel::Error ? "error: " : "warning: ";
  line += OneLine(f.table);
  // Row 0 means no row, so the number is left out; table "plugins" with row 2 and no class gives
  // "plugins row 2: ".
  if (f.row > 0) line += " row " + std::to_string(f.row);
  if (!f.className.empty()) line += " (" + OneLine(f.className) + ")";
  line += ": " + OneLine(f.message);
  return line;
}

void FindingList::Add(FindingLevel level, std::string table, std::int64_t row,
                      std::string className, std::string message) {
  findings_.push_back(
      Finding{level, std::move(table), row, std::move(className), std::move(message)});
}

// Counted anew on each call, so there is no total that Add would have to keep in step.
int FindingList::Count(FindingLevel level) const {
  return static_cast<int>(std::count_if(findings_.begin(), findings_.end(),
                                        [&](const Finding& f) { return f.level == level; }));
}

}  // namespace host
