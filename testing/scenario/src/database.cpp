// Building SQLite database files for scenarios from SQL text.
#include "scenario/database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace halvet::scenario {
namespace {

// Turns SQL text into a fresh SQLite file or leaves none: BuildDatabase removes what stood at the
// path, creates the database, runs the text and closes it, and its failures go through Fail, which
// unlinks the file again. The two deleters release the handle and SQLite's message on every early
// return.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FreeMessage {
  void operator()(char* message) const { sqlite3_free(message); }
};

bool Fail(const std::string& path, std::string* error, std::string text) {
  ::unlink(path.c_str());
  if (error != nullptr) *error = std::move(text);
  return false;
}

}  // namespace

bool BuildDatabase(const std::string& path, std::string_view sql, std::string* error) {
  ::unlink(path.c_str());
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before rc is checked, because a failed open usually still yields a handle that must be
  // closed.
  std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  if (rc != SQLITE_OK) {
    return Fail(path, error,
                "cannot create " + path + ": " +
                    (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  const std::string text(sql);
  char* rawMessage = nullptr;
  rc = sqlite3_exec(db.get(), text.c_str(), nullptr, nullptr, &rawMessage);
  std::unique_ptr<char, FreeMessage> message(rawMessage);
  if (rc != SQLITE_OK) {
    return Fail(path, error,
                "SQL failed in " + path + ": " + (message ? message.get() : sqlite3_errstr(rc)));
  }
  // Closed by hand to see the result; release() keeps the deleter from closing the handle a second
  // time.
  if (sqlite3_close(db.release()) != SQLITE_OK) {
    return Fail(path, error, "cannot close " + path);
  }
  // The helper library refuses a database that others can write; set the
  // mode exactly, whatever the umask was.
  if (::chmod(path.c_str(), 0644) != 0) return Fail(path, error, "cannot set the mode of " + path);
  return true;
}

}  // namespace halvet::scenario
