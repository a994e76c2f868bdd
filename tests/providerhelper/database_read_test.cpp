// The association database is read from the file that was checked and from
// nothing else: journal, WAL and shared-memory files beside it, a swap of its
// name for another user's file while it is read, and another connection's
// lock change nothing in what the readers of definition rows, plugin records
// and static rows answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "ProviderHelper.h"
#include "fixture.h"
#include "halvet/plugins.h"

namespace {

using phtest::TempDir;

constexpr uid_t kNobody = 65534;

// The sound database: one definition row, its plugin, one static row.
constexpr const char* kSoundRows = R"sql(
INSERT INTO association (ClassName, LeftClass, RightClass)
  VALUES ('Halvet_FanSensor', 'CIM_Fan', 'CIM_Sensor');
INSERT INTO plugins VALUES ('Halvet_FanSensor', 'Dynamic', '/usr/lib/halvet/libfan.so', 'FanCondition');
INSERT INTO static_sources VALUES ('fan_pairs', 'Halvet_FanSensor');
CREATE TABLE fan_pairs (Antecedent TEXT, Dependent TEXT);
INSERT INTO fan_pairs VALUES ('Antecedent=root/cimv2:CIM_Fan.DeviceID="fan1"',
                              'Dependent=root/cimv2:CIM_Sensor.DeviceID="sensor1"');
)sql";

// What another user would like the provider to read instead.
constexpr const char* kForeignChanges = R"sql(
UPDATE association SET ClassName = 'Foreign_Class';
UPDATE plugins SET ClassName = 'Foreign_Class', Library = '/tmp/evil/libevil.so';
UPDATE static_sources SET ClassName = 'Foreign_Class';
INSERT INTO fan_pairs VALUES ('Antecedent=x', 'Dependent=y');
)sql";

// What each reader answered, in a short form.
struct Answers {
  std::string rows;
  std::string plugins;
  std::string statics;

