// Every broker up-call an association operation makes, failed in turn by
// each kind of fault (once with each of several rcs, or from that call on):
// the operation must neither crash nor leak nor break the result's rules,
// must deliver only what the fault-free run delivers, must leave the
// context's invocation flags as the call brought them, and must answer with
// the status its algorithm gives for the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "scenario/fault_points.h"

namespace traversal_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// The invocation flags every swept call brings.
constexpr CMPIUint32 kCallFlags = CMPI_FLAG_IncludeQualifiers;

struct Sweep {
  const char* name;
  Operation operation;
  std::string path;
  sc::AssocFilter filter;
  sc::PropertyList properties;
};

// Three rows under the zor client, so that class queries, registered-class
// lists, both directions of a reflexive entry and references of three
// classes are all on the way.
std::string SweepSql() {
  return DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey) +
         DefinitionSql(FanPeer()) + PluginSql("Halvet_FanPeer", TestPlugin::kAcceptAll) +
         DefinitionSql(FanChassis()) + PluginSql("Halvet_FanChassis", TestPlugin::kAcceptAll);
}

std::vector<Sweep> Sweeps() {
  return {
      {"AssociatorNames", Operation::kAssociatorNames, kFan1,
       Filter{.assocClass = "Halvet", .resultClass = "CIM_Fan"}, std::nullopt},
      {"Associators", Operation::kAssociators, kSensor1, Filter{.resultClass = "CIM_Fan"},
       std::vector<std::string>{"DeviceID", "HalvetPairKey"}},
      {"ReferenceNames", Operation::kReferenceNames, kFan1, Filter{.role = "Peer1"}, std::nullopt},
      {"References", Operation::kReferences, kFan1, Filter{.resultClass = "Halvet"},
       std::vector<std::string>{"Label", "HalvetPairKey"}},
  };
}

void PrintTo(const Sweep& sweep, std::ostream* os) { *os << sweep.name; }

// The messages an operation may answer with rc 1 after a fault: the
// refusals of the front end and the matching, and the judgements of the
// outcome when the fault made every row or entry fail.
const std::set<std::string> kKnownMessages = {"Key Property Missing",
                                              "Unable to retrieve classname from objectpath",
                                              "Given instance does not exist",
                                              "Invalid Role for the instance",
                                              "Invalid Result/Referenced Class",
                                              "Invalid Role/ResultRole for the instance"};

// What the front end answers for a fault at one of its own first calls.
std::optional<std::string> EarlyRefusal(const std::string& function, bool firstOfItsName) {
  if (function == "ObjectPath.getKeyCount") return "Key Property Missing";
  if (function == "ObjectPath.getClassName" && firstOfItsName) {
    return "Unable to retrieve classname from objectpath";
  }
  if (function == "Broker.getInstance") return "Given instance does not exist";
  return std::nullopt;
}

struct Attempt {
  sc::CallResult call;
  std::uint64_t upCalls = 0;
  std::uint64_t faultsHit = 0;
  // The names of the calls that failed by injection, in order.
  std::vector<std::string> faulted;
  // "CMPIInvocationFlags" as the call left it.
  std::optional<testcimom::Value> flags;
};

class Sweeper {
 public:
  Sweeper(Scene& run, const Sweep& sweep) : run_(run), sweep_(sweep) {}

  Attempt Make(const std::optional<testcimom::Fault>& fault) {
    testcimom::ObjectManager& om = run_.om;
    Attempt attempt;
    sc::CallOptions options;
    options.invocationFlags = kCallFlags;
    options.prepare = [&](testcimom::Request&) {
      om.ClearFaults();
      om.ResetCounters();
      if (fault) om.InjectFault(*fault);
    };
    options.inspect = [&attempt](testcimom::Request& request, const CMPIStatus&) {
      attempt.flags = request.ContextEntry("CMPIInvocationFlags");
    };
    attempt.call = Call(run_.session, sweep_.operation, sweep_.path, sweep_.filter,
                        sweep_.properties, options);
    attempt.upCalls = om.UpCalls();
    attempt.faultsHit = om.FaultsHit();
    attempt.faulted = om.FaultedCalls();
    om.ClearFaults();
    return attempt;
  }

 private:
  Scene& run_;
  const Sweep& sweep_;
};

// The context's invocation flags after a run: as the call brought them. The
// operations never change them (their instance fetches go through the
// helper library with the context as it is).
void CheckFlags(sc::Output& out, const std::string& where, const Attempt& attempt) {
  out.Check(sc::FlagsAre(attempt.flags, kCallFlags),
            where + ": CMPIInvocationFlags now " + sc::FlagsText(attempt.flags));
}

