// The helpers around the namespace: temporary directories, database files
// from SQL text, the isolated child's report and status, the plugin call log.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "machine_state.h"
#include "scenario/database.h"
#include "scenario/isolated.h"
#include "scenario/plugin_log.h"
#include "scenario/temp_dir.h"

// Present only under LeakSanitizer.
extern "C" int __lsan_do_recoverable_leak_check(void) __attribute__((weak));

namespace {

using halvet::scenario::BuildDatabase;
using halvet::scenario::Describe;
using halvet::scenario::IsolatedResult;
using halvet::scenario::Output;
using halvet::scenario::PluginCall;
using halvet::scenario::ReadPluginLog;
using halvet::scenario::RunIsolated;
using halvet::scenario::ScenarioFiles;
using halvet::scenario::TempDir;
using scenario_test::ReadFile;

// Sets the umask for one scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

uid_t OwnerOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// The directory is private, files get exactly the asked mode, and everything
// goes when the owner goes; a move hands the directory over.
TEST(TempDir, IsPrivateAndRemovesItselfWithItsContents) {
  std::string path;
  {
    TempDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error();
    path = dir.path();
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(ModeOf(path), 0700u);
    EXPECT_EQ(OwnerOf(path), ::geteuid());
    ScopedUmask mask(0);
    const std::string file = dir.WriteFile("a.txt", "first", 0640);
    ASSERT_EQ(file, dir.File("a.txt"));
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(dir.WriteFile("a.txt", "second"), file);
    EXPECT_EQ(ReadFile(file).value_or(""), "second");
    EXPECT_EQ(ModeOf(file), 0644u);
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_FALSE(dir.WriteFile("sub/b.txt", "nested").empty());

    TempDir moved = std::move(dir);
    EXPECT_FALSE(dir.ok());
    EXPECT_EQ(moved.path(), path);
    EXPECT_EQ(scenario_test::Identity(path).rfind("dir ", 0), 0u);
  }
  EXPECT_EQ(scenario_test::Identity(path), "absent");
}

// A database from SQL text: readable rows, mode 0644 whatever the umask, the
// effective user's; bad SQL leaves no file; an existing file is replaced.
TEST(BuildDatabase, MakesAFileTheHelperLibraryAccepts) {
  TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  struct Case {
    const char* name;
    const char* sql;
    bool ok;
    int rows;               // rows of table t afterwards, when ok
    const char* errorPart;  // part of the error, when not ok
  };
  const Case cases[] = {
      {"two rows", "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('x'); INSERT INTO t VALUES('y');",
       true, 2, nullptr},
      {"empty table", "CREATE TABLE t(a TEXT);", true, 0, nullptr},
      {"syntax error", "CREATE TABLE t(a TEXT); INSERT INTO t VALUES(;", false, 0, "syntax error"},
      {"unknown table", "INSERT INTO nowhere VALUES(1);", false, 0, "no such table"},
  };
  ScopedUmask mask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.WriteFile("Association.db", "not a database", 0666);
    ASSERT_FALSE(path.empty());
    std::string error;
    ASSERT_EQ(BuildDatabase(path, c.sql, &error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
      EXPECT_EQ(scenario_test::Identity(path), "absent");
      continue;
    }
    EXPECT_EQ(ModeOf(path), 0644u);
    EXPECT_EQ(OwnerOf(path), ::geteuid());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), c.rows);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
}

