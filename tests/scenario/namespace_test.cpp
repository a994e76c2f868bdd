// The private namespace shows the fixed paths exactly as the scenario asks,
// keeps everything else of the machine visible, and never changes the machine:
// as the caller (root or an ordinary user) and, when root, as "nobody".
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine_state.h"
#include "run_as.h"
#include "scenario/build_paths.h"
#include "scenario/fixed_paths.h"
#include "scenario/isolated.h"
#include "scenario/namespace.h"
#include "scenario/temp_dir.h"

namespace {

using halvet::scenario::Describe;
using halvet::scenario::IsolatedResult;
using halvet::scenario::Output;
using halvet::scenario::RunIsolated;
using halvet::scenario::RunOptions;
using halvet::scenario::ScenarioFiles;
using halvet::scenario::TempDir;
using scenario_test::Identity;
using scenario_test::Listing;
using scenario_test::MachineSnapshot;
using scenario_test::ReadFile;
using scenario_test::RunAs;

const std::string kDatabase(halvet::scenario::kAssociationDatabasePath);
const std::string kZord(halvet::scenario::kZorDaemonPath);
const std::string kSfcbd(halvet::scenario::kSfcbDaemonPath);
const std::string kZorLib(halvet::scenario::kZorClientLibraryPath);
const std::string kSfcbLib(halvet::scenario::kSfcbClientLibraryPath);

// What one fixed path must be inside: absent, an empty executable daemon file,
// or a file with this content.
struct Expected {
  enum class Kind { kAbsent, kDaemon, kContent } kind = Kind::kAbsent;
  std::string content;
};

Expected Absent() { return {}; }
Expected Daemon() { return {Expected::Kind::kDaemon, {}}; }
Expected Content(std::string text) { return {Expected::Kind::kContent, std::move(text)}; }

void CheckFixedPath(Output& out, const std::string& path, const Expected& expected) {
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  switch (expected.kind) {
    case Expected::Kind::kAbsent:
      out.Check(!exists, path + " is absent");
      return;
    case Expected::Kind::kDaemon:
      if (!out.Check(exists, path + " exists")) return;
      out.Check(S_ISREG(st.st_mode) && st.st_size == 0, path + " is an empty file");
      out.CheckEqual(path + " mode", st.st_mode & 07777, 0755);
      return;
    case Expected::Kind::kContent:
      if (!out.Check(exists, path + " exists")) return;
      out.CheckEqual(path + " content", ReadFile(path).value_or("(unreadable)"), expected.content);
      return;
  }
}

// Text of a directory listing without the fixed names, for comparing the
// machine's view with the namespace's. The directories that hold fixed paths
// are covered inside, so only their names are compared.
std::string ListingWithoutFixedNames(const std::string& directory) {
  static const std::string kCovered[] = {"/tmp", "/usr/local/bin", "/usr/local/sbin",
                                         "/usr/local/lib"};
  std::string text;
  for (const auto& [name, identity] : Listing(directory)) {
    const std::string path = directory + "/" + name;
    bool fixed = false;
    for (std::string_view fixedPath : halvet::scenario::kFixedPaths) fixed |= fixedPath == path;
    bool covered = false;
    for (const std::string& c : kCovered) covered |= c == path;
    if (!fixed) text += name + ": " + (covered ? std::string("covered") : identity) + "\n";
  }
  return text;
}

class NamespaceTest : public ::testing::TestWithParam<RunAs> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    if (GetParam() == RunAs::kNobody) {
      if (!scenario_test::ChooseUser(GetParam(), &options_)) {
        GTEST_SKIP() << "not root: the caller case runs as an ordinary user";
      }
      // Nested runs open their sources as nobody, by name.
      ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    }
    database_ = dir_.WriteFile("Association.db", "scenario database");
    zorLib_ = dir_.WriteFile("libzorclient.so", "scenario zor client");
    sfcbLib_ = dir_.WriteFile("libsfcbclient.so", "scenario sfcb client");
    ASSERT_FALSE(database_.empty() || zorLib_.empty() || sfcbLib_.empty());
  }

  // Runs `body` isolated as the parameter says; skips when the machine
  // cannot make the namespace at all.
  IsolatedResult Run(const ScenarioFiles& files, const std::function<int(Output&)>& body) {
    return RunIsolated(files, body, options_);
  }

  TempDir dir_;
  RunOptions options_;
  std::string database_, zorLib_, sfcbLib_;
};

