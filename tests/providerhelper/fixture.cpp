// Fixtures of the helper library's tests.
#include "fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing_seams.h"

namespace phtest {

// Builds SQLite files in a private directory, runs SQL on them and directs the library to one of
// them. A test makes a TempDir first, then a database inside it, then an AssociationDatabase on
// that path. Destructors undo the directory and the redirection, in reverse order.
const char* const kSchema = R"sql(
CREATE TABLE association (
  ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT,
  StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT,
  StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
CREATE TABLE static_sources (Source TEXT, ClassName TEXT);
)sql";

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "phtest.XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern is the real path only after success; on failure
  // path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void ExecSql(const std::string& path, std::string_view sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
  char* error = nullptr;
  std::string text{sql};
  int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error);
  // EXPECT rather than ASSERT, so a failure still reaches the free and close below.
  EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "") << "\nin: " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

void BuildDatabase(const std::string& path, std::string_view sql, mode_t mode) {
  ExecSql(path, sql);
  // Set after the SQL has run, since a mode like 0444 could block the writes.
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

long long QueryInt(const std::string& path, std::string_view sql) {
  sqlite3* db = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    std::string text{sql};
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      value = sqlite3_column_int64(stmt, 0);
    }
    // Finalized before closing, because sqlite3_close refuses while a statement is open.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

AssociationDatabase::AssociationDatabase(const std::string& path) : path_(path) {
  // Points into the member copy, which outlives a temporary argument.
  providerhelper::SetAssociationDatabasePathForTesting(path_.c_str());
}

AssociationDatabase::~AssociationDatabase() {
  providerhelper::SetAssociationDatabasePathForTesting(nullptr);
}

}  // namespace phtest
