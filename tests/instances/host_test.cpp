// The host's ein, ei (with -pl) and gi commands over the same small world:
// the host loads the built provider and prints what the MI functions deliver.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/temp_dir.h"
#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;

// An exit code of -1 with both texts empty means that the host could not be started or waited for.
struct HostRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty text, not as an error.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the host with `args`, standard output and error caught in files.
HostRun RunHost(const sc::TempDir& dir, const std::vector<std::string>& args) {
  const std::string outFile = dir.File("host.out");
  const std::string errFile = dir.File("host.err");
  std::vector<std::string> all = {HALVET_ASSOC_HOST};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must neither grow nor go away before execv
  // has used them.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  HostRun run;
  pid_t pid = fork();
  // The child leaves only through execv or _exit, so it neither runs the test program's exit
  // handlers nor flushes its copied stream buffers a second time.
  if (pid == 0) {
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) _exit(120);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails; 121 tells this apart from 120, where an output file could not
    // be opened.
    _exit(121);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  // A host killed by a signal is reported the way a shell does it: signal 9 gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadAll(outFile);
  run.err = ReadAll(errFile);
  return run;
}

// Empty lines are dropped, so the line counts in the tests do not depend on blank output.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// A reference key value with its inner quotes already escaped, such as
// "root/cimv2:CIM_Fan.DeviceID=\"fan1\"".
std::string Ref(const std::string& className, const std::string& id) {
  return "\"root/cimv2:" + className + ".DeviceID=\\\"" + id + "\\\"\"";
}

// Serves both as the argument of gi and as the expected output, so the host must print paths in
// just this form and key order.
std::string AssocPath(const std::string& fan, const std::string& sensor) {
  return "root/cimv2:Halvet_FanSensor.Antecedent=" + Ref("CIM_Fan", fan) +
         ",Dependent=" + Ref("CIM_Sensor", sensor);
}

class HostCommands : public testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp makes googletest skip the test body, so no host runs without its
    // input files.
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    Definition d;
    d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Count"])";
    d.propertyTypes = R"(["REF", "REF", "string", "uint32"])";
    repo_ = dir_.WriteFile("repo.json", kRepository);
    db_ = dir_.WriteFile(
        "defs.sql", kWorld.DatabaseSql(DefinitionSql(d) +
                                       PluginSql("Halvet_FanSensor", sc::TestPlugin::kPairKey)));
    ASSERT_FALSE(repo_.empty());
    ASSERT_FALSE(db_.empty());
  }

  // The repository and database options come first, then the command with its own options.
  HostRun Host(std::vector<std::string> command) {
    std::vector<std::string> args = {"--repo", repo_, "--db", db_};
    args.insert(args.end(), command.begin(), command.end());
    return RunHost(dir_, args);
  }

  sc::TempDir dir_;
  std::string repo_;
  std::string db_;
};

TEST_F(HostCommands, EnumerateInstanceNamesPrintsThePathOfEveryAcceptedPair) {
  HostRun r = Host({"ein", "root/cimv2:Halvet_FanSensor"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The fan fast1 also carries the key "a" but is not expected here; only the two CIM_Fan
  // instances are, in repository order.
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{AssocPath("fan1", "sensor1"), AssocPath("fan2", "sensor2")}))
      << r.out;
}

TEST_F(HostCommands, EnumerateInstancesWithPropertyListPrintsTheReferencesAndTheListed) {
  // The list also reaches the end enumerations: the pair key must be in it for
  // the plugin to see it.
  HostRun r = Host({"-nl", "ei", "-pl", "Label,HalvetPairKey", "root/cimv2:Halvet_FanSensor"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // Two pairs, each with one path line and three property lines: 2 * (1 + 3) = 8.
  ASSERT_EQ(lines.size(), 8u) << r.out << r.err;
  EXPECT_EQ(lines[0], AssocPath("fan1", "sensor1"));
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    // Property lines begin with a dash; the name lies between it and the equals sign. In
    // "-Label=x" the sign is at 6, so five characters are taken.
    if (line.rfind("-", 0) == 0) names.push_back(line.substr(1, line.find('=') - 1));
  }
  // HalvetPairKey was requested but is no property of the association, so it is not printed.
  EXPECT_EQ(JoinItems(names), "Antecedent, Dependent, Label, Antecedent, Dependent, Label")
      << r.out;
}

TEST_F(HostCommands, GetInstancePrintsTheAcceptedPairAndRefusesOthers) {
  HostRun found = Host({"gi", AssocPath("fan2", "sensor2")});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  const std::vector<std::string> lines = Lines(found.out);
  ASSERT_EQ(lines.size(), 1u) << found.out;
  // Without -nl the path and the properties share one line, so the path is tested as a prefix.
  EXPECT_EQ(lines[0].rfind(AssocPath("fan2", "sensor2"), 0), 0u) << found.out;
  EXPECT_NE(lines[0].find("Count=0"), std::string::npos) << found.out;

  // The keys "a" and "b" differ, so the plugin refuses the pair; the error must go to standard
  // error and leave standard output empty.
  HostRun refused = Host({"gi", AssocPath("fan1", "sensor2")});
  EXPECT_EQ(refused.exitCode, 1) << refused.out;
  EXPECT_TRUE(Lines(refused.out).empty()) << refused.out;
  EXPECT_NE(refused.err.find("CMPI rc 1: Instance does not exist"), std::string::npos)
      << refused.err;
}

}  // namespace
}  // namespace instances_test
