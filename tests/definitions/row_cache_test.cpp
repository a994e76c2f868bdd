// Definition rows kept per query while the association database is unchanged:
// when the helper library is asked again, what a change of the file, a file
// the trust rule refuses and a failed read do to the rows kept, and what a
// request may do with the rows it gets.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "definitions/database_path.h"
#include "definitions/database_state.h"
#include "definitions/row_cache.h"
#include "halvet/definitions.h"
#include "scenario/database.h"
#include "scenario/isolated.h"

// The helper library's two calls as the definitions layer reaches them from
// this program: counted, then handed on to the helper's own.
std::atomic<int> g_helperReads{0};
std::atomic<int> g_helperReleases{0};

extern "C" int get_association_data(AssociationRow** rows, const char* query, int* rowCount) {
  ++g_helperReads;
  using Read = int (*)(AssociationRow**, const char*, int*);
  static const auto helpers = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "get_association_data"));
  return helpers != nullptr ? helpers(rows, query, rowCount) : 1;
}

extern "C" void FreeDBData(AssociationRow** rows, int rowCount) {
  ++g_helperReleases;
  using Release = void (*)(AssociationRow**, int);
  static const auto helpers = reinterpret_cast<Release>(dlsym(RTLD_NEXT, "FreeDBData"));
  if (helpers != nullptr) helpers(rows, rowCount);
}

namespace {

namespace sc = halvet::scenario;
using halvet::definitions::DefinitionRows;
using halvet::definitions::kAssociationDatabasePath;
using halvet::definitions::kKeptQueries;
using sc::Output;

const std::string kDatabase(kAssociationDatabasePath);

constexpr const char kSchema[] = R"sql(
CREATE TABLE association (
  ClassName TEXT, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT, StaticInstanceSource TEXT);
)sql";

// A definition of Halvet_FanSensor with every list filled; `left` is its left
// class (the versions of the file differ in it).
std::string FanSensorRow(const std::string& left) {
  return "INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', '" + left +
         "', 'CIM_Sensor', '[\"Antecedent\", \"Dependent\", \"Label\"]', "
         "'[\"REF\", \"REF\", \"string\"]', '[\"" +
         left + "\"]', '[\"CIM_Sensor\", \"CIM_NumericSensor\"]', '[\"" + left +
         ";CIM_PowerSupply\"]', '[\"CIM_Sensor\"]', 'fan_sensor_rows');\n";
}

// The rows FanSensorRow(left) reads as, in the form of RowsText.
std::string FanSensorText(const std::string& left) {
  return "Halvet_FanSensor root/cimv2 " + left +
         " CIM_Sensor fan_sensor_rows | Antecedent,Dependent,Label | REF,REF,string | " + left +
         " | CIM_Sensor,CIM_NumericSensor | " + left + ";CIM_PowerSupply | CIM_Sensor\n";
}

const std::string kFirstSql = std::string(kSchema) + FanSensorRow("CIM_Fan");
const std::string kFirstRows = FanSensorText("CIM_Fan");
// The same rows with a left class of the same length: a file of the same size.
const std::string kSameSizeSql = std::string(kSchema) + FanSensorRow("CIM_Fax");
const std::string kSameSizeRows = FanSensorText("CIM_Fax");

const std::string kQuery =
    "SELECT * FROM association WHERE ClassName = 'Halvet_FanSensor' ORDER BY rowid";

// A list's texts, "<none>" for a NULL list; "<unterminated>" marks a list
// without the NULL entry after its last text.
std::string List(char** texts, int count) {
  if (texts == nullptr) return "<none>";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += texts[i] != nullptr ? texts[i] : "<null>";
  }
  if (texts[count > 0 ? count : 0] != nullptr) text += "<unterminated>";
  return text;
}

