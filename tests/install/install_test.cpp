// Install suite: what `cmake --install` puts into a prefix, and a plugin built
// out of tree against the installed headers with pkg-config that the
// installed provider then loads and asks.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "run_host.h"
#include "scenario/provider_scenario.h"
#include "scenario/temp_dir.h"

namespace installtest {
namespace {

using halvet::scenario::JoinItems;
using halvet::scenario::kDefinitionSchemaSql;
using halvet::scenario::SqlLiteral;
using halvet::scenario::TempDir;

// This name is used three times: as the installed file, as the target of the link below and as the
// soname the library must carry.
constexpr char kProviderFile[] = "libcmpiHalvet_AssociationProvider.so.2";
constexpr char kProviderLink[] = "libcmpiHalvet_AssociationProvider.so";
// The last test builds this file, and the plugin guide is checked against its text.
constexpr char kPluginSource[] = HALVET_SOURCE_DIR "/tests/install/system_device_plugin.c";
constexpr char kPluginSymbol[] = "SystemDeviceCondition";

// The tree is shared by the tests, so they reach it through a const reference. It is built before
// the first test and released after the last, not at the end of the process.
class InstallTest : public ::testing::Test {
 protected:
  // One install serves every test of a process.
  static void SetUpTestSuite() { tree_ = std::make_unique<InstalledTree>(); }
  static void TearDownTestSuite() { tree_.reset(); }

  // A failed install fails each test here with its description, and the test body is not run.
  void SetUp() override { ASSERT_TRUE(tree_->ok()) << tree_->Describe(); }

  static const InstalledTree& Tree() { return *tree_; }

