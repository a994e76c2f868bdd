// Association database files that are no sound database: missing, empty,
// not SQLite, cut short, writable or owned by others, or a database whose
// tables or columns are missing or of another kind. The provider must start,
// answer every operation that cannot read its definitions with a failure that
// says so (never as a class without definition, which only a database that
// is read and holds no row of the class is), answer the others from the part
// that is readable, and keep answering. Files put beside a sound database
// (journal, WAL, shared-memory index) change nothing, and a link at the fixed
// path is followed only when no other user could have placed it or its target.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "scenario/database.h"
#include "scenario/fixed_paths.h"
#include "world.h"

namespace hostile_test {
namespace {

// A sound database: BaseSql() and the sound Halvet_FanSensor definition.
std::string SoundSql() { return BaseSql() + RowSql(Row{}); }

// Builds the sound database at `path`; false when SQLite refuses.
bool BuildSound(const std::string& path) {
  std::string error;
  return sc::BuildDatabase(path, SoundSql(), &error);
}

struct FileCase {
  std::string name;
  // Makes the file in `dir` and returns its path; nullopt when it could not
  // be made (or, for the case with `noFile`, by design).
  std::function<std::optional<std::string>(const sc::TempDir& dir)> make;
  Answers expected = NoDatabaseAnswers();
  Soundness sound = Soundness::kNothingWorks;
  bool needsRoot = false;
  // The case runs without any file; every other case must have its file made.
  bool noFile = false;
};

// True when `file` is the path of a file that is there.
bool Made(const std::optional<std::string>& file) {
  struct stat info {};
  return file && !file->empty() && stat(file->c_str(), &info) == 0;
}

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class DatabaseFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(DatabaseFileTest, ProviderAnswersAndKeepsAnswering) {
  const FileCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::optional<std::string> file = c.make(dir);
  // A helper that failed returns nullopt, which RunWithFile would take for
  // "no file": most cases would then pass on NoDatabaseAnswers() untested.
  ASSERT_TRUE(c.noFile || Made(file)) << "fixture file not made";
  auto r = RunWithFile(file, [&](Scene& scene) {
    SweepAndCheck(scene, c.expected, c.sound);
    // The same answers a second time: nothing was left half done.
    CheckAnswers(scene, Sweep(scene), c.expected);
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The sound database with `mode`.
std::optional<std::string> SoundWithMode(const sc::TempDir& dir, mode_t mode) {
  const std::string path = dir.File("Association.db");
  if (!BuildSound(path) || chmod(path.c_str(), mode) != 0) return std::nullopt;
  return path;
}

// A database built from `sql` (the whole text, schema included).
std::optional<std::string> Built(const sc::TempDir& dir, const std::string& sql) {
  const std::string path = dir.File("Association.db");
  std::string error;
  if (!sc::BuildDatabase(path, sql, &error)) return std::nullopt;
  return path;
}

// The sound database cut after its first `size` bytes.
std::optional<std::string> CutShort(const sc::TempDir& dir, off_t size) {
  const std::string path = dir.File("Association.db");
  if (!BuildSound(path) || truncate(path.c_str(), size) != 0) return std::nullopt;
  return path;
}

// The sound database with every byte after the first page overwritten.
std::optional<std::string> Scrambled(const sc::TempDir& dir) {
  const std::string path = dir.File("Association.db");
  if (!BuildSound(path)) return std::nullopt;
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  for (std::streamoff at = 4096; at < size; ++at) {
    file.seekp(at);
    file.put(static_cast<char>(at * 131 % 251));
  }
  file.close();
  if (!file || size <= 4096) return std::nullopt;
  return path;
}

// What an outside component's set-up says when its query of the class's
// definition rows fails.
const char kSetUpQueryFailed[] = "setup: get_association_data failed for class 'Halvet_FanSensor'";
const char kWalMode[] = "PRAGMA journal_mode = WAL;\n";

const char kSchemaWithoutAssociation[] =
    "CREATE TABLE plugins (ClassName, Kind, Library, Symbol);\n";

std::vector<FileCase> Cases() {
  using Dir = const sc::TempDir&;
  return {
      {"NoFile", [](Dir) { return std::nullopt; }, NoDatabaseAnswers(), Soundness::kNothingWorks,
       false, true},
      {"EmptyFile", [](Dir d) { return d.WriteFile("Association.db", "", 0644); }},
      {"TextFile",
       [](Dir d) {
         return d.WriteFile("Association.db", "CREATE TABLE association (ClassName);\n", 0644);
       }},
      {"RandomBytes",
       [](Dir d) { return d.WriteFile("Association.db", LongText("\x7f\x01\xfe SQLite", 65536)); }},
      {"CutAfterItsHeader", [](Dir d) { return CutShort(d, 100); }},
      {"CutAfterItsFirstPage", [](Dir d) { return CutShort(d, 4096); }},
      {"ScrambledAfterItsFirstPage", [](Dir d) { return Scrambled(d); }},
      {"WritableByOthers", [](Dir d) { return SoundWithMode(d, 0666); }},
      {"WritableByGroup", [](Dir d) { return SoundWithMode(d, 0664); }},
      {"OwnedByAnotherUser",
       [](Dir d) -> std::optional<std::string> {
         std::optional<std::string> path = SoundWithMode(d, 0644);
         if (!path || chown(path->c_str(), 65534, 65534) != 0) return std::nullopt;
         return path;
       },
       NoDatabaseAnswers(), Soundness::kNothingWorks, true},
      // A sound database without a row of the class: no definition, rc 0.
      {"NoRowOfTheClass", [](Dir d) { return Built(d, BaseSql()); }, NoDefinitionAnswers(),
       Soundness::kEverythingWorks},
      // A database in WAL mode is read from the file alone.
      {"SoundDatabaseInWalMode", [](Dir d) { return Built(d, SoundSql() + kWalMode); },
       SoundAnswers(), Soundness::kEverythingWorks},
      // Read-only for everyone is as sound as writable by its owner alone.
      {"ReadOnlyForEveryone", [](Dir d) { return SoundWithMode(d, 0444); }, SoundAnswers(),
       Soundness::kEverythingWorks},
      {"NoAssociationTable", [](Dir d) { return Built(d, kSchemaWithoutAssociation); }},
      {"NoPluginsTable",
       [](Dir d) {
         return Built(d,
                      "CREATE TABLE association (ClassName, NameSpace, LeftClass, RightClass, "
                      "PropertyNames, PropertyTypes, StaticLeftClasses, StaticRightClasses, "
                      "DynamicLeftClassList, DynamicRightClassList, StaticInstanceSource);\n" +
                          RowSql(Row{}));
       },
       NoPluginAnswers(), Soundness::kNothingWorks},
      // Without the column the association interface's query cannot run and
      // fails; the instance interface reads the row without pairing rules.
      {"NoDynamicLeftClassListColumn",
       [](Dir d) {
         return Built(d,
                      "CREATE TABLE association (ClassName, NameSpace, LeftClass, RightClass, "
                      "PropertyNames, PropertyTypes, DynamicRightClassList);\n"
                      "INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', "
                      "'CIM_Fan', 'CIM_Sensor', '[\"Antecedent\", \"Dependent\"]', "
                      "'[\"REF\", \"REF\"]', '[\"CIM_Sensor\"]');\n"
                      "CREATE TABLE plugins (ClassName, Kind, Library, Symbol);\n" +
                          PluginSql("Halvet_FanSensor", sc::TestPlugin::kAcceptAll));
       },
       Override(NoDatabaseAnswers(), {{"ein", "rc 1 'Invalid association record' []"},
                                      {"ei", "rc 1 'Invalid association record' []"},
                                      {"gi", "rc 0 []"},
                                      {"engine-ain", "rc -1 code 0 []"},
                                      {"engine-rin", "rc -1 code 0 []"}})},
      // Without the column the instance interface's query cannot run and
      // fails (as does the query of an outside component's set-up); the
      // association interface finds the row as a candidate of no class,
      // which has no plugin.
      {"NoClassNameColumn",
       [](Dir d) {
         return Built(d,
                      "CREATE TABLE association (NameSpace, LeftClass, RightClass, "
                      "PropertyNames, PropertyTypes, DynamicLeftClassList, "
                      "DynamicRightClassList);\n"
                      "INSERT INTO association VALUES ('root/cimv2', 'CIM_Fan', 'CIM_Sensor', "
                      "'[\"Antecedent\", \"Dependent\"]', '[\"REF\", \"REF\"]', "
                      "'[\"CIM_Fan\"]', '[\"CIM_Sensor\"]');\n"
                      "CREATE TABLE plugins (ClassName, Kind, Library, Symbol);\n" +
                          PluginSql("Halvet_FanSensor", sc::TestPlugin::kAcceptAll));
       },
       Override(NoDatabaseAnswers(), {{"ain", "rc 0 []"},
                                      {"ai", "rc 0 []"},
                                      {"rin", "rc 0 []"},
                                      {"ri", "rc 0 []"},
                                      {"engine-ain", kSetUpQueryFailed},
                                      {"engine-rin", kSetUpQueryFailed}})},
      // Columns in another letter case and in another order are found by
      // name; extra columns are ignored.
      {"ColumnsInAnotherOrderAndCase",
       [](Dir d) {
         return Built(d,
                      "CREATE TABLE association (Extra, dynamicrightclasslist, "
                      "DYNAMICLEFTCLASSLIST, propertytypes, propertynames, rightclass, "
                      "leftclass, namespace, classname);\n"
                      "INSERT INTO association VALUES (1, '[\"CIM_Sensor\"]', '[\"CIM_Fan\"]', "
                      "'[\"REF\", \"REF\"]', '[\"Antecedent\", \"Dependent\"]', 'CIM_Sensor', "
                      "'CIM_Fan', 'root/cimv2', 'Halvet_FanSensor');\n"
                      "CREATE TABLE plugins (ClassName, Kind, Library, Symbol);\n" +
                          PluginSql("Halvet_FanSensor", sc::TestPlugin::kAcceptAll));
       },
       SoundAnswers(), Soundness::kNothingWorks},
      // Numbers where texts belong: the lists are no lists. No query of the
      // sweep meets the row (its class name and class lists are numbers), so
      // they read no definition; the engine, which reads every row, none.
      {"NumbersInEveryColumn",
       [](Dir d) {
         return Built(d,
                      "CREATE TABLE association (ClassName INTEGER, NameSpace INTEGER, "
                      "LeftClass INTEGER, RightClass INTEGER, PropertyNames INTEGER, "
                      "PropertyTypes INTEGER, StaticLeftClasses REAL, StaticRightClasses REAL, "
                      "DynamicLeftClassList INTEGER, DynamicRightClassList INTEGER, "
                      "StaticInstanceSource INTEGER);\n"
                      "INSERT INTO association VALUES (1, 2, 3, 4, 5, 6, 7.5, 8.5, 9, 10, 11);\n"
                      "CREATE TABLE plugins (ClassName INTEGER, Kind INTEGER, Library INTEGER, "
                      "Symbol INTEGER);\nINSERT INTO plugins VALUES (1, 2, 3, 4);\n");
       },
       Override(NoDefinitionAnswers(),
                {{"engine-ain", "setup: GetGlobalStructure found no definitions"},
                 {"engine-rin", "setup: GetGlobalStructure found no definitions"}})},
      // Lists stored as blobs of their text read as that text; but LIKE
      // finds no text in a blob, so the association interface has no
      // candidate row.
      {"ListsStoredAsBlobs",
       [](Dir d) {
         return Built(d, std::string(kLooseSchemaSql) +
                             "INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', "
                             "'CIM_Fan', 'CIM_Sensor', CAST('[\"Antecedent\", \"Dependent\"]' AS "
                             "BLOB), CAST('[\"REF\", \"REF\"]' AS BLOB), NULL, NULL, "
                             "CAST('[\"CIM_Fan\"]' AS BLOB), CAST('[\"CIM_Sensor\"]' AS BLOB), "
                             "NULL);\n" +
                             PluginSql("Halvet_FanSensor", sc::TestPlugin::kAcceptAll));
       },
       Override(SoundAnswers(), {{"ain", "rc 0 open []"},
                                 {"ai", "rc 0 open []"},
                                 {"rin", "rc 0 open []"},
                                 {"ri", "rc 0 open []"}}),
       Soundness::kNothingWorks},
      // Without static_sources no stored row is read; the dynamic ones are.
      {"NoStaticSourcesTable",
       [](Dir d) {
         std::string sql = SoundSql();
         sql.replace(sql.find("CREATE TABLE static_sources (Source, ClassName);"),
                     std::string_view("CREATE TABLE static_sources (Source, ClassName);").size(),
                     "");
         return Built(d, sql);
       },
       SoundAnswers(), Soundness::kEverythingWorks},
  };
}

std::string NameOf(const testing::TestParamInfo<FileCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Files, DatabaseFileTest, testing::ValuesIn(Cases()), NameOf);

constexpr uid_t kNobody = 65534;

// A file put beside "/tmp/Association.db" inside the namespace.
struct SideFile {
  std::string suffix;  // "-journal", "-wal", "-shm"
  std::string bytes;
  bool foreign = false;  // owned by another user (nobody)
};

// Writes `files` beside the fixed path; false (recorded in `out`) on failure.
bool PutBeside(sc::Output& out, const std::vector<SideFile>& files) {
  for (const SideFile& f : files) {
    const std::string path = std::string(sc::kAssociationDatabasePath) + f.suffix;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << f.bytes;
    file.close();
    if (!out.Check(static_cast<bool>(file), "cannot write " + path)) return false;
    if (f.foreign &&
        !out.Check(chown(path.c_str(), kNobody, kNobody) == 0, "cannot give " + path + " away")) {
      return false;
    }
  }
  return true;
}

// The WAL another user's connection leaves after giving Halvet_FanSensor the
// refuse-all plugin in a copy of the WAL-mode database at `db`: beside the
// original, a plain SQLite reader takes it for the original's own. Empty
// when it could not be made.
std::string WalThatRefusesEveryPair(const sc::TempDir& dir, const std::string& db) {
  const std::string copy = dir.File("copy.db");
  std::error_code failed;
  if (!std::filesystem::copy_file(db, copy, failed)) return {};
  const std::string change = "PRAGMA wal_autocheckpoint = 0; UPDATE plugins SET Library = " +
                             Literal(sc::TestPluginPath(sc::TestPlugin::kRefuseAll)) +
                             " WHERE ClassName = 'Halvet_FanSensor';";
  sqlite3* raw = nullptr;
  std::string wal;
  if (sqlite3_open(copy.c_str(), &raw) == SQLITE_OK &&
      sqlite3_exec(raw, change.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    // Read before closing: the last connection folds the WAL in and removes it.
    std::ifstream in(copy + "-wal", std::ios::binary);
    wal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  sqlite3_close(raw);
  return wal;
}

struct SideFileCase {
  std::string name;
  bool walMode = false;  // the sound database is in WAL mode
  // The side files, made with the sound database at `db` at hand.
  std::function<std::vector<SideFile>(const sc::TempDir& dir, const std::string& db)> make;
  bool needsRoot = false;
};

void PrintTo(const SideFileCase& c, std::ostream* os) { *os << c.name; }

class SideFileTest : public testing::TestWithParam<SideFileCase> {};

// Every operation answers as for the sound database alone.
TEST_P(SideFileTest, AnswersAsTheSoundDatabase) {
  const SideFileCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::optional<std::string> db = Built(dir, SoundSql() + (c.walMode ? kWalMode : ""));
  ASSERT_TRUE(Made(db)) << "sound database not made";
  const std::vector<SideFile> files = c.make(dir, *db);
  for (const SideFile& f : files) ASSERT_FALSE(f.bytes.empty()) << f.suffix << " not made";
  auto r = RunWithFile(
      db,
      [&](Scene& scene) {
        SweepAndCheck(scene, SoundAnswers(), Soundness::kEverythingWorks);
        CheckAnswers(scene, Sweep(scene), SoundAnswers());
        return 0;
      },
      [&](sc::Output& out) { return PutBeside(out, files); });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

std::vector<SideFile> JunkJournal(bool foreign) {
  return {{"-journal", "\x01\x02\x03\x04\x05", foreign}};
}

std::vector<SideFileCase> SideFileCases() {
  using Dir = const sc::TempDir&;
  using Db = const std::string&;
  return {
      {"JunkJournalOfAnotherUser", false, [](Dir, Db) { return JunkJournal(true); }, true},
      {"JunkJournalOfTheOwner", false, [](Dir, Db) { return JunkJournal(false); }},
      {"WalOfAnotherUser", true,
       [](Dir d, Db db) {
         return std::vector<SideFile>{{"-wal", WalThatRefusesEveryPair(d, db), true}};
       },
       true},
      {"WalAndIndexOfAnotherUser", true,
       [](Dir d, Db db) {
         return std::vector<SideFile>{{"-wal", WalThatRefusesEveryPair(d, db), true},
                                      {"-shm", std::string(32768, '\xff'), true}};
       },
       true},
  };
}

std::string SideFileName(const testing::TestParamInfo<SideFileCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, SideFileTest, testing::ValuesIn(SideFileCases()), SideFileName);

struct LinkCase {
  std::string name;
  // The link's target, made in `dir`: the sound database in some folder.
  std::function<std::optional<std::string>(const sc::TempDir& dir)> target;
  bool foreignLink = false;  // the link belongs to another user (nobody)
  Answers expected = NoDatabaseAnswers();
  Soundness sound = Soundness::kNothingWorks;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class FixedPathLinkTest : public testing::TestWithParam<LinkCase> {};

// "/tmp/Association.db" is a symbolic link, made inside the namespace in
// /tmp, which anyone may write.
TEST_P(FixedPathLinkTest, FollowedOnlyWhenTrusted) {
  const LinkCase& c = GetParam();
  if (c.foreignLink && geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  sc::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::optional<std::string> target = c.target(dir);
  ASSERT_TRUE(Made(target)) << "link target not made";
  auto r = RunWithFile(
      std::nullopt, [&](Scene& scene) { return SweepAndCheck(scene, c.expected, c.sound); },
      [&](sc::Output& out) {
        const std::string link(sc::kAssociationDatabasePath);
        if (!out.Check(symlink(target->c_str(), link.c_str()) == 0,
                       "cannot link " + link + ": " + std::strerror(errno))) {
          return false;
        }
        return !c.foreignLink ||
               out.Check(lchown(link.c_str(), kNobody, kNobody) == 0, "cannot give the link away");
      });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The sound database in a folder of `dir` with `mode`.
std::optional<std::string> SoundInFolder(const sc::TempDir& dir, mode_t mode) {
  const std::string folder = dir.File("folder");
  if (mkdir(folder.c_str(), 0700) != 0) return std::nullopt;
  const std::string path = folder + "/Association.db";
  if (!BuildSound(path) || chmod(folder.c_str(), mode) != 0) return std::nullopt;
  return path;
}

std::vector<LinkCase> LinkCases() {
  using Dir = const sc::TempDir&;
  return {
      {"OwnLinkToASoundDatabase", [](Dir d) { return SoundInFolder(d, 0755); }, false,
       SoundAnswers(), Soundness::kEverythingWorks},
      {"LinkOfAnotherUser", [](Dir d) { return SoundInFolder(d, 0755); }, true},
      {"OwnLinkIntoAFolderOthersMayWrite", [](Dir d) { return SoundInFolder(d, 0777); }},
      {"OwnLinkIntoAGroupWritableFolder", [](Dir d) { return SoundInFolder(d, 0775); }},
  };
}

std::string LinkName(const testing::TestParamInfo<LinkCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Links, FixedPathLinkTest, testing::ValuesIn(LinkCases()), LinkName);

}  // namespace
}  // namespace hostile_test
