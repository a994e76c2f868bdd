// Plugin libraries reached through folders and links another user could
// change, and condition symbols that are no function, end to end through the
// provider: each refused plugin leaves its class without condition and is
// reported once through the broker with the reason; the trusted ones load.
// Also: a plugin table that failed to load is loaded by the next request.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <ostream>

#include "halvet/plugins.h"
#include "scenario/fixed_paths.h"
#include "trust_tree.h"
#include "world.h"

namespace hostile_test {
namespace {

using trust_test::EntryKind;
using trust_test::TreeEntry;
using trust_test::TrustTree;

constexpr const char kLogPrefix[] = "log 3 Halvet_AssociationProvider: ";

// One plugin path: the tree made for it ("{base}" is the tree's folder; the
// file "plugin" entries get the bytes of `plugin`), the record naming it, and
// the one report it must give (none: the plugin loads).
struct PathCase {
  std::string name = {};
  std::vector<TreeEntry> tree = {};
  sc::TestPlugin plugin = sc::TestPlugin::kAcceptAll;
  // The files of the tree that receive the plugin's bytes.
  std::vector<std::string> pluginFiles = {};
  std::string library = {};
  std::string symbol = std::string(sc::kTestPluginSymbol);
  // The reason of the one report; "" when the plugin loads. With
  // `reasonIsPrefix` the loader's own text may follow.
  std::string reason = {};
  bool reasonIsPrefix = false;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

bool NeedsRoot(const PathCase& c) {
  for (const TreeEntry& entry : c.tree) {
    if (entry.foreign) return true;
  }
  return false;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts the plugin's bytes into each of `files` (relative to the tree),
// keeping their modes and owners.
bool FillPluginFiles(const TrustTree& tree, const PathCase& c, std::string* error) {
  const std::string bytes = Bytes(sc::TestPluginPath(c.plugin));
  if (bytes.empty()) {
    *error = "cannot read " + sc::TestPluginPath(c.plugin);
    return false;
  }
  for (const std::string& file : c.pluginFiles) {
    std::ofstream out(tree.base() + "/" + file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
      *error = "cannot write " + file;
      return false;
    }
  }
  return true;
}

// The provider's reports about plugins of Halvet_FanSensor.
std::vector<std::string> FanSensorReports(Scene& scene) {
  std::vector<std::string> reports;
  for (const std::string& line : scene.om.Logs()) {
    if (line.find("for Halvet_FanSensor not loaded") != std::string::npos) reports.push_back(line);
  }
  return reports;
}

void CheckReports(Scene& scene, const TrustTree& tree, const PathCase& c) {
  const std::vector<std::string> reports = FanSensorReports(scene);
  if (c.reason.empty()) {
    scene.out.CheckEqual("reports", sc::JoinItems(reports), "");
    return;
  }
  if (!scene.out.CheckEqual("number of reports", static_cast<long long>(reports.size()), 1)) {
    scene.out.Line("reports: " + sc::JoinItems(reports));
    return;
  }
  const std::string expected = kLogPrefix + std::string("plugin \"") + tree.Expand(c.library) +
                               "\" for Halvet_FanSensor not loaded: " + tree.Expand(c.reason);
  if (c.reasonIsPrefix) {
    scene.out.CheckEqual("report", reports[0].substr(0, expected.size()), expected);
  } else {
    scene.out.CheckEqual("report", reports[0], expected);
  }
}

class PluginPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(PluginPathTest, RefusedPluginsAreReportedOnceAndDecideNothing) {
  const PathCase& c = GetParam();
  if (NeedsRoot(c) && ::geteuid() != 0)
    GTEST_SKIP() << "giving an entry to another user needs root";
  TrustTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  ASSERT_TRUE(tree.Make(c.tree)) << tree.error();
  std::string error;
  ASSERT_TRUE(FillPluginFiles(tree, c, &error)) << error;
  const std::string sql = BaseSql(false) + RowSql(Row{}) +
                          PluginSql("Halvet_FanSensor", tree.Expand(c.library), c.symbol);
  auto r = RunWithSql(sql, [&](Scene& scene) {
    CheckReports(scene, tree, c);
    return SweepAndCheck(scene, c.reason.empty() ? SoundAnswers() : NoPluginAnswers(),
                         Soundness::kEverythingWorks);
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

TreeEntry Folder(std::string path, unsigned mode = 0755) {
  return {EntryKind::kFolder, std::move(path), mode};
}
TreeEntry File(std::string path, unsigned mode = 0755, bool foreign = false) {
  return {EntryKind::kFile, std::move(path), mode, foreign};
}
TreeEntry Link(std::string path, std::string target, bool foreign = false) {
  return {EntryKind::kLink, std::move(path), 0, foreign, std::move(target)};
}
constexpr bool kForeign = true;

std::vector<PathCase> PathCases() {
  using P = sc::TestPlugin;
  return {
      {.name = "TrustedFile",
       .tree = {File("libplugin.so")},
       .pluginFiles = {"libplugin.so"},
       .library = "{base}/libplugin.so"},
      {.name = "TrustedSymlink",
       .tree = {Folder("real"), File("real/libplugin.so"),
                Link("libplugin.so", "real/libplugin.so")},
       .pluginFiles = {"real/libplugin.so"},
       .library = "{base}/libplugin.so"},
      {.name = "OwnFileInAStickyFolder",
       .tree = {Folder("shared", 01777), File("shared/libplugin.so")},
       .pluginFiles = {"shared/libplugin.so"},
       .library = "{base}/shared/libplugin.so"},
      {.name = "SymlinkByAnotherUser",
       .tree = {File("libplugin.so"), Folder("shared", 01777),
                Link("shared/libplugin.so", "{base}/libplugin.so", kForeign)},
       .pluginFiles = {"libplugin.so"},
       .library = "{base}/shared/libplugin.so",
       .reason = "{base}/shared/libplugin.so is a symbolic link owned by uid {foreign} in a folder "
                 "others can write"},
      {.name = "GroupWritableParent",
       .tree = {Folder("group", 0775), File("group/libplugin.so")},
       .pluginFiles = {"group/libplugin.so"},
       .library = "{base}/group/libplugin.so",
       .reason = "{base}/group is writable by its group"},
      {.name = "StickyParentWithAForeignEntry",
       .tree = {Folder("shared", 01777), File("shared/libplugin.so", 0755, kForeign)},
       .pluginFiles = {"shared/libplugin.so"},
       .library = "{base}/shared/libplugin.so",
       .reason =
           "{base}/shared/libplugin.so is owned by uid {foreign} in a folder others can write"},
      {.name = "DataSymbol",
       .tree = {File("libplugin.so")},
       .plugin = P::kDataObject,
       .pluginFiles = {"libplugin.so"},
       .library = "{base}/libplugin.so",
       .reason = "condition \"HalvetTestCondition\" is not a function"},
      {.name = "MissingLibrary",
       .tree = {},
       .library = "{base}/libmissing.so",
       .reason = "{base}/libmissing.so does not exist"},
      {.name = "MissingSymbol",
       .tree = {File("libplugin.so")},
       .pluginFiles = {"libplugin.so"},
       .library = "{base}/libplugin.so",
       .symbol = "NoSuchCondition",
       .reason = "condition \"NoSuchCondition\" not found"},
      // The loader's text names the library by its path.
      {.name = "FileThatIsNoLibrary",
       .tree = {File("libplugin.so", 0644)},
       .plugin = P::kNotALibrary,
       .pluginFiles = {"libplugin.so"},
       .library = "{base}/libplugin.so",
       .reason = "{base}/libplugin.so: ",
       .reasonIsPrefix = true},
  };
}

INSTANTIATE_TEST_SUITE_P(Paths, PluginPathTest, testing::ValuesIn(PathCases()),
                         [](const testing::TestParamInfo<PathCase>& param) {
                           return param.param.name;
                         });

// Runs `sql` on the association database bound in the namespace.
bool ChangeDatabase(Scene& scene, const std::string& sql) {
  const std::string path(sc::kAssociationDatabasePath);
  sqlite3* db = nullptr;
  const bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!done) scene.out.Line("database change failed: " + std::string(sqlite3_errmsg(db)));
  sqlite3_close(db);
  return done;
}

// The answers of `all` for `operations` only.
Answers Only(const Answers& all, const std::vector<std::string>& operations) {
  Answers some;
  for (const std::string& op : operations) some[op] = all.at(op);
  return some;
}

// Runs `operations` and checks them against their answers in `expected`.
void SweepSome(Scene& scene, const std::vector<std::string>& operations, const Answers& expected) {
  CheckAnswers(scene, Sweep(scene, operations), Only(expected, operations));
}

// A database without plugins table fails the factories' load; the next
// request that chooses a plugin loads the table, once the database has one.
// After a clean-up, requests do not load it again: the next factory does.
TEST(PluginTableLoad, AFailedLoadIsMadeAgainByTheNextRequestButNotAfterACleanUp) {
  const std::string sql =
      "CREATE TABLE association (ClassName, NameSpace, LeftClass, RightClass, PropertyNames, "
      "PropertyTypes, StaticLeftClasses, StaticRightClasses, DynamicLeftClassList, "
      "DynamicRightClassList, StaticInstanceSource);\n" +
      RowSql(Row{});
  auto r = RunWithSql(sql, [&](Scene& scene) {
    PluginEntry** table = scene.session.Symbol<PluginEntry*>("g_Plugins");
    if (!scene.out.Check(table != nullptr, "g_Plugins exported")) return 1;
    scene.out.Check(*table == nullptr, "no plugin table after the factories");
    SweepSome(scene, {"ein", "ain"}, NoPluginAnswers());
    scene.out.Check(*table == nullptr, "still none while the database has no plugins table");

    if (!ChangeDatabase(scene, "CREATE TABLE plugins (ClassName, Kind, Library, Symbol);\n" +
                                   PluginSql("Halvet_FanSensor", sc::TestPlugin::kAcceptAll))) {
      return 1;
    }
    CheckAnswers(scene, Sweep(scene), SoundAnswers());
    scene.out.Check(*table != nullptr, "the first request loaded the table");

    scene.session.InstanceCleanup(false);
    scene.out.Check(*table == nullptr, "the clean-up unloaded the table");
    SweepSome(scene, {"ein", "ain", "gi"}, NoPluginAnswers());
    scene.out.Check(*table == nullptr, "requests do not load a table a clean-up unloaded");

    scene.session.CreateInstanceMI();
    scene.out.Check(*table != nullptr, "the next factory loads it");
    SweepSome(scene, {"ein", "ain"}, SoundAnswers());
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

}  // namespace
}  // namespace hostile_test