// Checks one faulty run against the fault-free one.
void CheckAttempt(sc::Output& out, const std::string& where, const sc::FaultKind& kind,
                  const std::vector<std::string>& faulted, bool firstOfItsName,
                  const sc::CallResult& baseline, const sc::CallResult& r) {
  const std::string& function = faulted.front();
  const std::vector<std::string> items = ShortItems(r.result);
  const std::string message = r.message.value_or("(none)");
  out.Check(r.called, where + ": call made");
  out.CheckEqual(where + ": result violations", JoinItems(r.result.violations), "");
  out.Check(sc::IsSubsequence(items, ShortItems(baseline.result)),
            where + ": delivers only what the fault-free run delivers, got " + JoinItems(items));
  // Under a lasting fault the broker cannot make the text of a refusal
  // either: the refusal comes without a message.
  const bool lasting = kind.span == sc::FaultSpan::kFromThenOn;
  if (const auto refusal = EarlyRefusal(function, firstOfItsName)) {
    out.CheckEqual(where + ": rc", r.rc, CMPI_RC_ERR_FAILED);
    out.CheckEqual(where + ": message", message, lasting ? std::string("(none)") : *refusal);
    out.CheckEqual(where + ": result closed", r.result.done, false);
    out.CheckEqual(where + ": items", JoinItems(items), "");
    return;
  }
  const bool injected = r.rc == kind.rc && message == sc::kSweptFaultMessage;
  if (function == "Result.returnDone") {
    // Everything was delivered; the result could not be closed, and the
    // operation says so.
    out.Check(injected, where + ": the failed close is the answer");
    out.CheckEqual(where + ": items", JoinItems(items), JoinItems(ShortItems(baseline.result)));
    return;
  }
  const bool judged =
      r.rc == CMPI_RC_ERR_FAILED && (!r.message || kKnownMessages.count(message) != 0);
  out.Check(
      r.rc == CMPI_RC_OK || injected || judged,
      where + ": status as the algorithm gives, got rc " + std::to_string(r.rc) + " " + message);
  if (!r.result.done) {
    // Only a failure before the rows are matched leaves the result open:
    // the source namespace or the scratch path could not be had, and the
    // failed call's rc is what the operation answers. Under a lasting fault
    // the close fails too: what was delivered before the fault stays, and a
    // refusal keeps its rc 1 but has no text.
    const bool textlessRefusal = lasting && r.rc == CMPI_RC_ERR_FAILED && !r.message;
    out.Check(injected || textlessRefusal,
              where + ": open result only with the failed call's status, got rc " +
                  std::to_string(r.rc) + " " + message);
    const bool closeFailed =
        std::find(faulted.begin(), faulted.end(), "Result.returnDone") != faulted.end();
    if (kind.span == sc::FaultSpan::kOnce || !closeFailed) {
      out.CheckEqual(where + ": items of an open result", JoinItems(items), "");
    }
  }
}

class FaultSweep : public testing::TestWithParam<Sweep> {};

TEST_P(FaultSweep, EveryUpCallFailedInTurnByEveryKind) {
  const Sweep& sweep = GetParam();
  const auto result = kWorld.Run(SweepSql(), Cimom::kZor, [&](Scene& run) {
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    run.om.SetViolationAction(testcimom::ViolationAction::Record);
    Sweeper sweeper(run, sweep);
    const Attempt baseline = sweeper.Make(std::nullopt);
    if (!run.out.Check(baseline.call.ok(), "fault-free run: " + baseline.call.Describe())) {
      return 1;
    }
    run.out.Check(!baseline.call.result.items.empty(), "fault-free run delivers");
    run.out.Check(baseline.call.result.done, "fault-free run closes the result");
    CheckFlags(run.out, "fault-free run", baseline);

    // The counters still hold the fault-free run's calls.
    const std::map<std::string, std::uint64_t> known = run.om.CallCounts();

    for (const sc::FaultKind& kind : sc::FaultKinds()) {
      std::map<std::string, int> seen;
      std::uint64_t points = 0;
      for (std::uint64_t k = 1; k <= baseline.upCalls; ++k) {
        const Attempt attempt = sweeper.Make(sc::FaultOfKind(kind, k));
        const std::string function = attempt.faulted.empty() ? "" : attempt.faulted.front();
        const std::string where = std::string(kind.name) + ": fault at up-call " +
                                  std::to_string(k) + " (" + function + ")";
        if (!run.out.Check(known.count(function) == 1,
                           where + ": the fault hits a known up-call")) {
          break;
        }
        ++points;
        CheckAttempt(run.out, where, kind, attempt.faulted, seen[function]++ == 0, baseline.call,
                     attempt.call);
        CheckFlags(run.out, where, attempt);
      }
      const Attempt beyond = sweeper.Make(sc::FaultOfKind(kind, baseline.upCalls + 1));
      run.out.Check(beyond.faultsHit == 0,
                    std::string(kind.name) + ": more up-calls than the fault-free run made");
      run.out.CheckEqual(std::string(kind.name) + ": failure points",
                         static_cast<long long>(points), static_cast<long long>(baseline.upCalls));
      run.out.Line(std::string(sweep.name) + ": " + kind.name + ": " + std::to_string(points) +
                   " failure points");
    }
    run.out.CheckEqual("violations", JoinItems(run.om.Violations()), "");
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
  std::cout << "[ sweep    ] " << result.report;
}

INSTANTIATE_TEST_SUITE_P(Traversal, FaultSweep, testing::ValuesIn(Sweeps()),
                         [](const testing::TestParamInfo<Sweep>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace traversal_test