struct FixedPathCase {
  const char* name;
  bool database, zord, sfcbd, zorLib, sfcbLib;
};

// Each fixed path is the scenario's file or absent, in every combination a
// scenario uses, and the machine's state is the same afterwards.
TEST_P(NamespaceTest, FixedPathsAreExactlyTheScenarioFiles) {
  const FixedPathCase cases[] = {
      {"nothing", false, false, false, false, false},
      {"database only", true, false, false, false, false},
      {"zor object manager", true, true, false, true, false},
      {"SFCB object manager", true, false, true, false, true},
      {"daemon without client library", false, true, true, false, false},
      {"everything", true, true, true, true, true},
  };
  for (const FixedPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioFiles files;
    if (c.database) files.associationDatabase = database_;
    files.zordPresent = c.zord;
    files.sfcbdPresent = c.sfcbd;
    if (c.zorLib) files.zorClientLibrary = zorLib_;
    if (c.sfcbLib) files.sfcbClientLibrary = sfcbLib_;
    const std::string before = MachineSnapshot();
    IsolatedResult result = Run(files, [&](Output& out) {
      CheckFixedPath(out, kDatabase, c.database ? Content("scenario database") : Absent());
      CheckFixedPath(out, kZord, c.zord ? Daemon() : Absent());
      CheckFixedPath(out, kSfcbd, c.sfcbd ? Daemon() : Absent());
      CheckFixedPath(out, kZorLib, c.zorLib ? Content("scenario zor client") : Absent());
      CheckFixedPath(out, kSfcbLib, c.sfcbLib ? Content("scenario sfcb client") : Absent());
      return 0;
    });
    EXPECT_RAN(result);
    EXPECT_EQ(MachineSnapshot(), before);
  }
}

// Everything but the five names is the machine's own: the /usr/local
// directories entry by entry, the test's own files under /tmp, the build tree;
// /tmp keeps its mode; writes into the machine's directories arrive there.
TEST_P(NamespaceTest, EverythingElseStaysTheMachines) {
  const std::vector<std::string> directories = {"/usr/local", "/usr/local/bin", "/usr/local/sbin",
                                                "/usr/local/lib"};
  std::vector<std::string> machineListings;
  for (const std::string& d : directories) machineListings.push_back(ListingWithoutFixedNames(d));
  const std::string marker = dir_.WriteFile("marker", "machine file");
  ASSERT_FALSE(marker.empty());
  char exe[PATH_MAX];
  const ssize_t exeLength = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(exeLength, 0);
  const std::vector<std::string> ownPaths = {dir_.path(), marker,
                                             halvet::scenario::DefaultProviderLibrary(),
                                             std::string(exe, static_cast<size_t>(exeLength))};
  std::vector<std::string> ownIdentities;
  for (const std::string& p : ownPaths) ownIdentities.push_back(Identity(p));
  struct stat tmp {};
  ASSERT_EQ(::stat("/tmp", &tmp), 0);
  // A directory the child's user may write into.
  const std::string shared = dir_.File("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(::chown(shared.c_str(), options_.uid.value_or(::geteuid()),
                    options_.gid.value_or(::getegid())),
            0);
  const std::string inside = shared + "/written-inside";

  ScenarioFiles files;
  files.associationDatabase = database_;
  files.zordPresent = true;
  files.zorClientLibrary = zorLib_;
  IsolatedResult result = Run(files, [&](Output& out) {
    for (size_t i = 0; i < directories.size(); ++i) {
      out.CheckEqual(directories[i] + " listing", ListingWithoutFixedNames(directories[i]),
                     machineListings[i]);
    }
    for (size_t i = 0; i < ownPaths.size(); ++i) {
      out.CheckEqual(ownPaths[i], Identity(ownPaths[i]), ownIdentities[i]);
    }
    out.CheckEqual("marker content", ReadFile(marker).value_or("(unreadable)"), "machine file");
    struct stat st {};
    out.Check(::stat("/tmp", &st) == 0, "stat /tmp");
    out.CheckEqual("/tmp mode", st.st_mode & 07777, tmp.st_mode & 07777);
    int fd = ::open(inside.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    out.Check(fd >= 0 && ::write(fd, "hello", 5) == 5, "write into the test's directory");
    if (fd >= 0) ::close(fd);
    return 0;
  });
  EXPECT_RAN(result);
  EXPECT_EQ(tmp.st_mode & 07777, 01777u) << "the machine's /tmp is not 1777; the test assumes it";
  EXPECT_EQ(ReadFile(inside).value_or("(missing)"), "hello");
}