  bool operator==(const Answers&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answers& a) {
  return os << "{rows: " << a.rows << "; plugins: " << a.plugins << "; static: " << a.statics
            << "}";
}

// Reads the association database (the seam must point at `path`) through all
// three readers.
Answers ReadAll(const std::string& path) {
  Answers a;
  AssociationRow* rows = nullptr;
  int rowCount = 0;
  const int rowsRc =
      get_association_data(&rows, "SELECT * FROM association ORDER BY rowid", &rowCount);
  a.rows = "rc " + std::to_string(rowsRc);
  for (int i = 0; i < rowCount; ++i) {
    a.rows += std::string(" ") + rows[i].ClassName + "(" + rows[i].LeftClass + "," +
              rows[i].RightClass + ")";
  }
  FreeDBData(&rows, rowCount);

  void* records = nullptr;
  int recordCount = 0;
  const int pluginsRc = load_plugins(&records, &recordCount, path.c_str());
  a.plugins = "rc " + std::to_string(pluginsRc);
  for (int i = 0; i < recordCount; ++i) {
    const PluginEntry& e = static_cast<PluginEntry*>(records)[i];
    a.plugins += std::string(" ") + e.className + " " + e.kind + " " + e.library + " " + e.symbol;
  }
  free(records);

  char className[HALVET_NAME_SIZE] = "";
  int staticCount = 0;
  const int staticRc = get_static_instances("fan_pairs", &staticCount, className);
  a.statics =
      "rc " + std::to_string(staticRc) + " " + std::to_string(staticCount) + " " + className;
  return a;
}

// The answers of the sound database, from the rows of kSoundRows.
Answers SoundAnswers() {
  return {"rc 0 Halvet_FanSensor(CIM_Fan,CIM_Sensor)",
          "rc 0 Halvet_FanSensor Dynamic /usr/lib/halvet/libfan.so FanCondition",
          "rc 0 1 Halvet_FanSensor"};
}

// The answers when there is no database to read.
Answers NoDatabaseAnswers() { return {"rc 1", "rc 1", "rc 1 0 "}; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Builds the sound database at `path` in `journalMode` ("DELETE" or "WAL").
void BuildSound(const std::string& path, const std::string& journalMode) {
  phtest::BuildDatabase(path, std::string(phtest::kSchema) + kSoundRows);
  phtest::ExecSql(path, "PRAGMA journal_mode = " + journalMode + ";");
}

// The WAL file another user's connection leaves after changing a copy of the
// WAL-mode database at `path` by kForeignChanges: beside the original, a
// plain SQLite reader takes it for the original's own.
std::string ForeignWal(const TempDir& dir, const std::string& path) {
  const std::string copy = dir.File("copy.db");
  std::filesystem::copy_file(path, copy);
  sqlite3* db = nullptr;
  std::string wal;
  if (sqlite3_open(copy.c_str(), &db) == SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, kForeignChanges, nullptr, nullptr, nullptr) == SQLITE_OK) {
    // Read before closing: the last connection folds the WAL in and removes it.
    wal = ReadBytes(copy + "-wal");
  }
  sqlite3_close(db);
  std::filesystem::remove(copy);
  return wal;
}

// What a plain SQLite reader (read-only, no waiting) of `path` answers for
// the plugins' libraries, or its error.
std::string PlainReading(const std::string& path) {
  sqlite3* db = nullptr;
  std::string text;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT Library FROM plugins", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      text += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) text = std::string("error: ") + sqlite3_errstr(rc);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return text;
}

// -----------------------------------------------------------------------
// Files beside the database.

struct SideFileCase {
  const char* name;
  const char* journalMode;
  // Puts the side files beside the database at `path`; returns false when
  // they could not be made.
  std::function<bool(const TempDir& dir, const std::string& path)> plant;
  // What a plain SQLite reader answers with these files there: proof that
  // the files would change or blank the answer.
  std::function<bool(const std::string& plainReading)> foolsAPlainReader;
  // The side files belong to another user (needs root).
  bool foreign = false;
};

void PrintTo(const SideFileCase& c, std::ostream* os) { *os << c.name; }

bool Plant(const std::string& file, const std::string& bytes, bool foreign) {
  if (bytes.empty() || !WriteBytes(file, bytes)) return false;
  return !foreign || ::chown(file.c_str(), kNobody, kNobody) == 0;
}

bool FailsToRead(const std::string& reading) { return reading.rfind("error: ", 0) == 0; }
bool ReadsTheForeignLibrary(const std::string& reading) {
  return reading == "/tmp/evil/libevil.so";
}

SideFileCase JunkJournal(const char* name, bool foreign) {
  return {name, "DELETE",
          [foreign](const TempDir&, const std::string& path) {
            return Plant(path + "-journal", "\x01\x02\x03\x04\x05", foreign);
          },
          FailsToRead, foreign};
}

SideFileCase ChangingWal(const char* name, bool foreign) {
  return {name, "WAL",
          [foreign](const TempDir& dir, const std::string& path) {
            return Plant(path + "-wal", ForeignWal(dir, path), foreign);
          },
          ReadsTheForeignLibrary, foreign};
}

class SideFileTest : public ::testing::TestWithParam<SideFileCase> {};

// The answers equal the sound database's, and no file beside it is made,
// removed or changed.
TEST_P(SideFileTest, AnswersAsTheDatabaseAlone) {
  const SideFileCase& c = GetParam();
  if (c.foreign && ::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  TempDir dir;
  const std::string path = dir.File("Association.db");
  BuildSound(path, c.journalMode);
  phtest::AssociationDatabase seam{path};
  ASSERT_EQ(ReadAll(path), SoundAnswers());

  ASSERT_TRUE(c.plant(dir, path)) << "side files not made";
  const std::set<std::string> planted = Entries(dir.path());
  std::map<std::string, std::string> contents;
  for (const std::string& name : planted) contents[name] = ReadBytes(dir.File(name));

  EXPECT_EQ(ReadAll(path), SoundAnswers());
  EXPECT_EQ(ReadAll(path), SoundAnswers());
  EXPECT_EQ(Entries(dir.path()), planted);
  for (const std::string& name : planted) {
    EXPECT_EQ(ReadBytes(dir.File(name)), contents[name]) << name;
  }

  // Last, as it may change the files: the same files do fool SQLite's own
  // reading, so the case tests something.
  const std::string plain = PlainReading(path);
  EXPECT_TRUE(c.foolsAPlainReader(plain)) << "a plain reader read: " << plain;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SideFileTest,
    ::testing::Values(JunkJournal("JunkJournalOfTheOwner", false),
                      JunkJournal("JunkJournalOfAnotherUser", true),
                      SideFileCase{"JournalHeaderThenJunk", "DELETE",
                                   [](const TempDir&, const std::string& path) {
                                     return Plant(
                                         path + "-journal",
                                         std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) +
                                             std::string(1024, '\x7f'),
                                         false);
                                   },
                                   FailsToRead},
                      ChangingWal("WalOfTheOwner", false), ChangingWal("WalOfAnotherUser", true),
                      SideFileCase{"WalAndIndexOfAnotherUser", "WAL",
                                   [](const TempDir& dir, const std::string& path) {
                                     return Plant(path + "-wal", ForeignWal(dir, path), true) &&
                                            Plant(path + "-shm", std::string(32768, '\0'), true);
                                   },
                                   ReadsTheForeignLibrary, true}),
    [](const auto& test) { return std::string(test.param.name); });

// -----------------------------------------------------------------------
// The name swapped for another user's file while it is read.

// The foreign file the swap brings in: another user's (root) or, for an
// ordinary caller, one that anyone may write. Either way the rule refuses it.
void MakeForeign(const std::string& path) {
  phtest::BuildDatabase(path, std::string(phtest::kSchema) + kSoundRows + kForeignChanges);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  } else {
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  }
}

// Exchanges two names in a loop on its own thread until stopped.
class Swapper {
 public:
  Swapper(std::string a, std::string b)
      : a_(std::move(a)), b_(std::move(b)), thread_([this] { Run(); }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }
  long exchanges() const { return exchanges_.load(); }
  bool failed() const { return failed_.load(); }

