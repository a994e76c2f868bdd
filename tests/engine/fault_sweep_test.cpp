// Every broker and client up-call that an engine request makes is made to
// fail in turn, one run per call and kind of fault (once with each of several
// rcs, or from that call on); each run must end without crash, leak or
// released-object use, with the far-end list empty and the invocation flags
// as the call brought them, delivering a part of what the run without fault
// delivers and reporting nothing but the engine's own error pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cases.h"
#include "scenario/fault_points.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;
using host::EngineOperation;
using sc::TestPlugin;

constexpr const char* kInjectedMessage = sc::kSweptFaultMessage;
// The invocation flags every swept call brings; the engine widens them around
// its instance fetches and must put them back.
constexpr CMPIUint32 kCallFlags = CMPI_FLAG_IncludeQualifiers;

// The error pairs a faulted run may leave: the engine's own, and the broker's
// message of a failed source fetch.
const std::set<std::pair<int, std::string>> kAllowedPairs = {
    {0, "(none)"},
    {CMPI_RC_ERR_FAILED, "Error in CreateInstances"},
    {CMPI_RC_ERR_FAILED, "Invalid association record"},
    {CMPI_RC_ERR_FAILED, "Failed to Create New Instance Array"},
    {CMPI_RC_ERR_FAILED, kInjectedMessage},
    {CMPI_RC_ERR_FAILED, "(none)"},
    {CMPI_RC_ERR_INVALID_CLASS, "Left Class Not Found"},
};

struct Scenario {
  const char* name;
  std::string sql;
  Cimom cimom;
  std::string path;
  host::EngineArguments arguments;
  // The exported function called instead of GetAssociatedInstances, or null.
  const char* entry = nullptr;
  // Answers the entry may give besides 0 and -1 (the pass's early stop).
  std::set<int> moreAnswers = {};
};

struct Run {
  host::EngineOutcome outcome;
  std::uint64_t upCalls = 0;
  std::uint64_t faultsHit = 0;
  // The names of the calls made, the most frequent first.
  std::vector<std::string> names;
  // The names of the calls that failed by injection, in order.
  std::vector<std::string> faulted;
};

Run RunOnce(Scene& scene, const Scenario& s, const testcimom::Fault* fault) {
  using Entry = int (*)(AssocRequest*);
  Entry entry = s.entry != nullptr ? Function<Entry>(scene, s.entry) : nullptr;
  Run run;
  host::EngineCallOptions options;
  options.invocationFlags = kCallFlags;
  options.beforeRun = [&](testcimom::Request& call, host::EngineRequest&) {
    call.Manager().ClearFaults();
    call.Manager().ResetCounters();
    if (fault != nullptr) call.Manager().InjectFault(*fault);
  };
  options.afterRun = [&](testcimom::Request& call, host::EngineRequest&) {
    run.upCalls = call.Manager().UpCalls();
    run.faultsHit = call.Manager().FaultsHit();
    run.faulted = call.Manager().FaultedCalls();
    run.names = sc::NamesByCount(call.Manager().CallCounts());
    call.Manager().ClearFaults();
  };
  if (entry != nullptr) {
    options.run = [entry](host::EngineRequest& engine) { return entry(&engine.request()); };
  }
  run.outcome = host::RunEngineCall(scene.session, s.path, s.arguments, options);
  return run;
}

// Sweeps N = 1, 2, ... with a fault of `kind` at call N until a run meets no
// fault; records what each failing call led to in `seen`.
void SweepKind(Scene& scene, const Scenario& s, const sc::FaultKind& kind, const Run& baseline,
               const std::vector<std::string>& expected,
               std::map<std::string, std::map<std::string, int>>& seen) {
  std::uint64_t points = 0;
  for (std::uint64_t n = 1;; ++n) {
    const testcimom::Fault fault = sc::FaultOfKind(kind, n);
    const Run faulted = RunOnce(scene, s, &fault);
    if (faulted.faultsHit == 0) break;
    // The first call that failed is the failure point; under a lasting fault
    // every later call failed after it.
    const std::string failing = faulted.faulted.front();
    const std::string where = std::string(s.name) + ": " + kind.name + ": failing call " +
                              std::to_string(n) + " (" + failing + ")";
    if (!scene.out.Check(std::count(baseline.names.begin(), baseline.names.end(), failing) == 1,
                         where + ": a call the baseline did not make")) {
      break;
    }
    ++points;
    const host::EngineOutcome& o = faulted.outcome;
    const std::vector<std::string> items = ShortItems(o.result);
    const std::pair<int, std::string> pair{o.errorCode, o.errorMessage.value_or("(none)")};
    scene.out.Check(o.rc == 0 || o.rc == -1 || s.moreAnswers.count(o.rc) == 1,
                    where + ": rc " + std::to_string(o.rc));
    scene.out.Check(sc::IsSubsequence(items, expected),
                    where + ": delivered " + JoinItems(items) + " beyond " + JoinItems(expected));
    scene.out.Check(kAllowedPairs.count(pair) == 1,
                    where + ": error pair " + std::to_string(pair.first) + " " + pair.second);
    scene.out.Check(o.result.violations.empty(), where + ": result rule broken");
    scene.out.Check(o.farEndEmpty, where + ": far-end class list left allocated");
    scene.out.Check(sc::FlagsAsAllowed(o.invocationFlags, kCallFlags, kind.rc, faulted.faulted),
                    where + ": CMPIInvocationFlags now " + sc::FlagsText(o.invocationFlags) +
                        ", brought " + std::to_string(kCallFlags));
    std::string outcome = "rc " + std::to_string(o.rc);
    if (items.size() < expected.size()) outcome += ", fewer";
    if (pair.first != 0) outcome += ", " + pair.second;
    ++seen[std::string(kind.name) + ": " + failing][outcome];
  }
  scene.out.CheckEqual(std::string(s.name) + ": " + kind.name + ": failure points",
                       static_cast<long long>(points), static_cast<long long>(baseline.upCalls));
}