// Code inside that writes the fixed paths (or anything new under the covered
// directories) writes into the namespace's tmpfs, never onto the machine.
TEST_P(NamespaceTest, WritesToCoveredDirectoriesNeverReachTheMachine) {
  const std::string before = MachineSnapshot();
  struct stat machineTmp {
  }, machineBin{}, machineLib{};
  ASSERT_EQ(::stat("/tmp", &machineTmp), 0);
  const bool hasBin = ::stat("/usr/local/bin", &machineBin) == 0;
  const bool hasLib = ::stat("/usr/local/lib", &machineLib) == 0;
  const std::string probe = "/tmp/halvet-scenario-probe-" + std::to_string(::getpid());
  ASSERT_EQ(Identity(probe), "absent");

  IsolatedResult result = Run(ScenarioFiles{}, [&](Output& out) {
    // Write only where it is proven that a tmpfs covers the machine's directory.
    auto covered = [&](const char* path, const struct stat& machine) {
      struct stat st {};
      return ::stat(path, &st) == 0 && st.st_dev != machine.st_dev;
    };
    if (!out.Check(covered("/tmp", machineTmp), "/tmp is covered")) return 1;
    std::vector<std::string> targets = {kDatabase, probe};
    if (hasBin && out.Check(covered("/usr/local/bin", machineBin), "bin is covered")) {
      targets.push_back(kZord);
    }
    if (hasLib && out.Check(covered("/usr/local/lib", machineLib), "lib is covered")) {
      targets.push_back(kZorLib);
    }
    for (const std::string& target : targets) {
      int fd = ::open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
      out.Check(fd >= 0, "create " + target + " inside");
      if (fd >= 0) ::close(fd);
    }
    return 0;
  });
  EXPECT_RAN(result);
  EXPECT_EQ(MachineSnapshot(), before);
  EXPECT_EQ(Identity(probe), "absent");
}

// A machine that has all five files (simulated by an outer namespace): an
// inner scenario hides or replaces each, and the machine's files are the same
// afterwards.
TEST_P(NamespaceTest, MachineFilesAreHiddenOrReplacedAndStayIntact) {
  const std::string machineDb = dir_.WriteFile("machine.db", "machine database");
  const std::string machineZor = dir_.WriteFile("machine-zor.so", "machine zor client");
  const std::string machineSfcb = dir_.WriteFile("machine-sfcb.so", "machine sfcb client");
  ASSERT_FALSE(machineDb.empty() || machineZor.empty() || machineSfcb.empty());
  ScenarioFiles machine{machineDb, true, true, machineZor, machineSfcb};
  ScenarioFiles replaced{database_, true, true, zorLib_, sfcbLib_};

  IsolatedResult result = Run(machine, [&](Output& out) {
    std::string machineState;
    for (std::string_view path : halvet::scenario::kFixedPaths) {
      machineState += Identity(std::string(path)) + " " +
                      ReadFile(std::string(path)).value_or("(unreadable)") + "\n";
    }
    IsolatedResult hidden = RunIsolated(ScenarioFiles{}, [&](Output& inner) {
      for (std::string_view path : halvet::scenario::kFixedPaths) {
        CheckFixedPath(inner, std::string(path), Absent());
      }
      return 0;
    });
    out.Check(hidden.Succeeded(), "hiding scenario: " + Describe(hidden));
    IsolatedResult other = RunIsolated(replaced, [&](Output& inner) {
      CheckFixedPath(inner, kDatabase, Content("scenario database"));
      CheckFixedPath(inner, kZord, Daemon());
      CheckFixedPath(inner, kSfcbd, Daemon());
      CheckFixedPath(inner, kZorLib, Content("scenario zor client"));
      CheckFixedPath(inner, kSfcbLib, Content("scenario sfcb client"));
      return 0;
    });
    out.Check(other.Succeeded(), "replacing scenario: " + Describe(other));
    std::string after;
    for (std::string_view path : halvet::scenario::kFixedPaths) {
      after += Identity(std::string(path)) + " " +
               ReadFile(std::string(path)).value_or("(unreadable)") + "\n";
    }
    out.CheckEqual("machine files after the inner runs", after, machineState);
    return 0;
  });
  EXPECT_RAN(result);
}