// One line per row: its fixed texts, then its six lists.
std::string RowsText(const AssociationRow* rows, int count) {
  std::string text;
  for (int i = 0; rows != nullptr && i < count; ++i) {
    const AssociationRow& r = rows[i];
    text += std::string(r.ClassName) + " " + r.NameSpace + " " + r.LeftClass + " " + r.RightClass +
            " " + r.StaticInstanceSource + " | " + List(r.PropertyNames, r.PropertyCount) + " | " +
            List(r.PropertyTypes, r.PropertyCount) + " | " +
            List(r.StaticLeftClasses, r.StaticLeftCount) + " | " +
            List(r.StaticRightClasses, r.StaticRightCount) + " | " +
            List(r.DynamicLeftClassList, r.DynamicLeftCount) + " | " +
            List(r.DynamicRightClassList, r.DynamicRightCount) + "\n";
  }
  return text;
}

struct Reading {
  int status;
  std::string rows;
};

Reading Read(const std::string& query) {
  DefinitionRows rows;
  const int status = halvet::definitions::ReadDefinitionRows(query.c_str(), rows);
  return {status, RowsText(rows.rows(), rows.count())};
}

// Builds the database of `sql` beside the fixed path and renames it there.
bool Install(Output& out, const std::string& sql, const std::string& at = kDatabase) {
  const std::string next = at + ".next";
  std::string error;
  if (!out.Check(sc::BuildDatabase(next, sql, &error), "cannot build " + next + ": " + error)) {
    return false;
  }
  return out.Check(std::rename(next.c_str(), at.c_str()) == 0,
                   "cannot rename " + next + ": " + std::strerror(errno));
}

// Waits until the file's state is settled (no later change can leave it the
// same), the condition for rows read from it to be kept.
bool WaitUntilSettled(Output& out) {
  for (int tries = 0; tries < 5000; ++tries) {
    const auto state = halvet::definitions::TrustedDatabaseState(kAssociationDatabasePath);
    const auto now = halvet::definitions::FileClockNow();
    if (!out.Check(state && now, "the database cannot be examined")) return false;
    if (halvet::definitions::SettledBefore(*state, *now)) return true;
    ::usleep(1000);
  }
  return out.Check(false, "the database's change time never lay before the clock");
}