// Sweeps every kind of fault over the scenario; prints the number of failure
// points and what each failing call led to.
int Sweep(Scene& scene, const Scenario& s) {
  unsetenv(std::string(sc::kPluginLogVariable).c_str());
  const Run baseline = RunOnce(scene, s, nullptr);
  const std::vector<std::string> expected = ShortItems(baseline.outcome.result);
  if (!scene.out.Check(baseline.outcome.called && !expected.empty(),
                       std::string(s.name) + ": baseline delivered nothing (" +
                           baseline.outcome.setupError + ")")) {
    return 1;
  }
  CheckLeftClean(scene, std::string(s.name) + ": baseline", baseline.outcome, kCallFlags);

  std::map<std::string, std::map<std::string, int>> seen;
  for (const sc::FaultKind& kind : sc::FaultKinds()) {
    SweepKind(scene, s, kind, baseline, expected, seen);
  }
  scene.out.Line(std::string(s.name) + ": " + std::to_string(baseline.upCalls) +
                 " failure points per kind");
  for (const auto& [name, outcomes] : seen) {
    std::string line = "  " + name + ":";
    for (const auto& [what, count] : outcomes) line += " [" + what + "] x" + std::to_string(count);
    scene.out.Line(line);
  }
  return 0;
}

const std::string kSweepSql =
    DefinitionSql(SweepDefinition()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll) +
    StaticTableSql(
        "fan_sensor_rows", "Halvet_FanSensor",
        {"Antecedent", "Dependent", "Label", "Since", "Levels"},
        {SweepRow("fan1", "sensor1"), SweepRow("fan2", "sensor2"), SweepRow("fan1", "sensor9")});

void Report(const sc::IsolatedResult& result) { std::printf("%s\n", result.report.c_str()); }

void SweepScenario(const Scenario& s) {
  sc::IsolatedResult r = kWorld.Run(s.sql, s.cimom, [&](Scene& scene) { return Sweep(scene, s); });
  Report(r);
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

TEST(EngineFaultSweep, AssociatorsWithResultClass) {
  SweepScenario(
      {"Associators", kSweepSql, Cimom::kSfcb, kFan1,
       Assoc(EngineOperation::Associators, "Halvet_FanSensor", "CIM_Sensor", "Antecedent")});
}

// Both sweeps keep to one end (the role decides it) so that they stay short;
// the both-ends walk is swept by ReferenceNamesBothEnds.
TEST(EngineFaultSweep, AssociatorNamesWithResultRole) {
  SweepScenario({"AssociatorNames", kSweepSql, Cimom::kZor, kFan1,
                 Assoc(EngineOperation::AssociatorNames, "Halvet_FanSensor", std::nullopt,
                       std::nullopt, "Dependent")});
}

TEST(EngineFaultSweep, ReferencesWithRole) {
  SweepScenario(
      {"References", kSweepSql, Cimom::kSfcb, kFan1,
       Assoc(EngineOperation::References, "Halvet_FanSensor", std::nullopt, "Antecedent")});
}

TEST(EngineFaultSweep, ReferenceNamesBothEnds) {
  SweepScenario({"ReferenceNames", kSweepSql, Cimom::kZor, kSensor1,
                 Assoc(EngineOperation::ReferenceNames, "Halvet_FanSensor")});
}

TEST(EngineFaultSweep, StaticEnumeration) {
  host::EngineArguments arguments;
  arguments.operation = EngineOperation::EnumInstances;
  SweepScenario({"StaticEnumeration", kSweepSql, Cimom::kSfcb, "root/cimv2:Halvet_FanSensor",
                 arguments, "Associate"});
}

TEST(EngineFaultSweep, StaticGetInstance) {
  host::EngineArguments arguments;
  arguments.operation = EngineOperation::GetInstance;
  SweepScenario({"StaticGetInstance", kSweepSql, Cimom::kZor, FanSensorPath("fan2", "sensor2"),
                 arguments, "Associate"});
}

TEST(EngineFaultSweep, DynamicGetInstance) {
  host::EngineArguments arguments;
  arguments.operation = EngineOperation::GetInstance;
  SweepScenario({"DynamicGetInstance",
                 kSweepSql,
                 Cimom::kSfcb,
                 FanSensorPath("fan2", "sensor1"),
                 arguments,
                 "CreateDynamicInstances_Associations",
                 {2}});
}

}  // namespace
}  // namespace engine_test
