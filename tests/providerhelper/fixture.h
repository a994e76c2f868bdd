// Small fixtures for the helper library's tests: a private directory, SQLite
// files built from SQL text, and the association database seam.
#ifndef PROVIDERHELPER_TESTS_FIXTURE_H
#define PROVIDERHELPER_TESTS_FIXTURE_H

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace phtest {

// A directory of the test's own, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Creates the SQLite file `path` from `sql` and gives it `mode`. Fails the
// test (ADD_FAILURE) when SQLite refuses the text.
void BuildDatabase(const std::string& path, std::string_view sql, mode_t mode = 0644);

// Runs `sql` on an existing SQLite file.
void ExecSql(const std::string& path, std::string_view sql);

// The single integer the query answers (-1 when it answers nothing).
long long QueryInt(const std::string& path, std::string_view sql);

// The tables of the association database, as docs/database.md gives them.
extern const char* const kSchema;

// Points the library's association database at `path` while it lives.
class AssociationDatabase {
 public:
  explicit AssociationDatabase(const std::string& path);
  ~AssociationDatabase();
  AssociationDatabase(const AssociationDatabase&) = delete;
  AssociationDatabase& operator=(const AssociationDatabase&) = delete;

 private:
  std::string path_;
};

}  // namespace phtest

#endif