// What the child does reaches the caller: its status (kept, capped or made
// from failed checks), its report (also what it wrote before a crash), an
// escaping exception.
TEST(RunIsolated, ReportsTheChildsStatusAndText) {
  struct Case {
    const char* name;
    std::function<int(Output&)> body;
    IsolatedResult::Outcome outcome;
    int exitCode;
    int signal;
    const char* reportPart;
  };
  const Case cases[] = {
      {"success",
       [](Output& out) {
         out.Line("all fine");
         return 0;
       },
       IsolatedResult::Outcome::kExited, 0, 0, "all fine\n"},
      {"own status", [](Output&) { return 7; }, IsolatedResult::Outcome::kExited, 7, 0, ""},
      {"status out of range", [](Output&) { return 200; }, IsolatedResult::Outcome::kExited, 1, 0,
       ""},
      {"failed check",
       [](Output& out) {
         out.CheckEqual("answer", 41, 42);
         return 0;
       },
       IsolatedResult::Outcome::kExited, 1, 0, "FAILED: answer: got 41, expected 42\n"},
      {"exception", [](Output&) -> int { throw std::runtime_error("boom"); },
       IsolatedResult::Outcome::kExited, 1, 0, "FAILED: exception: boom\n"},
      {"crash",
       [](Output& out) -> int {
         out.Line("before the crash");
         std::signal(SIGABRT, SIG_DFL);
         std::abort();
       },
       IsolatedResult::Outcome::kSignalled, -1, SIGABRT, "before the crash\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsolatedResult result = RunIsolated(ScenarioFiles{}, c.body);
    if (result.outcome == IsolatedResult::Outcome::kNamespaceUnavailable) {
      GTEST_SKIP() << "this machine refuses the namespace: " << result.report;
    }
    EXPECT_EQ(result.outcome, c.outcome) << Describe(result);
    EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
    EXPECT_EQ(result.signal, c.signal) << Describe(result);
    EXPECT_NE(result.report.find(c.reportPart), std::string::npos) << Describe(result);
  }
}

// Holds the allocation only until LoseMemory drops it.
void* volatile g_lostMemory = nullptr;

// Keeps the pointer out of the caller's frame, so only a leak remains.
[[gnu::noinline]] void LoseMemory() {
  g_lostMemory = std::malloc(48);
  g_lostMemory = nullptr;
}

// Under LeakSanitizer a child that leaks fails, though it returned 0.
TEST(RunIsolated, LeakInTheChildFailsIt) {
  if (__lsan_do_recoverable_leak_check == nullptr) GTEST_SKIP() << "not built with LeakSanitizer";
  const char* options = std::getenv("ASAN_OPTIONS");
  if (options != nullptr && std::string(options).find("detect_leaks=0") != std::string::npos) {
    GTEST_SKIP() << "leak detection is off";
  }
  IsolatedResult result = RunIsolated(ScenarioFiles{}, [](Output&) {
    LoseMemory();
    return 0;
  });
  EXPECT_EQ(result.outcome, IsolatedResult::Outcome::kExited) << Describe(result);
  EXPECT_EQ(result.exitCode, 1) << Describe(result);
  EXPECT_NE(result.report.find("LeakSanitizer found leaks"), std::string::npos) << result.report;
}

// The plugin log reader gives every call in order and keeps a malformed line.
TEST(PluginLog, ReadsCallsInOrder) {
  TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  EXPECT_TRUE(ReadPluginLog(dir.File("none")).empty());
  const std::string log = dir.WriteFile(
      "calls.log",
      "accept\tHalvet_A\tCIM_L\tCIM_R\troot/cimv2:CIM_L.K=\"1\"\troot/cimv2:CIM_R.K=\"2\"\n"
      "broken line\n"
      "refuse\t\tCIM_L\t(null)\t(null)\troot/cimv2:CIM_R\n");
  ASSERT_FALSE(log.empty());
  const std::vector<PluginCall> calls = ReadPluginLog(log);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], (PluginCall{"accept", "Halvet_A", "CIM_L", "CIM_R",
                                  "root/cimv2:CIM_L.K=\"1\"", "root/cimv2:CIM_R.K=\"2\""}));
  EXPECT_EQ(calls[1], (PluginCall{"broken line", "", "", "", "", ""}));
  EXPECT_EQ(calls[2], (PluginCall{"refuse", "", "CIM_L", "(null)", "(null)", "root/cimv2:CIM_R"}));
}

}  // namespace
