// Building the association database of a .sql text named by --db.
#include "database_option.h"

#include <fstream>
#include <sstream>

#include "scenario/database.h"

namespace host {

// Recognises a .sql option by its exact, case-sensitive ending and builds that text into a SQLite
// file inside the caller's temporary directory.
bool IsSqlText(std::string_view option) {
  constexpr std::string_view kSuffix = ".sql";
  // The length is tested first: for a shorter option the subtraction would wrap and substr would
  // throw.
  return option.size() >= kSuffix.size() &&
         option.substr(option.size() - kSuffix.size()) == kSuffix;
}

std::optional<std::string> BuildFromSqlText(const std::string& option,
                                            const halvet::scenario::TempDir& temp,
                                            std::string& error) {
  std::ifstream in(option, std::ios::binary);
  if (!temp.ok() || !in.is_open()) {
    error = "cannot read the file";
    return std::nullopt;
  }
  std::ostringstream sql;
  // Copies the whole file; binary mode prevents newline translation.
  sql << in.rdbuf();
  std::string path = temp.File("Association.db");
  if (!halvet::scenario::BuildDatabase(path, sql.str(), &error)) return std::nullopt;
  return path;
}

}  // namespace host
