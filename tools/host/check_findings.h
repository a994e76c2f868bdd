// What `assoc-host check` reports: findings, each naming the row it concerns
// and what to change, at the level of error or warning.
#ifndef HALVET_TOOLS_HOST_CHECK_FINDINGS_H
#define HALVET_TOOLS_HOST_CHECK_FINDINGS_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Error: the provider fails, delivers nothing, or delivers something other
// than the row says. Warning: the row works, but not wholly as written
// (a text cut to fit, a part that one of the interfaces ignores).
enum class FindingLevel { Error, Warning };

struct Finding {
  FindingLevel level = FindingLevel::Error;
  std::string table;      // "association", "plugins", a static source, or "database"
  std::int64_t row = 0;   // rowid in that table; 0 when the finding concerns no row
  std::string className;  // the association class the row serves; may be empty
  std::string message;    // what is wrong and what to change
};

// One line: "error: association row 3 (Halvet_FanSensor): message".
// Without a row: "error: database: message". Line breaks in the parts are
// shown as "\n" so that one finding stays one line.
std::string FormatFinding(const Finding& finding);

// `text` with line breaks and tabs written as "\n", "\r", "\t" and other
// control characters as "?": a text from the database shown on one line.
std::string OneLine(const std::string& text);

// Collects findings in the order they are found.
class FindingList {
 public:
  void Add(FindingLevel level, std::string table, std::int64_t row, std::string className,
           std::string message);
  const std::vector<Finding>& all() const { return findings_; }
  int Count(FindingLevel level) const;

 private:
  std::vector<Finding> findings_;
};

}  // namespace host

#endif