 private:
  static std::unique_ptr<InstalledTree> tree_;
};

std::unique_ptr<InstalledTree> InstallTest::tree_;

// Lib and Include give paths relative to the prefix, the form in which the tree lists its entries.
// Tree().LibDir() and Tree().IncludeDir() are for handing to tools.
std::string Lib(const std::string& name) { return std::string(HALVET_INSTALL_LIBDIR) + "/" + name; }
std::string Include(const std::string& name) {
  return std::string(HALVET_INSTALL_INCLUDEDIR) + "/" + name;
}

// pkg-config ends its output with a newline and may leave a space before it. Leading blanks are
// kept, so they would still show as a difference.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The whole tree is compared as one map from path to kind, so a file too many fails the test just
// as a missing one does.
TEST_F(InstallTest, InstallsTheProviderItsHeadersAndThePkgConfigFileOnly) {
  std::map<std::string, char> expected{
      {Lib(kProviderFile), 'f'},
      {Lib(kProviderLink), 'l'},
      {Lib("pkgconfig/" HALVET_PKGCONFIG_NAME ".pc"), 'f'},
  };
  // The list is read from the source tree, so a new public header is expected without a change
  // here.
  const std::vector<std::string> headers = FilesEndingIn(HALVET_SOURCE_DIR "/include/halvet", ".h");
  // With no headers found in the source, an install that forgot them would match the expectation.
  ASSERT_FALSE(headers.empty());
  for (const std::string& h : headers) expected[Include("halvet/" + h)] = 'f';
  // The CMPI headers are installed when the build does not use those of the system.
  if (!HALVET_SYSTEM_CMPI) {
    for (const char* h : {"cmpidt.h", "cmpift.h", "cmpimacs.h"}) {
      expected[Include(std::string("halvet/cmpi/") + h)] = 'f';
    }
  }
  if (HALVET_STANDINS_INSTALLED) {
    for (const char* s : {"libProviderHelper.so", "libOEMProviderHelper.so", "libipmi.so"}) {
      expected[Lib(s)] = 'f';
    }
  }

  std::map<std::string, char> installed;
  const std::map<std::string, TreeEntry> entries = Tree().Entries();
  // Link targets and modes are left out of this comparison and checked separately below.
  for (const auto& [path, entry] : entries) installed[path] = entry.kind;
  // Test tools (assoc-host, the object manager, test plugins) never install.
  EXPECT_EQ(installed, expected);

  auto link = entries.find(Lib(kProviderLink));
  ASSERT_NE(link, entries.end());
  // The target is the bare file name, with no folder, so the link still works when the prefix is
  // moved.
  EXPECT_EQ(link->second.target, kProviderFile);
  for (const auto& [path, entry] : entries) {
    if (entry.kind == 'f') {
      // The mask is octal and covers the write bits of group and others: 0644 gives 0, while 0664
      // gives 020 and fails. Links are skipped because their own mode says nothing about who may
      // write the file.
      EXPECT_EQ(entry.mode & 022, 0u) << path << " is writable by group or others";
    }
  }
}

TEST_F(InstallTest, InstalledProviderCarriesItsSonameAndLooksBesideItselfForItsLibraries) {
  hosttest::HostRun run =
      hosttest::RunProgram(HALVET_READELF, {"-d", Tree().LibDir() + "/" + kProviderFile});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> soname;
  std::vector<std::string> runpath;
  bool rpath = false;
  for (const std::string& line : run.OutLines()) {
    // readelf prints such values in brackets: "Library soname: [name]" gives "name". A line
    // without an opening bracket gives an empty value.
    const std::size_t open = line.find('[');
    const std::size_t close = line.rfind(']');
    const std::string value =
        open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "";
    // Values are collected in lists, so that a missing entry and a second one both fail the
    // comparison.
    if (line.find("(SONAME)") != std::string::npos) soname.push_back(value);
    if (line.find("(RUNPATH)") != std::string::npos) runpath.push_back(value);
    if (line.find("(RPATH)") != std::string::npos) rpath = true;
  }
  EXPECT_EQ(soname, std::vector<std::string>{kProviderFile}) << run.out;
  // The dynamic linker replaces $ORIGIN with the folder of the library itself. LD_LIBRARY_PATH is
  // searched before a RUNPATH, which the plugin test relies on when it points the provider at the
  // libraries of the build.
  EXPECT_EQ(runpath, std::vector<std::string>{"$ORIGIN"}) << run.out;
  EXPECT_FALSE(rpath) << "an RPATH would take precedence over LD_LIBRARY_PATH:\n" << run.out;
}

TEST_F(InstallTest, PkgConfigNamesTheInstalledFolders) {
  const std::string include = Tree().IncludeDir();
  // A build with the system's CMPI headers must name their folder, any other build the copies
  // installed below the include folder.
  const std::string cmpi =
      HALVET_SYSTEM_CMPI ? std::string(HALVET_CMPI_INCLUDE_DIR) : include + "/halvet/cmpi";
  struct Case {
    std::string query;
    std::string expected;
  };
  // The output is compared as a whole apart from trailing blanks, so the order of the flags in the
  // .pc file matters too.
  const std::vector<Case> cases{
      {"--modversion", HALVET_PROJECT_VERSION},
      {"--cflags", "-I" + include + " -I" + cmpi},
      {"--libs", "-L" + Tree().LibDir() + " -lcmpiHalvet_AssociationProvider"},
      {"--variable=prefix", Tree().prefix()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    hosttest::HostRun run = Tree().PkgConfig({c.query, HALVET_PKGCONFIG_NAME});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Trimmed(run.out), c.expected);
  }
}

TEST_F(InstallTest, EveryInstalledHeaderCompilesOnItsOwnInCAndCxx) {
  // The flags come from the installed .pc file, so this also tests that a user of pkg-config finds
  // the headers and whatever they include.
  const std::vector<std::string> cflags = Tree().CFlags();
  ASSERT_FALSE(cflags.empty());
  const std::vector<std::string> headers = FilesEndingIn(Tree().IncludeDir() + "/halvet", ".h");
  ASSERT_FALSE(headers.empty());
  TempDir work;
  ASSERT_TRUE(work.ok()) << work.error();
  struct Language {
    std::string compiler;
    std::string source;
    std::vector<std::string> flags;
  };
  const std::vector<Language> languages{
      {HALVET_C_COMPILER, "header.c", {"-std=c11"}},
      {HALVET_CXX_COMPILER, "header.cpp", {"-std=c++20"}},
  };
  // Each header is the sole include of its source, so one that relies on another being included
  // first fails here. Both languages are tried for each header, and the file is written anew each
  // time.
  for (const std::string& header : headers) {
    for (const Language& language : languages) {
      SCOPED_TRACE(header + " as " + language.source);
      // The typedef keeps a header of macros only from being an empty unit.
      const std::string source = work.WriteFile(
          language.source, "#include <halvet/" + header + ">\ntypedef int halvet_header_check;\n");
      ASSERT_FALSE(source.empty());
      std::vector<std::string> flags = language.flags;
      // Nothing but the syntax is checked, so no object file is written. With -Werror a mere
      // warning in a header fails, as it would in a user's strict build.
      flags.insert(flags.end(), {"-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror"});
      flags.insert(flags.end(), cflags.begin(), cflags.end());
      hosttest::HostRun run = Compile(language.compiler, flags, {source});
      EXPECT_EQ(run.exitCode, 0) << run.err;
    }
  }
}

// The fixture of the plugin test: two systems, three fans, and one association
// class whose pairs the example plugin decides.
constexpr char kRepository[] = R"({"classes": [
  {"name": "CIM_ComputerSystem", "keys": ["Name"]},
  {"name": "CIM_Fan", "keys": ["DeviceID", "SystemName"]},
  {"name": "CIM_SystemDevice", "keys": ["GroupComponent", "PartComponent"],
   "properties": ["Description"]}],
 "instances": [
  {"class": "CIM_ComputerSystem", "properties": {"Name": "bmc"}},
  {"class": "CIM_ComputerSystem", "properties": {"Name": "host"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f1", "SystemName": "bmc"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f2", "SystemName": "host"}},
  {"class": "CIM_Fan", "properties": {"DeviceID": "f3", "SystemName": "bmc"}}]})";

