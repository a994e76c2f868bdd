// The association database a --db option names: a SQLite file, or a .sql text
// that the host builds into a database of the run first.
#ifndef HALVET_TOOLS_HOST_DATABASE_OPTION_H
#define HALVET_TOOLS_HOST_DATABASE_OPTION_H

#include <optional>
#include <string>
#include <string_view>

#include "scenario/temp_dir.h"

namespace host {

// True when the option names a .sql text rather than a database file.
bool IsSqlText(std::string_view option);

// Builds the database that the .sql text `option` describes into `temp` as
// "Association.db" (mode 0644, owned by the effective user, so it passes the
// helper library's ownership rule) and returns that file's path. Nothing, with
// `error` set, when the text cannot be read or `temp` was not made ("cannot read
// the file"), or when SQLite refuses the text (SQLite's message); the callers
// put "database <option>: " before it.
std::optional<std::string> BuildFromSqlText(const std::string& option,
                                            const halvet::scenario::TempDir& temp,
                                            std::string& error);

}  // namespace host

#endif
