// Loading the plugin table from the plugin records of the definition
// database: which entries get a library and a condition, which libraries may
// be loaded at all, loading once, unloading and loading again; the library
// loaded is the file checked, also while another user swaps it, and never a
// library an earlier table left mapped.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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
    refuse_ =
        dir_.WriteFile("librefuse.so", ReadFile(TestPluginPath(TestPlugin::kRefuseAll)), 0700);
    groupWritable_ = dir_.WriteFile("libgroupwritable.so", accept, 0775);
    otherWritable_ = dir_.WriteFile("libotherwritable.so", accept, 0757);
    foreign_ = dir_.WriteFile("libforeign.so", accept, 0755);
    noSymbol_ =
        dir_.WriteFile("libnosymbol.so", ReadFile(TestPluginPath(TestPlugin::kNoSymbol)), 0755);
    dataObject_ =
        dir_.WriteFile("libdataobject.so", ReadFile(TestPluginPath(TestPlugin::kDataObject)), 0755);
    notALibrary_ = dir_.WriteFile("libnotalib.so", "no library", 0755);
    // A file of another owner: only root can make one.
    foreignOwned_ = geteuid() == 0 && chown(foreign_.c_str(), 65534, 65534) == 0;
    ::mkdir(dir_.File("libdirectory.so").c_str(), 0755);
  }

  bool ok() const {
    return dir_.ok() && !trusted_.empty() && !refuse_.empty() && !dataObject_.empty();
  }
  const halvet::scenario::TempDir& dir() const { return dir_; }

  std::vector<RecordCase> Records() const {
    std::vector<RecordCase> cases = {
        {"accepting library", trusted_, kSymbol, true, true, 0},
        {"refusing library", refuse_, kSymbol, true, true, 1},
        {"missing symbol", trusted_, "NoSuchCondition", true, false},
        {"empty symbol", trusted_, "", true, false},
        {"library without the symbol", noSymbol_, kSymbol, true, false},
        // An int of the symbol's name: never taken for the condition.
        {"symbol of a data object", dataObject_, kSymbol, true, false},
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
  std::string trusted_, refuse_, groupWritable_, otherWritable_, foreign_, noSymbol_, notALibrary_,
      dataObject_;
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
  const std::string database =
      Database(fixture.dir(), std::string(kPluginsTable) +
                                  "INSERT INTO plugins VALUES ('Halvet_A', "
                                  "'Dynamic', " +
                                  Quoted(trusted) + ", '" + kSymbol + "');");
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
    if (!RunSql(database, "INSERT INTO plugins VALUES ('Halvet_B', 'Dynamic', " + Quoted(trusted) +
                              ", '" + kSymbol + "');")) {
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

// What the one entry of a table answers for a pair: its condition's answer,
// or -1 when it has none.
int EntryAnswer() {
  if (g_Plugins == nullptr || g_Plugins[0].condition == nullptr) return -1;
  return g_Plugins[0].condition(nullptr, nullptr, "A", "B", nullptr, nullptr);
}

// Another user swaps the plugin file with another library as fast as the
// kernel lets them while the table is loaded again and again. The other
// library is writable by its group, so the trust rule refuses it when it sees
// it; a loader that checked one file and loaded another would run it, and its
// constructor writes a marker. The trusted library accepts every pair.
TEST(PluginTable, LoadsTheFileItCheckedWhileAnotherLibraryIsSwappedIn) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string plugin =
      dir.WriteFile("libplugin.so", ReadFile(TestPluginPath(TestPlugin::kAcceptAll)), 0755);
  const std::string other =
      dir.WriteFile("libother.so", ReadFile(TestPluginPath(TestPlugin::kMarker)), 0775);
  ASSERT_FALSE(plugin.empty() || other.empty());
  const std::string marker = dir.File("marker");
  const std::string database = Database(
      dir, std::string(kPluginsTable) + "INSERT INTO plugins VALUES ('Halvet_A', 'Dynamic', " +
               Quoted(plugin) + ", '" + kSymbol + "');");
  ASSERT_FALSE(database.empty());
  auto result = RunIsolated(WithDatabase(database), [&](Output& out) {
    ::setenv(std::string(halvet::scenario::kPluginMarkerVariable).c_str(), marker.c_str(), 1);
    // The marker library is real: loaded by itself, it writes the marker.
    void* probe = dlopen(other.c_str(), RTLD_LAZY);
    if (!out.Check(probe != nullptr && ::access(marker.c_str(), F_OK) == 0,
                   "the other library writes its marker when loaded")) {
      return 1;
    }
    dlclose(probe);
    ::unlink(marker.c_str());

    std::atomic<bool> done{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
      while (!done.load(std::memory_order_relaxed)) {
        if (::renameat2(AT_FDCWD, plugin.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0) {
          swaps.fetch_add(1, std::memory_order_relaxed);
        }
        // Lets the loads run where threads take turns (valgrind).
        ::sched_yield();
      }
    });
    int accepted = 0;
    int refused = 0;
    int wrong = 0;
    for (int i = 0; i < 400; ++i) {
      if (LoadPlugins(&g_Plugins) != 0) {
        ++wrong;
        continue;
      }
      const int answer = EntryAnswer();
      if (answer == 0) {
        ++accepted;
      } else if (answer == -1 && g_Plugins[0].handle == nullptr) {
        ++refused;
      } else {
        ++wrong;
      }
      UnloadPlugins(&g_Plugins);
    }
    done = true;
    swapper.join();
    out.CheckEqual("loads of another library than the one checked", wrong, 0);
    out.Check(::access(marker.c_str(), F_OK) != 0, "the swapped-in library never ran");
    out.Check(swaps.load() > 0, "the files were swapped");
    // Both files were seen: the swaps did reach the loads.
    out.Check(accepted > 0, "the trusted library was loaded");
    out.Check(refused > 0, "the swapped-in library was refused");
    out.Line("accepted " + std::to_string(accepted) + ", refused " + std::to_string(refused));
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

// The descriptors the process holds open.
std::set<int> OpenDescriptors() {
  std::set<int> numbers;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return numbers;
  const int own = ::dirfd(fds);
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    const int number = std::atoi(entry->d_name);
    if (number != own) numbers.insert(number);
  }
  ::closedir(fds);
  return numbers;
}

// A library that stays mapped after its last dlclose keeps the name the
// table loaded it under. The next table, loaded with the same descriptors
// open, gets the same descriptor number for its library: it must still get
// its own library, not the one left mapped.
TEST(PluginTable, ALibraryLeftMappedByAnEarlierTableIsNotServedForTheNext) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string stays =
      dir.WriteFile("libstays.so", ReadFile(TestPluginPath(TestPlugin::kNoDelete)), 0755);
  const std::string refuse =
      dir.WriteFile("librefuse.so", ReadFile(TestPluginPath(TestPlugin::kRefuseAll)), 0755);
  ASSERT_FALSE(stays.empty() || refuse.empty());
  const std::string database = Database(
      dir, std::string(kPluginsTable) + "INSERT INTO plugins VALUES ('Halvet_A', 'Dynamic', " +
               Quoted(stays) + ", '" + kSymbol + "');");
  ASSERT_FALSE(database.empty());
  auto result = RunIsolated(WithDatabase(database), [&](Output& out) {
    const std::set<int> before = OpenDescriptors();
    if (!out.CheckEqual("first load", LoadPlugins(&g_Plugins), 0)) return 1;
    out.CheckEqual("the first library accepts", EntryAnswer(), 0);
    Dl_info info{};
    const bool named = dladdr(reinterpret_cast<void*>(g_Plugins[0].condition), &info) != 0 &&
                       info.dli_fname != nullptr;
    const std::string firstName = named ? info.dli_fname : "";
    UnloadPlugins(&g_Plugins);
    void* left = dlopen(firstName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!out.Check(!firstName.empty() && left != nullptr,
                   "the first library stays known by its name " + firstName)) {
      return 1;
    }
    dlclose(left);
    if (!RunSql(database, "UPDATE plugins SET Library = " + Quoted(refuse) + ";")) {
      out.Line("cannot change the record");
      return 1;
    }
    out.Check(OpenDescriptors() == before, "the second load starts with the same descriptors");
    if (!out.CheckEqual("second load", LoadPlugins(&g_Plugins), 0)) return 1;
    out.CheckEqual("the second library refuses", EntryAnswer(), 1);
    UnloadPlugins(&g_Plugins);
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << Describe(result);
}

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
