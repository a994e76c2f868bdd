// Loading the plugin table from the plugin records of the definition
// database: which entries get a library and a condition, which libraries may
// be loaded at all, loading once, unloading and loading again.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "halvet/cimom.h"
#include "halvet/plugins.h"
#include "scenario/build_paths.h"
#include "scenario/database.h"
#include "scenario/isolated.h"
#include "scenario/temp_dir.h"

namespace {

using halvet::scenario::Output;
using halvet::scenario::RunIsolated;
using halvet::scenario::ScenarioFiles;
using halvet::scenario::TestPlugin;
using halvet::scenario::TestPluginPath;

constexpr const char kSymbol[] = "HalvetTestCondition";
constexpr const char kPluginsTable[] =
    "CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// One plugin record and what its entry must look like once loaded.
struct RecordCase {
  std::string label;
  std::string library;
  std::string symbol;
  bool opened;
  bool condition;
  // 0 or 1 when the condition is set: what it answers for a pair.
  int answer = -1;
};

// A directory of plugin library copies with chosen modes and owners, and a
// database of plugin records naming them.
class PluginFixture {
 public:
  PluginFixture() {
    const std::string accept = ReadFile(TestPluginPath(TestPlugin::kAcceptAll));
    trusted_ = dir_.WriteFile("libtrusted.so", accept, 0755);
    refuse_ = dir_.WriteFile("librefuse.so", ReadFile(TestPluginPath(TestPlugin::kRefuseAll)), 0700);
    groupWritable_ = dir_.WriteFile("libgroupwritable.so", accept, 0775);
    otherWritable_ = dir_.WriteFile("libotherwritable.so", accept, 0757);
    foreign_ = dir_.WriteFile("libforeign.so", accept, 0755);
    noSymbol_ = dir_.WriteFile("libnosymbol.so", ReadFile(TestPluginPath(TestPlugin::kNoSymbol)), 0755);
    notALibrary_ = dir_.WriteFile("libnotalib.so", "no library", 0755);
    // A file of another owner: only root can make one.
    foreignOwned_ = geteuid() == 0 && chown(foreign_.c_str(), 65534, 65534) == 0;
    ::mkdir(dir_.File("libdirectory.so").c_str(), 0755);
  }

  bool ok() const { return dir_.ok() && !trusted_.empty() && !refuse_.empty(); }
  const halvet::scenario::TempDir& dir() const { return dir_; }

  std::vector<RecordCase> Records() const {
    std::vector<RecordCase> cases = {
        {"accepting library", trusted_, kSymbol, true, true, 0},
        {"refusing library", refuse_, kSymbol, true, true, 1},
        {"missing symbol", trusted_, "NoSuchCondition", true, false},
        {"empty symbol", trusted_, "", true, false},
        {"library without the symbol", noSymbol_, kSymbol, true, false},
        {"no library", "", kSymbol, false, false},
        {"missing file", dir_.File("libmissing.so"), kSymbol, false, false},
        {"not a library", notALibrary_, kSymbol, false, false},
        {"writable by the group", groupWritable_, kSymbol, false, false},
        {"writable by others", otherWritable_, kSymbol, false, false},
        {"a directory", dir_.File("libdirectory.so"), kSymbol, false, false},
        // A bare name goes to the loader's own search path.
        {"bare library name", "libm.so.6", "cos", true, true},
    };
    if (foreignOwned_) cases.push_back({"owned by another user", foreign_, kSymbol, false, false});
    return cases;
  }

  std::string Sql(const std::vector<RecordCase>& cases) const {
    std::string sql = kPluginsTable;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      sql += "INSERT INTO plugins VALUES ('Halvet_Class" + std::to_string(i) + "', 'Dynamic', " +
             Quoted(cases[i].library) + ", " + Quoted(cases[i].symbol) + ");\n";
    }
    return sql;
  }

  const std::string& trusted() const { return trusted_; }

 private:
  halvet::scenario::TempDir dir_;
  std::string trusted_, refuse_, groupWritable_, otherWritable_, foreign_, noSymbol_, notALibrary_;
  bool foreignOwned_ = false;
};

bool RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// A database file in `dir` built from `sql`; "" on failure.
std::string Database(const halvet::scenario::TempDir& dir, const std::string& sql) {
  std::string error;
  const std::string path = dir.File("association.db");
  return halvet::scenario::BuildDatabase(path, sql, &error) ? path : "";
}

ScenarioFiles WithDatabase(const std::string& path) {
  ScenarioFiles files;
  files.associationDatabase = path;
  return files;
}

void CheckEntry(Output& out, const PluginEntry& entry, const RecordCase& c, std::size_t index) {
  const std::string what = c.label + ": ";
  out.CheckEqual(what + "className", entry.className, "Halvet_Class" + std::to_string(index));
  out.CheckEqual(what + "kind", entry.kind, "Dynamic");
  out.CheckEqual(what + "library", entry.library, c.library);
  out.CheckEqual(what + "opened", entry.handle != nullptr, c.opened);
  // The symbol is copied only for a library that was opened.
  out.CheckEqual(what + "symbol", entry.symbol, c.opened ? c.symbol : "");
  out.CheckEqual(what + "condition", entry.condition != nullptr, c.condition);
  if (c.answer >= 0 && entry.condition != nullptr) {
    out.CheckEqual(what + "answer", entry.condition(nullptr, nullptr, "A", "B", nullptr, nullptr),
                   c.answer);
  }
}