std::string Definitions(const std::string& plugin) {
  // The property names and types pair up by position, so Description is the string and the other
  // two are references. The plugin's path goes through SqlLiteral because a quote in a folder name
  // would otherwise end the SQL text early.
  return std::string(kDefinitionSchemaSql) +
         "INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', "
         "'CIM_ComputerSystem', 'CIM_Fan', "
         "'[\"GroupComponent\", \"PartComponent\", \"Description\"]', "
         "'[\"REF\", \"REF\", \"string\"]', '[]', '[]', "
         "'[\"CIM_ComputerSystem\"]', '[\"CIM_Fan\"]', NULL);\n"
         "INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', " +
         SqlLiteral(plugin) + ", " + SqlLiteral(kPluginSymbol) + ");\n";
}

// Path texts as the in-memory object manager writes them.
std::string Quoted(const std::string& text) {
  // A path used as a key value is escaped once more: Name="bmc" becomes Name=\"bmc\" within the
  // outer quotes. Backslashes are escaped too, so that text already holding escapes can be read
  // back.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
std::string System(const std::string& name) {
  return "root/cimv2:CIM_ComputerSystem.Name=\"" + name + "\"";
}
// The keys stand in the order DeviceID, SystemName, since the output is compared as text.
std::string Fan(const std::string& id, const std::string& system) {
  return "root/cimv2:CIM_Fan.DeviceID=\"" + id + "\",SystemName=\"" + system + "\"";
}
// Kept apart from Association because an instance printed by "ri" shows the same pair twice, in
// its path and again among its properties.
std::string References(const std::string& system, const std::string& fan) {
  return "GroupComponent=" + Quoted(system) + ",PartComponent=" + Quoted(fan);
}
std::string Association(const std::string& system, const std::string& fan) {
  return "root/cimv2:CIM_SystemDevice." + References(system, fan);
}

// Duplicates are kept, so a pair delivered twice still fails the comparison.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The plugin is compiled with the installed flags, named in a definition database and then used by
// the installed provider in a host process. The build and file steps use ASSERT because the cases
// mean nothing without them.
TEST_F(InstallTest, InstalledProviderUsesAPluginBuiltAgainstTheInstalledHeaders) {
  TempDir work;
  ASSERT_TRUE(work.ok()) << work.error();
  const std::vector<std::string> cflags = Tree().CFlags();
  ASSERT_FALSE(cflags.empty());

  // The build command of docs/plugins.md.
  const std::string trusted = work.File("libsystemdevice.so");
  std::vector<std::string> flags{"-std=c11", "-shared",    "-fPIC",  "-Wall",
                                 "-Wextra",  "-Wpedantic", "-Werror"};
  flags.insert(flags.end(), cflags.begin(), cflags.end());
  hosttest::HostRun build = Compile(HALVET_C_COMPILER, flags, {"-o", trusted, kPluginSource});
  ASSERT_EQ(build.exitCode, 0) << build.err;
  // The provider loads a plugin named by a path only when no one but its owner
  // (root or the object manager's user) may write it.
  ASSERT_EQ(::chmod(trusted.c_str(), 0755), 0);
  // This copy has the same bytes and differs in its mode alone, which lets the group write it. An
  // empty answer in the last case is therefore due to the mode and not to a broken plugin.
  const std::string writable = work.WriteFile("libwritable.so", ReadFile(trusted), 0775);
  ASSERT_FALSE(writable.empty());

  const std::string repository = work.WriteFile("repository.json", kRepository);
  const std::string trustedDb = work.WriteFile("trusted.sql", Definitions(trusted));
  const std::string writableDb = work.WriteFile("writable.sql", Definitions(writable));
  // WriteFile returns an empty path when it fails.
  ASSERT_FALSE(repository.empty() || trustedDb.empty() || writableDb.empty());

  // Without the stand-ins installed beside it, the provider finds the build's
  // (on the controller they are the platform's own libraries).
  std::vector<std::string> environment;
  if (!HALVET_STANDINS_INSTALLED) environment.push_back("LD_LIBRARY_PATH=" HALVET_BUILD_LIB_DIR);

  struct Case {
    std::string name;
    std::string database;
    std::vector<std::string> operation;
    int exitCode;
    std::vector<std::string> lines;  // in any order
    std::string errorText;           // found in stderr when not empty
  };
  const std::string bmc = System("bmc");
  const std::string host = System("host");
  // Two systems and three fans make six candidate pairs. The plugin accepts the three in which the
  // fan's SystemName is the system's Name: f1 and f3 with bmc, f2 with host. The refused pair in
  // "gi" joins bmc and f2, which both exist, so the plugin alone decides that it does not. The
  // plugin that is not loaded gives success with no pairs, not an error.
  const std::vector<Case> cases{
      {"enumeration delivers the pairs the plugin accepts",
       trustedDb,
       {"ein", "root/cimv2:CIM_SystemDevice"},
       0,
       {Association(bmc, Fan("f1", "bmc")), Association(bmc, Fan("f3", "bmc")),
        Association(host, Fan("f2", "host"))},
       ""},
      {"references carry the value the plugin put into its slot",
       trustedDb,
       {"ri", Fan("f2", "host")},
       0,
       {Association(host, Fan("f2", "host")) + " " + References(host, Fan("f2", "host")) +
        ",Description=\"CIM_Fan of host\""},
       ""},
      {"associators of a system are the devices the plugin pairs with it",
       trustedDb,
       {"ain", bmc},
       0,
       {Fan("f1", "bmc"), Fan("f3", "bmc")},
       ""},
      {"associators of a device are its own system",
       trustedDb,
       {"ain", Fan("f2", "host")},
       0,
       {host},
       ""},
      {"a pair the plugin refuses does not exist",
       trustedDb,
       {"gi", Association(bmc, Fan("f2", "host"))},
       1,
       {},
       "CMPI rc 1: Instance does not exist"},
      {"a plugin others may write is not loaded",
       writableDb,
       {"ein", "root/cimv2:CIM_SystemDevice"},
       0,
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The provider is named by its link, so the link must also lead to a library that loads.
    std::vector<std::string> args{"--provider", Tree().LibDir() + "/" + kProviderLink,
                                  "--repo",     repository,
                                  "--db",       c.database};
    args.insert(args.end(), c.operation.begin(), c.operation.end());
    hosttest::HostRun run = hosttest::RunHost(args, environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // The order of delivery is not part of the test, so both sides are sorted; the message shows
    // the lines as they came.
    EXPECT_EQ(Sorted(run.OutLines()), Sorted(c.lines)) << JoinItems(run.OutLines());
    if (!c.errorText.empty()) {
      EXPECT_NE(run.err.find(c.errorText), std::string::npos) << run.err;
    }
  }
}

// This needs no installed tree, so it stands outside the fixture and runs even when the install
// fails.
TEST(PluginGuide, ShowsTheExamplePluginTheInstallTestBuilds) {
  const std::string guide = ReadFile(HALVET_SOURCE_DIR "/docs/plugins.md");
  const std::string source = ReadFile(kPluginSource);
  // An unreadable source would read as empty, and the search below would then look for an empty
  // code block.
  ASSERT_FALSE(source.empty());
  // The guide must repeat the source byte for byte, comments and blank lines included, so a change
  // to either file has to be made in both. The source's own last newline puts the closing fence on
  // a line of its own.
  EXPECT_NE(guide.find("```c\n" + source + "```\n"), std::string::npos)
      << "docs/plugins.md must show tests/install/system_device_plugin.c whole, in a ```c block";
}

}  // namespace
}  // namespace installtest