bool Stat(Output& out, const std::string& path, struct stat& status) {
  return out.Check(::stat(path.c_str(), &status) == 0, "cannot stat " + path);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Sets the file's access and modification times to those of `status`.
bool SetTimesBack(Output& out, const std::string& path, const struct stat& status) {
  const timespec times[2] = {status.st_atim, status.st_mtim};
  return out.Check(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0,
                   "cannot set the times of " + path);
}

bool RunSql(Output& out, const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string error = db != nullptr ? sqlite3_errmsg(db) : "no connection";
  sqlite3_close(db);
  return out.Check(done, "cannot change " + path + ": " + error);
}

// Every answer the helper gave was released by FreeDBData, once.
void CheckHelperAnswersReleased(Output& out) {
  out.CheckEqual("helper answers released", g_helperReleases.load(), g_helperReads.load());
}

// The file at the fixed path: the first rows, read once and then kept.
bool StartWithTheFirstRows(Output& out) {
  if (!Install(out, kFirstSql) || !WaitUntilSettled(out)) return false;
  const int readsBefore = g_helperReads.load();
  out.CheckEqual("first read", Read(kQuery).rows, kFirstRows);
  out.CheckEqual("the first read asks the helper", g_helperReads.load(), readsBefore + 1);
  out.CheckEqual("read again", Read(kQuery).rows, kFirstRows);
  return out.CheckEqual("the second read asks nothing", g_helperReads.load(), readsBefore + 1);
}

// ---- a change of the file -------------------------------------------------

struct ChangeCase {
  const char* name;
  // Changes the file at the fixed path, which holds kFirstSql and had
  // `before` as its status; checks what the case needs of the result.
  std::function<bool(Output& out, const struct stat& before)> change;
  std::string rowsAfter;
  bool readAgain;  // the helper is asked once more after the change
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class KeptRowsAfterAChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(KeptRowsAfterAChange, AreReadAgainOnlyWhenTheFileChanged) {
  const ChangeCase& c = GetParam();
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [&](Output& out) {
    if (!StartWithTheFirstRows(out)) return 1;
    struct stat before {};
    if (!Stat(out, kDatabase, before) || !c.change(out, before) || !WaitUntilSettled(out)) {
      return 1;
    }
    const int expected = 1 + (c.readAgain ? 1 : 0);
    const Reading after = Read(kQuery);
    out.CheckEqual("status after the change", after.status, 0);
    out.CheckEqual("rows after the change", after.rows, c.rowsAfter);
    out.CheckEqual("helper reads after the change", g_helperReads.load(), expected);
    out.CheckEqual("rows read again", Read(kQuery).rows, c.rowsAfter);
    out.CheckEqual("helper reads once kept again", g_helperReads.load(), expected);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

std::vector<ChangeCase> ChangeCases() {
  return {
      {"Unchanged", [](Output&, const struct stat&) { return true; }, kFirstRows, false},
      {"ModificationTimeSet",
       [](Output& out, const struct stat& before) {
         struct stat earlier = before;
         earlier.st_mtim.tv_sec -= 1000;
         return SetTimesBack(out, kDatabase, earlier);
       },
       kFirstRows, true},
      // Another left class of the same length written in place, the times
      // set back: the same file, size and modification time.
      {"RewrittenInPlaceWithItsTimesSetBack",
       [](Output& out, const struct stat& before) {
         struct stat now {};
         return RunSql(out, kDatabase,
                       "UPDATE association SET LeftClass = 'CIM_Fax', "
                       "StaticLeftClasses = '[\"CIM_Fax\"]', "
                       "DynamicLeftClassList = '[\"CIM_Fax;CIM_PowerSupply\"]';") &&
                SetTimesBack(out, kDatabase, before) && Stat(out, kDatabase, now) &&
                out.Check(now.st_ino == before.st_ino && now.st_size == before.st_size &&
                              SameTime(now.st_mtim, before.st_mtim),
                          "the rewritten file differs in inode, size or modification time");
       },
       kSameSizeRows, true},
      // A second row, and another class's long one that makes the file grow;
      // the modification time set back.
      {"GrownWithItsModificationTimeSetBack",
       [](Output& out, const struct stat& before) {
         struct stat now {};
         const std::string longClass(6000, 'C');
         return RunSql(out, kDatabase,
                       FanSensorRow("CIM_PowerSupply") +
                           "INSERT INTO association (ClassName, LeftClass) VALUES "
                           "('Halvet_Other', '" +
                           longClass + "');") &&
                SetTimesBack(out, kDatabase, before) && Stat(out, kDatabase, now) &&
                out.Check(now.st_ino == before.st_ino && now.st_size != before.st_size &&
                              SameTime(now.st_mtim, before.st_mtim),
                          "the grown file differs in inode or modification time, or not in size");
       },
       kFirstRows + FanSensorText("CIM_PowerSupply"), true},
      // Another file of the same size and modification time renamed over the
      // fixed path.
      {"AnotherFileRenamedOverIt",
       [](Output& out, const struct stat& before) {
         const std::string other = kDatabase + ".other";
         std::string error;
         struct stat now {};
         return out.Check(sc::BuildDatabase(other, kSameSizeSql, &error), error) &&
                SetTimesBack(out, other, before) &&
                out.Check(std::rename(other.c_str(), kDatabase.c_str()) == 0, "cannot rename") &&
                Stat(out, kDatabase, now) &&
                out.Check(now.st_ino != before.st_ino && now.st_size == before.st_size &&
                              SameTime(now.st_mtim, before.st_mtim),
                          "the other file differs in size or modification time, or is the same");
       },
       kSameSizeRows, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptRowsAfterAChange, testing::ValuesIn(ChangeCases()),
                         [](const testing::TestParamInfo<ChangeCase>& param) {
                           return std::string(param.param.name);
                         });

// ---- a file the trust rule refuses ----------------------------------------

constexpr uid_t kNobody = 65534;
const std::string kFolder = "/tmp/halvet-row-cache";
const std::string kFolderDatabase = kFolder + "/Association.db";

struct RefusalCase {
  const char* name;
  // The database is reached through a link at the fixed path into a folder
  // of its own (kFolder) instead of lying there itself.
  bool throughFolder;
  // Makes the trust rule refuse the database (`file`: where it lies) and
  // undoes that again.
  std::function<bool(Output& out, const std::string& file)> refuse;
  std::function<bool(Output& out, const std::string& file)> restore;
  bool needsRoot = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

bool Chmod(Output& out, const std::string& path, mode_t mode) {
  return out.Check(::chmod(path.c_str(), mode) == 0, "cannot chmod " + path);
}

bool Chown(Output& out, const std::string& path, uid_t owner) {
  return out.Check(::chown(path.c_str(), owner, static_cast<gid_t>(-1)) == 0,
                   "cannot chown " + path);
}

// The first rows at the fixed path, or in kFolder through a link there.
bool InstallFirstRows(Output& out, bool throughFolder) {
  if (!throughFolder) return Install(out, kFirstSql);
  return out.Check(::mkdir(kFolder.c_str(), 0755) == 0 && ::chmod(kFolder.c_str(), 0755) == 0,
                   "cannot make " + kFolder) &&
         Install(out, kFirstSql, kFolderDatabase) &&
         out.Check(::symlink(kFolderDatabase.c_str(), kDatabase.c_str()) == 0,
                   "cannot link " + kDatabase);
}

class KeptRowsOfARefusedFile : public testing::TestWithParam<RefusalCase> {};

// A refused file answers as the helper answers it, never with rows kept of
// it; once it passes again, its rows are read again.
TEST_P(KeptRowsOfARefusedFile, AreNeverHandedOut) {
  const RefusalCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [&](Output& out) {
    const std::string file = c.throughFolder ? kFolderDatabase : kDatabase;
    if (!InstallFirstRows(out, c.throughFolder) || !WaitUntilSettled(out)) return 1;
    out.CheckEqual("first read", Read(kQuery).rows, kFirstRows);
    out.CheckEqual("read again", Read(kQuery).rows, kFirstRows);
    out.CheckEqual("helper reads while trusted", g_helperReads.load(), 1);
    struct stat trusted {};
    if (!Stat(out, file, trusted) || !c.refuse(out, file)) return 1;

    const Reading refused = Read(kQuery);
    out.CheckEqual("status of the refused file", refused.status, 1);
    out.CheckEqual("rows of the refused file", refused.rows, "");
    out.CheckEqual("status asked again", Read(kQuery).status, 1);

    if (!c.restore(out, file) || !WaitUntilSettled(out)) return 1;
    const int readsBefore = g_helperReads.load();
    const Reading restored = Read(kQuery);
    out.CheckEqual("status once trusted again", restored.status, 0);
    out.CheckEqual("rows once trusted again", restored.rows, kFirstRows);
    out.CheckEqual("the helper is asked again", g_helperReads.load(), readsBefore + 1);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

std::vector<RefusalCase> RefusalCases() {
  const auto mode = [](mode_t m) {
    return [m](Output& out, const std::string& file) { return Chmod(out, file, m); };
  };
  const auto folderMode = [](mode_t m) {
    return [m](Output& out, const std::string&) { return Chmod(out, kFolder, m); };
  };
  return {
      {"WritableByItsGroup", false, mode(0664), mode(0644)},
      {"WritableByOthers", false, mode(0666), mode(0644)},
      {"OwnedByAnotherUser", false,
       [](Output& out, const std::string& file) { return Chown(out, file, kNobody); },
       [](Output& out, const std::string& file) { return Chown(out, file, ::geteuid()); }, true},
      {"Removed", false,
       [](Output& out, const std::string& file) {
         return out.Check(::unlink(file.c_str()) == 0, "cannot remove " + file);
       },
       [](Output& out, const std::string&) { return Install(out, kFirstSql); }},
      // The file itself stays as it was: only its folder stops passing.
      {"FolderWritableByOthers", true, folderMode(0777), folderMode(0755)},
      {"FolderOwnedByAnotherUser", true,
       [](Output& out, const std::string&) { return Chown(out, kFolder, kNobody); },
       [](Output& out, const std::string&) { return Chown(out, kFolder, ::geteuid()); }, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Refusals, KeptRowsOfARefusedFile, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& param) {
                           return std::string(param.param.name);
                         });

// ---- a failed read --------------------------------------------------------

struct FailedReadCase {
  const char* name;
  const char* query;
};

void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.name; }

class KeptRowsAfterAFailedRead : public testing::TestWithParam<FailedReadCase> {};

// A query the helper cannot answer answers its failure and drops every row
// kept, of every query: the next read asks the helper again.
TEST_P(KeptRowsAfterAFailedRead, AreAllDropped) {
  const FailedReadCase& c = GetParam();
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [&](Output& out) {
    if (!StartWithTheFirstRows(out)) return 1;
    const Reading failed = Read(c.query);
    out.CheckEqual("status of the failed read", failed.status, 1);
    out.CheckEqual("rows of the failed read", failed.rows, "");
    out.CheckEqual("the failed read asks the helper", g_helperReads.load(), 2);
    out.CheckEqual("rows after the failure", Read(kQuery).rows, kFirstRows);
    out.CheckEqual("the helper is asked again", g_helperReads.load(), 3);
    out.CheckEqual("rows kept again", Read(kQuery).rows, kFirstRows);
    out.CheckEqual("helper reads once kept again", g_helperReads.load(), 3);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, KeptRowsAfterAFailedRead,
    testing::Values(FailedReadCase{"MissingColumn", "SELECT NoSuchColumn FROM association"},
                    FailedReadCase{"TwoStatements",
                                   "SELECT * FROM association; SELECT * FROM association"},
                    FailedReadCase{"AWrite", "DELETE FROM association"}),
    [](const testing::TestParamInfo<FailedReadCase>& param) {
      return std::string(param.param.name);
    });

// ---- what a request may do with its rows ----------------------------------

struct WriteCase {
  const char* name;
  int readsBeforeTheWrite;  // 1: the helper's own answer is written; 2: a kept copy
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class RowsARequestWrites : public testing::TestWithParam<WriteCase> {};

// Whatever a request (or a plugin it hands its rows to) writes into its rows
// reaches no other request.
TEST_P(RowsARequestWrites, ReachNoOtherRequest) {
  const WriteCase& c = GetParam();
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [&](Output& out) {
    if (!Install(out, kFirstSql) || !WaitUntilSettled(out)) return 1;
    for (int i = 1; i < c.readsBeforeTheWrite; ++i) Read(kQuery);
    {
      DefinitionRows rows;
      if (!out.CheckEqual("status", halvet::definitions::ReadDefinitionRows(kQuery.c_str(), rows),
                          0) ||
          !out.CheckEqual("rows", rows.count(), 1)) {
        return 1;
      }
      AssociationRow& row = rows.rows()[0];
      row.ClassName[0] = 'X';
      row.PropertyNames[0][0] = 'X';
      row.StaticRightClasses[1][0] = 'X';
      row.DynamicLeftClassList[0][0] = 'X';
      DefinitionRows other;
      halvet::definitions::ReadDefinitionRows(kQuery.c_str(), other);
      out.CheckEqual("rows read while the written ones are held",
                     RowsText(other.rows(), other.count()), kFirstRows);
    }
    out.CheckEqual("rows read afterwards", Read(kQuery).rows, kFirstRows);
    out.CheckEqual("helper reads", g_helperReads.load(), 1);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Writes, RowsARequestWrites,
                         testing::Values(WriteCase{"TheHelpersAnswer", 1},
                                         WriteCase{"AKeptCopy", 2}),
                         [](const testing::TestParamInfo<WriteCase>& param) {
                           return std::string(param.param.name);
                         });

// ---- what a copy holds ----------------------------------------------------

struct ShapeCase {
  const char* name;
  std::string rowsSql;  // rows of Halvet_FanSensor
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class KeptCopies : public testing::TestWithParam<ShapeCase> {};

// A copy of kept rows reads field by field as the helper's own answer did:
// NULL lists stay NULL, empty lists stay empty lists, every list ends with a
// NULL entry.
TEST_P(KeptCopies, ReadAsTheHelpersAnswer) {
  const ShapeCase& c = GetParam();
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [&](Output& out) {
    if (!Install(out, std::string(kSchema) + c.rowsSql) || !WaitUntilSettled(out)) return 1;
    const Reading answer = Read(kQuery);
    out.CheckEqual("status", answer.status, 0);
    out.Check(!answer.rows.empty(), "the helper read no row");
    out.CheckEqual("copy", Read(kQuery).rows, answer.rows);
    out.CheckEqual("helper reads", g_helperReads.load(), 1);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

std::string ShapeRow(const std::string& values) {
  return "INSERT INTO association VALUES ('Halvet_FanSensor', " + values + ");\n";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KeptCopies,
    testing::Values(
        ShapeCase{"EveryListEmpty",
                  ShapeRow("'root/cimv2', 'CIM_Fan', 'CIM_Sensor', '[]', '[]', '[]', '[]', "
                           "'[]', '[]', ''")},
        ShapeCase{"NullColumns", ShapeRow("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                          "NULL")},
        ShapeCase{"EmptyTexts",
                  ShapeRow("'', '', '', '[\"\", \"\"]', '[\"\", \"\"]', '[\"\"]', '[]', "
                           "'[\"\"]', '[\"\", \"CIM_Sensor\"]', ''")},
        ShapeCase{"LongTexts", ShapeRow("'root/cimv2', '" + std::string(300, 'L') +
                                        "', 'CIM_Sensor', '[\"" + std::string(1000, 'P') +
                                        "\", \"Dependent\"]', '[\"REF\", \"REF\"]', "
                                        "'[]', '[]', '[\"" +
                                        std::string(2000, 'D') + "\"]', '[\"CIM_Sensor\"]', '" +
                                        std::string(400, 'S') + "'")},
        ShapeCase{"SeveralRows",
                  FanSensorRow("CIM_Fan") +
                      ShapeRow("'root/interop', 'CIM_A', 'CIM_B', NULL, NULL, '[]', NULL, "
                               "'[\"CIM_A\", \"CIM_C\"]', '[\"CIM_B\"]', NULL") +
                      FanSensorRow("CIM_PowerSupply")}),
    [](const testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

// ---- how much is kept -----------------------------------------------------

std::string NumberedQuery(int n) {
  return "SELECT * FROM association WHERE ClassName = 'Halvet_FanSensor' AND " + std::to_string(n) +
         " = " + std::to_string(n);
}

// Rows of kKeptQueries query texts are kept; one more text puts out the one
// used least recently.
TEST(KeptDefinitionRows, AreBoundedAndPutOutTheLeastRecentlyUsed) {
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [](Output& out) {
    if (!Install(out, kFirstSql) || !WaitUntilSettled(out)) return 1;
    for (int n = 0; n < kKeptQueries; ++n) Read(NumberedQuery(n));
    out.CheckEqual("reads of the first texts", g_helperReads.load(), kKeptQueries);
    // Text 0 used again: text 1 is now the one used least recently.
    out.CheckEqual("text 0", Read(NumberedQuery(0)).rows, kFirstRows);
    out.CheckEqual("reads with text 0 kept", g_helperReads.load(), kKeptQueries);
    Read(NumberedQuery(kKeptQueries));
    out.CheckEqual("reads with one text more", g_helperReads.load(), kKeptQueries + 1);
    for (int n = 2; n <= kKeptQueries; ++n) Read(NumberedQuery(n));
    Read(NumberedQuery(0));
    out.CheckEqual("reads of the texts still kept", g_helperReads.load(), kKeptQueries + 1);
    out.CheckEqual("text 1", Read(NumberedQuery(1)).rows, kFirstRows);
    out.CheckEqual("reads with text 1 read again", g_helperReads.load(), kKeptQueries + 2);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

// ---- concurrent requests --------------------------------------------------

// Requests on several threads while the file is replaced, again and again, by
// one of three versions (one, two and three definition rows): every answer is
// one whole version or a refusal without rows, and once the file stays, its
// rows are read.
TEST(KeptDefinitionRows, ConcurrentReadsOverAChangingFileNeverMixVersions) {
  constexpr int kReaders = 4;
  constexpr int kReplacements = 24;
  auto result = sc::RunIsolated(sc::ScenarioFiles{}, [](Output& out) {
    const std::vector<std::string> lefts = {"CIM_Fan", "CIM_PowerSupply", "CIM_Chassis"};
    std::vector<std::string> versionFiles;
    std::vector<std::string> versionRows;
    std::string sql = kSchema;
    std::string rows;
    for (const std::string& left : lefts) {
      sql += FanSensorRow(left);
      rows += FanSensorText(left);
      versionFiles.push_back(kDatabase + "." + std::to_string(versionFiles.size()));
      versionRows.push_back(rows);
      std::string error;
      if (!out.Check(sc::BuildDatabase(versionFiles.back(), sql, &error), error)) return 1;
    }
    // Replaces the file by a copy of version `v`.
    const auto put = [&](std::size_t v) {
      std::error_code failed;
      const std::string copy = kDatabase + ".copy";
      std::filesystem::copy_file(versionFiles[v], copy,
                                 std::filesystem::copy_options::overwrite_existing, failed);
      return !failed && std::rename(copy.c_str(), kDatabase.c_str()) == 0;
    };
    if (!out.Check(put(0), "cannot put the first version") || !WaitUntilSettled(out)) return 1;

    std::atomic<bool> replacing{true};
    std::atomic<int> answers{0};
    std::mutex lock;
    std::vector<std::string> strays;
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t) {
      readers.emplace_back([&] {
        while (replacing.load()) {
          const Reading r = Read(kQuery);
          bool whole = false;
          for (const std::string& v : versionRows) whole = whole || r.rows == v;
          if (r.status == 0 && whole) {
            ++answers;
            continue;
          }
          // A read that meets a rename between the trust rule's two opens
          // of the file is refused, as it is without kept rows.
          if (r.status == 1 && r.rows.empty()) continue;
          const std::lock_guard<std::mutex> guard(lock);
          strays.push_back("status " + std::to_string(r.status) + ":\n" + r.rows);
        }
      });
    }
    bool putFailed = false;
    // Each version stays until it is settled, so that its rows are kept and
    // handed out before the next one comes.
    for (int n = 1; n <= kReplacements && !putFailed; ++n) {
      putFailed = !put(static_cast<std::size_t>(n) % versionFiles.size());
      for (int tries = 0; tries < 5000 && !putFailed; ++tries) {
        const auto state = halvet::definitions::TrustedDatabaseState(kAssociationDatabasePath);
        const auto now = halvet::definitions::FileClockNow();
        if (!state || !now || halvet::definitions::SettledBefore(*state, *now)) break;
        ::usleep(500);
      }
    }
    replacing = false;
    for (std::thread& reader : readers) reader.join();
    out.Check(!putFailed, "a version could not be put in place");
    out.Check(answers.load() >= kReplacements, "the requests made too few reads");
    out.CheckEqual("stray answers", static_cast<long long>(strays.size()), 0);
    for (const std::string& stray : strays) out.Line("stray answer " + stray);

    if (!out.Check(put(2), "cannot put the last version") || !WaitUntilSettled(out)) return 1;
    out.CheckEqual("rows of the file that stays", Read(kQuery).rows, versionRows[2]);
    CheckHelperAnswersReleased(out);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
