// Building SQLite database files for scenarios from SQL text.
#ifndef HALVET_SCENARIO_DATABASE_H
#define HALVET_SCENARIO_DATABASE_H

#include <string>
#include <string_view>

namespace halvet::scenario {

// Creates the SQLite database file `path` (replacing any file there) and runs
// `sql` (any number of statements) in it. The finished file has mode 0644 and
// belongs to the effective user, as the helper library demands of a database
// it opens. Returns true, or false with *error set (the file is then removed).
bool BuildDatabase(const std::string& path, std::string_view sql, std::string* error);

}  // namespace halvet::scenario

#endif
