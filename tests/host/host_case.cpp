// Running one table case of the host end-to-end tests.
#include "host_case.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "scenario/build_paths.h"
#include "scenario/temp_dir.h"

namespace hosttest {
namespace {

using halvet::scenario::TestPlugin;

// Maps the NAME of a {plugin:NAME} placeholder to its test plugin. Expand walks this table, so a
// name missing here stays in the text unreplaced.
const std::map<std::string, TestPlugin>& Plugins() {
  static const std::map<std::string, TestPlugin> plugins{
      {"accept", TestPlugin::kAcceptAll},       {"refuse", TestPlugin::kRefuseAll},
      {"pairkey", TestPlugin::kPairKey},        {"fillslot", TestPlugin::kFillSlot},
      {"nosymbol", TestPlugin::kNoSymbol},      {"notalib", TestPlugin::kNotALibrary},
      {"releasepath", TestPlugin::kReleasePath}};
  return plugins;
}

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty: an empty text matches at every position and the loop
// would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string Streams(const HostRun& run) {
  return "exit " + std::to_string(run.exitCode) + "\n--- stdout\n" + run.out + "--- stderr\n" +
         run.err;
}

}  // namespace

// Works on a copy, one placeholder after another, so text put in by an earlier pass is still seen
// by the later ones. With dir "/tmp/a", "{dir}/defs.sql" becomes "/tmp/a/defs.sql".
std::string Expand(const std::string& text, const std::string& dir) {
  std::string out = text;
  ReplaceAll(out, "{dir}", dir);
  for (const auto& [name, plugin] : Plugins()) {
    ReplaceAll(out, "{plugin:" + name + "}", halvet::scenario::TestPluginPath(plugin));
  }
  ReplaceAll(out, "{logging-provider}", LOGGING_PROVIDER_PATH);
  return out;
}

// A failed ASSERT leaves only this function, before the host is started; the EXPECT checks after
// the run all report, so one run shows every mismatch.
void RunCase(const HostCase& c) {
  halvet::scenario::TempDir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  for (const auto& [name, contents] : c.files) {
    unsigned mode = 0644;
    // Matched against the name as the case writes it; if a name is listed twice, the last mode
    // wins.
    for (const auto& [moded, m] : c.fileModes) {
      if (moded == name) mode = m;
    }
    ASSERT_FALSE(dir.WriteFile(name, Expand(contents, dir.path()), mode).empty()) << name;
  }
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(Expand(a, dir.path()));
  // Unlike the arguments, the environment entries are passed on without placeholder expansion.
  HostRun run = RunHost(args, c.env);
  const std::string streams = Streams(run);
  EXPECT_EQ(run.exitCode, c.exitCode) << streams;
  // Unset skips the check, while a set but empty list demands that there are no lines.
  if (c.stdoutLines) {
    std::vector<std::string> expected;
    for (const std::string& line : *c.stdoutLines) expected.push_back(Expand(line, dir.path()));
    EXPECT_EQ(run.OutLines(), expected) << streams;
  }
  for (const std::string& part : c.stdoutHas) {
    EXPECT_NE(run.out.find(Expand(part, dir.path())), std::string::npos)
        << "stdout lacks: " << part << '\n'
        << streams;
  }
  for (const std::string& part : c.stderrHas) {
    EXPECT_NE(run.err.find(Expand(part, dir.path())), std::string::npos)
        << "stderr lacks: " << part << '\n'
        << streams;
  }
  if (c.quietStderr) {
    EXPECT_EQ(run.err, "") << streams;
  }
  if (c.messageLines) {
    std::vector<std::string> expected;
    for (const std::string& line : *c.messageLines) expected.push_back(Expand(line, dir.path()));
    EXPECT_EQ(run.MessageLines(), expected) << streams;
  }
}

}  // namespace hosttest