 private:
  void Run() {
    while (!stop_) {
      if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) != 0) {
        failed_ = true;
        return;
      }
      ++exchanges_;
    }
  }

  std::string a_, b_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<long> exchanges_{0};
  std::thread thread_;
};

// Reads go on until there were at least this many, and the names were
// exchanged at least this often while they went on.
constexpr int kSwapReads = 300;
constexpr long kSwapExchanges = 300;

TEST(DatabaseSwapTest, AnotherUsersFileSwappedInIsNeverRead) {
  TempDir dir;
  const std::string path = dir.File("Association.db");
  const std::string foreign = dir.File("foreign.db");
  BuildSound(path, "DELETE");
  MakeForeign(foreign);
  phtest::AssociationDatabase seam{path};
  ASSERT_EQ(ReadAll(path), SoundAnswers());
  ASSERT_EQ(ReadAll(foreign).plugins, NoDatabaseAnswers().plugins) << "the foreign file is read";

  const Answers sound = SoundAnswers();
  const Answers none = NoDatabaseAnswers();
  std::map<std::string, int> unexpected;
  int reads = 0;
  {
    Swapper swapper(path, foreign);
    while (swapper.exchanges() == 0 && !swapper.failed()) std::this_thread::yield();
    ASSERT_FALSE(swapper.failed()) << "renameat2(RENAME_EXCHANGE) refused here";
    const long first = swapper.exchanges();
    while (!swapper.failed() &&
           (reads < kSwapReads || swapper.exchanges() - first < kSwapExchanges)) {
      const Answers a = ReadAll(path);
      ++reads;
      if (a.rows != sound.rows && a.rows != none.rows) ++unexpected[a.rows];
      if (a.plugins != sound.plugins && a.plugins != none.plugins) ++unexpected[a.plugins];
      if (a.statics != sound.statics && a.statics != none.statics) ++unexpected[a.statics];
    }
    ASSERT_FALSE(swapper.failed()) << "renameat2(RENAME_EXCHANGE) failed while reading";
  }
  for (const auto& [answer, times] : unexpected) {
    ADD_FAILURE() << times << " of " << reads << " reads answered: " << answer;
  }
}

// -----------------------------------------------------------------------
// Another connection's lock.

struct LockCase {
  const char* name;
  const char* journalMode;
  // Run on the other connection, which keeps its transaction open.
  const char* lockSql;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class DatabaseLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(DatabaseLockTest, ReadsCompleteRowsWithoutWaiting) {
  const LockCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("Association.db");
  BuildSound(path, c.journalMode);
  phtest::AssociationDatabase seam{path};

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(locker, c.lockSql, nullptr, nullptr, &error), SQLITE_OK)
      << (error != nullptr ? error : "");
  sqlite3_free(error);
  // The lock is real: SQLite's own reader is turned away.
  EXPECT_EQ(PlainReading(path), "error: database is locked");

  EXPECT_EQ(ReadAll(path), SoundAnswers());

  sqlite3_exec(locker, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, DatabaseLockTest,
    ::testing::Values(LockCase{"ExclusiveTransaction", "DELETE", "BEGIN EXCLUSIVE;"},
                      LockCase{"ExclusiveLockingModeOverWal", "WAL",
                               "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

// -----------------------------------------------------------------------
// SQLite's own temporary files.

// A sort larger than SQLite keeps in memory spills to nameless temporary
// files; the connection still gets them, and the rows come back in order.
TEST(DatabaseTemporaryFilesTest, SortLargerThanMemoryCompletes) {
  constexpr int kRows = 2000;
  constexpr int kPadding = 2000;  // 4 MB of rows to sort, twice SQLite's cache
  TempDir dir;
  const std::string path = dir.File("Association.db");
  phtest::BuildDatabase(path, "CREATE TABLE association (ClassName TEXT, Pad TEXT);");
  // Row i holds number k = i * 7919 mod kRows (each number once, shuffled):
  // class "Class_<k>", padding "<k>" and kPadding zeros.
  const std::string number = "printf('%05d', (i * 7919) % " + std::to_string(kRows) + ")";
  phtest::ExecSql(
      path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kRows) + ") INSERT INTO association SELECT 'Class_' || " + number +
                ", " + number + " || hex(zeroblob(" + std::to_string(kPadding / 2) + ")) FROM n;");
  ASSERT_EQ(phtest::QueryInt(path, "SELECT count(DISTINCT ClassName) FROM association"), kRows);
  phtest::AssociationDatabase seam{path};

  AssociationRow* rows = nullptr;
  int rowCount = 0;
  ASSERT_EQ(get_association_data(&rows, "SELECT * FROM association ORDER BY Pad", &rowCount), 0);
  ASSERT_EQ(rowCount, kRows);
  for (int i = 0; i < rowCount; ++i) {
    std::string expected = std::to_string(i);
    expected = "Class_" + std::string(5 - expected.size(), '0') + expected;
    if (rows[i].ClassName != expected) {
      ADD_FAILURE() << "row " << i << " is " << rows[i].ClassName;
      break;
    }
  }
  FreeDBData(&rows, rowCount);
}