TEST(PluginTable, HasOneEntryPerRecordAndLoadsOnlyTrustedLibraries) {
  PluginFixture fixture;
  ASSERT_TRUE(fixture.ok());
  const std::vector<RecordCase> cases = fixture.Records();
  const std::string database = Database(fixture.dir(), fixture.Sql(cases));
  ASSERT_FALSE(database.empty());
  auto result = RunIsolated(WithDatabase(database), [&](Output& out) {
    if (!out.CheckEqual("load", LoadPlugins(&g_Plugins), 0)) return 1;
    if (!out.Check(g_Plugins != nullptr, "a table")) return 1;
    for (std::size_t i = 0; i < cases.size(); ++i) CheckEntry(out, g_Plugins[i], cases[i], i);
    UnloadPlugins(&g_Plugins);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

TEST(PluginTable, IsLoadedOnceUnloadedAndLoadedAgain) {
  PluginFixture fixture;
  ASSERT_TRUE(fixture.ok());
  const std::string trusted = fixture.trusted();
  const std::string database = Database(
      fixture.dir(), std::string(kPluginsTable) + "INSERT INTO plugins VALUES ('Halvet_A', "
                                                  "'Dynamic', " + Quoted(trusted) + ", '" +
                         kSymbol + "');");
  ASSERT_FALSE(database.empty());
  auto result = RunIsolated(WithDatabase(database), [&](Output& out) {
    auto loadedNow = [&] {
      void* handle = dlopen(trusted.c_str(), RTLD_NOW | RTLD_NOLOAD);
      if (handle != nullptr) dlclose(handle);
      return handle != nullptr;
    };
    if (!out.CheckEqual("first load", LoadPlugins(&g_Plugins), 0)) return 1;
    PluginEntry* first = g_Plugins;
    out.Check(loadedNow(), "the plugin library is open");
    if (!RunSql(database, "INSERT INTO plugins VALUES ('Halvet_B', 'Dynamic', " +
                              Quoted(trusted) + ", '" + kSymbol + "');")) {
      out.Line("cannot add a record");
      return 1;
    }
    out.CheckEqual("second load", LoadPlugins(&g_Plugins), 0);
    out.Check(g_Plugins == first, "a loaded table is kept and nothing is read");

    out.CheckEqual("unload", UnloadPlugins(&g_Plugins), 0);
    out.Check(g_Plugins == nullptr, "no table after unloading");
    out.Check(!loadedNow(), "the plugin library is closed");
    out.CheckEqual("unload without table", UnloadPlugins(&g_Plugins), 0);

    out.CheckEqual("load after unloading", LoadPlugins(&g_Plugins), 0);
    if (!out.Check(g_Plugins != nullptr, "a new table")) return 1;
    out.CheckEqual("the new record is read", g_Plugins[1].className, "Halvet_B");
    out.Check(g_Plugins[1].condition != nullptr, "its condition is found");
    UnloadPlugins(&g_Plugins);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

struct NoPluginsCase {
  const char* label;
  const char* sql;  // nullptr: no database
  int rc;
  bool table;
};
// gtest would otherwise print the raw bytes, padding included.
void PrintTo(const NoPluginsCase& c, std::ostream* out) { *out << c.label; }

class PluginTableWithoutPlugins : public testing::TestWithParam<NoPluginsCase> {};

TEST_P(PluginTableWithoutPlugins, IsEmptyOrAbsent) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  ScenarioFiles files;
  if (GetParam().sql != nullptr) {
    const std::string database = Database(dir, GetParam().sql);
    ASSERT_FALSE(database.empty());
    files = WithDatabase(database);
  }
  const NoPluginsCase c = GetParam();
  auto result = RunIsolated(files, [&](Output& out) {
    out.CheckEqual("load", LoadPlugins(&g_Plugins), c.rc);
    out.CheckEqual("table", g_Plugins != nullptr, c.table);
    UnloadPlugins(&g_Plugins);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, PluginTableWithoutPlugins,
    testing::Values(NoPluginsCase{"NoDatabase", nullptr, -1, false},
                    NoPluginsCase{"NoPluginsTable", "CREATE TABLE association (ClassName TEXT);",
                                  -1, false},
                    NoPluginsCase{"NoRecords", kPluginsTable, 0, true}),
    [](const testing::TestParamInfo<NoPluginsCase>& param) { return param.param.label; });

TEST(PluginTable, LoadingBindsTheObjectManagerClient) {
  if (halvet::scenario::SfcbClientStandIn().empty()) GTEST_SKIP() << "no SFCB client in this build";
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string database = Database(dir, kPluginsTable);
  ASSERT_FALSE(database.empty());
  ScenarioFiles files = WithDatabase(database);
  files.sfcbdPresent = true;
  files.sfcbClientLibrary = halvet::scenario::SfcbClientStandIn();
  auto result = RunIsolated(files, [](Output& out) {
    out.CheckEqual("kind before", g_interface, CIMOM_NONE);
    out.CheckEqual("load", LoadPlugins(&g_Plugins), 0);
    out.CheckEqual("kind after", g_interface, CIMOM_SFCB);
    UnloadPlugins(&g_Plugins);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

}  // namespace