// A machine without /usr/local/sbin (simulated): the SFCB daemon appears only
// inside, with the rest of /usr/local unchanged, and the directory stays
// missing outside.
TEST_P(NamespaceTest, MissingSbinDirectoryIsMadeOnlyInside) {
  IsolatedResult result = Run(ScenarioFiles{}, [&](Output& out) {
    std::string error;
    if (!out.Check(halvet::scenario::OverlayDirectory("/usr/local", {"sbin"}, {}, &error),
                   "simulate a machine without /usr/local/sbin: " + error)) {
      return 1;
    }
    out.CheckEqual("/usr/local/sbin on the machine", Identity("/usr/local/sbin"), "absent");
    const std::string machineLocal = ListingWithoutFixedNames("/usr/local");
    for (bool present : {true, false}) {
      ScenarioFiles files;
      files.sfcbdPresent = present;
      IsolatedResult inner = RunIsolated(files, [&](Output& in) {
        CheckFixedPath(in, kSfcbd, present ? Daemon() : Absent());
        std::string local = ListingWithoutFixedNames("/usr/local");
        if (present) {
          // The made directory is the only addition.
          const std::string sbin = "sbin: covered\n";
          const size_t at = local.find(sbin);
          if (in.Check(at != std::string::npos, "sbin listed")) local.erase(at, sbin.size());
        }
        in.CheckEqual("/usr/local listing", local, machineLocal);
        return 0;
      });
      out.Check(inner.Succeeded(),
                std::string("sfcbd ") + (present ? "present: " : "absent: ") + Describe(inner));
    }
    out.CheckEqual("/usr/local/sbin after", Identity("/usr/local/sbin"), "absent");
    return 0;
  });
  EXPECT_RAN(result);
}

// A one-shot process (the host) enters with EnterPrivateNamespace directly.
TEST_P(NamespaceTest, OneShotEntryShowsTheScenario) {
  IsolatedResult result = Run(ScenarioFiles{}, [&](Output& out) {
    ScenarioFiles files;
    files.associationDatabase = database_;
    files.sfcbdPresent = true;
    files.sfcbClientLibrary = sfcbLib_;
    std::string error;
    out.CheckEqual("EnterPrivateNamespace", halvet::scenario::EnterPrivateNamespace(files, &error),
                   halvet::scenario::kNamespaceEntered);
    out.Check(error.empty(), "no error: " + error);
    CheckFixedPath(out, kDatabase, Content("scenario database"));
    CheckFixedPath(out, kZord, Absent());
    CheckFixedPath(out, kSfcbd, Daemon());
    CheckFixedPath(out, kSfcbLib, Content("scenario sfcb client"));
    return 0;
  });
  EXPECT_RAN(result);
}

// As nobody the child really is nobody inside (and the caller stays itself).
TEST_P(NamespaceTest, ChildRunsAsTheChosenUser) {
  const uid_t expected = options_.uid.value_or(::geteuid());
  IsolatedResult result = Run(ScenarioFiles{}, [&](Output& out) {
    out.CheckEqual("uid", ::getuid(), expected);
    out.CheckEqual("euid", ::geteuid(), expected);
    return 0;
  });
  EXPECT_RAN(result);
  EXPECT_EQ(::geteuid(), ::getuid());
}

INSTANTIATE_TEST_SUITE_P(Users, NamespaceTest, ::testing::Values(RunAs::kCaller, RunAs::kNobody),
                         scenario_test::RunAsName);

// A source that is missing or no regular file stops the entry before anything
// changes, also when called in the test process itself.
TEST(NamespaceSources, BadSourceChangesNothing) {
  TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  struct Case {
    const char* name;
    std::string source;
    const char* reason;
  };
  const Case cases[] = {
      {"missing file", dir.File("missing.db"), "No such file"},
      {"a directory", dir.path(), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioFiles files;
    files.associationDatabase = c.source;
    const std::string namespaceBefore = scenario_test::MountNamespaceId();
    std::string error;
    EXPECT_EQ(halvet::scenario::EnterPrivateNamespace(files, &error),
              halvet::scenario::kNamespaceBuildFailed);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.source), std::string::npos) << error;
    EXPECT_EQ(scenario_test::MountNamespaceId(), namespaceBefore);

    IsolatedResult result = RunIsolated(files, [](Output&) { return 0; });
    EXPECT_EQ(result.outcome, IsolatedResult::Outcome::kSetupFailed) << Describe(result);
    EXPECT_NE(result.report.find(c.reason), std::string::npos) << result.report;
  }
}

}  // namespace
