// Every broker up-call that an enumeration and a get instance make is made to
// fail in turn, one run per call and kind of fault (once with each of several
// rcs, or from that call on); each run must end without crash or leak, with
// one of the outcomes the algorithms give for a failure of that call, and
// with the context's invocation flags as the call brought them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scenario/fault_points.h"
#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using sc::FlagsAre;
using sc::FlagsText;
using sc::IsSubsequence;
using sc::TestPlugin;

// The invocation flags every swept call brings.
constexpr CMPIUint32 kCallFlags = CMPI_FLAG_IncludeQualifiers;

// What a faulted run can end with.
enum class Outcome {
  kAsWithoutFault,        // rc 0, everything delivered, result closed
  kFewerClosed,           // rc 0, some of the deliveries missing, result closed (a
                          // run that loses nothing, e.g. a failure met on a
                          // candidate that is passed over anyway, also fits here)
  kBrokerRcClosed,        // the broker's rc and message, nothing delivered, result closed
  kBrokerRcOpen,          // the broker's rc and message, nothing delivered, result open
  kCreateInstancesError,  // rc 1 "Error in CreateInstances", fewer deliveries, closed
  kNotFoundOpen,          // rc 1 "Instance does not exist", nothing delivered, result open
  kBuildFailedOpen,       // rc 1 "Unable to build the association instance", nothing
                          // delivered, result open
  kDeliveredOpen,         // rc 0, everything delivered, result not closed
  kFewerOpen,             // rc 0, some of the deliveries missing, result not closed
  kTextlessOpen,          // rc 1 without a message, some of the deliveries missing,
                          // result not closed
  kOther,
};

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::kAsWithoutFault:
      return "as without fault";
    case Outcome::kFewerClosed:
      return "fewer, closed";
    case Outcome::kBrokerRcClosed:
      return "broker rc, closed";
    case Outcome::kBrokerRcOpen:
      return "broker rc, open";
    case Outcome::kCreateInstancesError:
      return "Error in CreateInstances";
    case Outcome::kNotFoundOpen:
      return "Instance does not exist";
    case Outcome::kBuildFailedOpen:
      return "Unable to build the association instance";
    case Outcome::kDeliveredOpen:
      return "delivered, open";
    case Outcome::kFewerOpen:
      return "fewer, open";
    case Outcome::kTextlessOpen:
      return "rc 1 without text, open";
    case Outcome::kOther:
      return "other";
  }
  return "?";
}

Outcome Classify(const sc::CallResult& r, const std::vector<std::string>& baseline,
                 CMPIrc injectedRc) {
  const std::vector<std::string> lines = r.result.Lines();
  const bool closedOnce = r.result.done && r.result.doneCount == 1;
  const bool open = !r.result.done;
  const bool all = lines == baseline;
  const bool some = IsSubsequence(lines, baseline);
  const std::string message = r.message.value_or("");
  if (!r.result.violations.empty()) return Outcome::kOther;
  if (r.rc == CMPI_RC_OK) {
    if (all && closedOnce) return Outcome::kAsWithoutFault;
    if (some && closedOnce) return Outcome::kFewerClosed;
    if (all && open) return Outcome::kDeliveredOpen;
    if (some && open) return Outcome::kFewerOpen;
    return Outcome::kOther;
  }
  if (r.rc == injectedRc && message == sc::kSweptFaultMessage && lines.empty()) {
    if (closedOnce) return Outcome::kBrokerRcClosed;
    if (open) return Outcome::kBrokerRcOpen;
  }
  if (r.rc == CMPI_RC_ERR_FAILED && !r.message && some && open) return Outcome::kTextlessOpen;
  if (r.rc == CMPI_RC_ERR_FAILED && message == "Error in CreateInstances" && some && closedOnce) {
    return Outcome::kCreateInstancesError;
  }
  if (r.rc == CMPI_RC_ERR_FAILED && message == "Instance does not exist" && lines.empty() && open) {
    return Outcome::kNotFoundOpen;
  }
  if (r.rc == CMPI_RC_ERR_FAILED && message == "Unable to build the association instance" &&
      lines.empty() && open) {
    return Outcome::kBuildFailedOpen;
  }
  return Outcome::kOther;
}

using Allowed = std::map<std::string, std::set<Outcome>>;

// The outcomes each failing up-call can give; a call not listed must leave
// the outcome as without fault or with fewer deliveries (a candidate passed
// over).
//
// Enumerations: the class name of the request path and its namespace are
// read with the request's status (broker rc returned, result still closed)
// and elsewhere without (a candidate skipped); a left array element that
// cannot be read fails the enumeration with "Error in CreateInstances"; a
// failed close leaves the result open.
const Allowed kEnumerationAllowed = {
    {"ObjectPath.getClassName", {Outcome::kBrokerRcClosed, Outcome::kFewerClosed}},
    {"ObjectPath.getNameSpace", {Outcome::kBrokerRcClosed, Outcome::kFewerClosed}},
    {"Array.getElementAt", {Outcome::kCreateInstancesError, Outcome::kFewerClosed}},
    {"Result.returnDone", {Outcome::kDeliveredOpen, Outcome::kAsWithoutFault}},
};
const std::set<Outcome> kEnumerationDefault = {Outcome::kAsWithoutFault, Outcome::kFewerClosed};

// Get instance: calls made with the request's status (key reads, clones,
// fetches, building and delivering the instance) return the broker's rc with
// the result open; an accepted pair whose instance cannot be built without a
// broker rc (class names of the ends read without status, a refused property)
// ends with rc 1 and the result open; the path comparison and the key class
// names read without status end in an empty, closed result.
const Allowed kGetInstanceAllowed = {
    {"ObjectPath.getClassName",
     {Outcome::kBrokerRcOpen, Outcome::kFewerClosed, Outcome::kBuildFailedOpen}},
    {"ObjectPath.getKey", {Outcome::kBrokerRcOpen}},
    {"ObjectPath.clone", {Outcome::kBrokerRcOpen}},
    {"Broker.getInstance", {Outcome::kBrokerRcOpen}},
    {"Enc.newObjectPath", {Outcome::kBrokerRcOpen}},
    {"Enc.newInstance", {Outcome::kBrokerRcOpen}},
    {"Instance.getObjectPath", {Outcome::kBrokerRcOpen}},
    {"ObjectPath.getNameSpace", {Outcome::kFewerClosed}},
    {"String.getCharPtr", {Outcome::kFewerClosed}},
    {"objectpathCompare", {Outcome::kFewerClosed}},
    {"Instance.setProperty", {Outcome::kBuildFailedOpen}},
    {"Result.returnInstance", {Outcome::kFewerClosed}},
    {"Result.returnDone", {Outcome::kDeliveredOpen, Outcome::kAsWithoutFault}},
};
const std::set<Outcome> kGetInstanceDefault = {Outcome::kAsWithoutFault};

// What an outcome of a single failure becomes when the broker stays down
// from that call on: the close fails as well (every operation closes last),
// and a provider's own error text cannot be made, so its rc 1 comes alone.
Outcome Lasting(Outcome once) {
  switch (once) {
    case Outcome::kAsWithoutFault:
      return Outcome::kDeliveredOpen;
    case Outcome::kFewerClosed:
      return Outcome::kFewerOpen;
    case Outcome::kBrokerRcClosed:
      return Outcome::kBrokerRcOpen;
    case Outcome::kCreateInstancesError:
    case Outcome::kNotFoundOpen:
    case Outcome::kBuildFailedOpen:
      return Outcome::kTextlessOpen;
    default:
      return once;
  }
}

// The outcomes a run may give whose calls `failed` failed by a fault of
// `kind`: for a single failure those `allowed` lists for the call (else
// `otherwise`); under a lasting fault the first of the failed calls that
// matters decides, so any of theirs, each as it turns out when the broker
// stays down.
std::set<Outcome> Accepted(const std::vector<std::string>& failed, const sc::FaultKind& kind,
                           const Allowed& allowed, const std::set<Outcome>& otherwise) {
  std::set<Outcome> accepted;
  for (const std::string& name : failed) {
    auto rule = allowed.find(name);
    for (Outcome o : rule != allowed.end() ? rule->second : otherwise) {
      accepted.insert(kind.span == sc::FaultSpan::kOnce ? o : Lasting(o));
    }
    if (kind.span == sc::FaultSpan::kOnce) break;
  }
  return accepted;
}

// True when `outcome` is one of `accepted`; a run that loses nothing also
// fits where fewer deliveries do.
bool Fits(Outcome outcome, const std::set<Outcome>& accepted) {
  if (accepted.count(outcome) == 1) return true;
  if (outcome == Outcome::kAsWithoutFault) return accepted.count(Outcome::kFewerClosed) == 1;
  if (outcome == Outcome::kDeliveredOpen) return accepted.count(Outcome::kFewerOpen) == 1;
  return false;
}

using Call = std::function<sc::CallResult(sc::ProviderSession&, const sc::CallOptions&)>;

// Runs `call` with kCallFlags, the counters reset and `fault` (when given)
// injected; *flags receives "CMPIInvocationFlags" as the call left it.
sc::CallResult RunOnce(Scene& run, const Call& call, const testcimom::Fault* fault,
                       std::optional<testcimom::Value>* flags = nullptr) {
  sc::CallOptions options;
  options.invocationFlags = kCallFlags;
  options.prepare = [fault](testcimom::Request& request) {
    request.Manager().ClearFaults();
    request.Manager().ResetCounters();
    if (fault != nullptr) request.Manager().InjectFault(*fault);
  };
  options.inspect = [flags](testcimom::Request& request, const CMPIStatus&) {
    if (flags != nullptr) *flags = request.ContextEntry("CMPIInvocationFlags");
  };
  sc::CallResult r = call(run.session, options);
  run.om.ClearFaults();
  return r;
}

// Sweeps N = 1, 2, ... with a fault of `kind` at call N until a run meets no
// fault; records the outcomes by failing call in `seen`.
void SweepKind(Scene& run, const char* operation, const Call& call, const Allowed& allowed,
               const std::set<Outcome>& otherwise, const sc::FaultKind& kind,
               const std::map<std::string, std::uint64_t>& known, std::uint64_t upCalls,
               const std::vector<std::string>& expected,
               std::map<std::string, std::map<std::string, int>>& seen) {
  std::optional<testcimom::Value> flags;
  std::uint64_t points = 0;
  for (std::uint64_t n = 1;; ++n) {
    const testcimom::Fault fault = sc::FaultOfKind(kind, n);
    const sc::CallResult faulted = RunOnce(run, call, &fault, &flags);
    if (run.om.FaultsHit() == 0) break;
    // The first call that failed is the failure point; under a lasting fault
    // every later call failed after it.
    const std::vector<std::string> failed = run.om.FaultedCalls();
    const std::string& failing = failed.front();
    const std::string where = std::string(operation) + ": " + kind.name + ": failing call " +
                              std::to_string(n) + " (" + failing + ")";
    if (!run.out.Check(known.count(failing) == 1, where + ": a call the baseline did not make")) {
      break;
    }
    ++points;
    run.out.Check(sc::FlagsAsAllowed(flags, kCallFlags, kind.rc, failed),
                  where + ": left CMPIInvocationFlags " + FlagsText(flags));
    const Outcome outcome = Classify(faulted, expected, kind.rc);
    ++seen[std::string(kind.name) + ": " + failing][OutcomeName(outcome)];
    run.out.Check(Fits(outcome, Accepted(failed, kind, allowed, otherwise)),
                  where + " gave \"" + OutcomeName(outcome) + "\": " + faulted.Describe() +
                      " items " + std::to_string(faulted.result.items.size()) +
                      (faulted.result.done ? " closed" : " open"));
  }
  run.out.CheckEqual(std::string(operation) + ": " + kind.name + ": failure points",
                     static_cast<long long>(points), static_cast<long long>(upCalls));
}

// Sweeps every kind of fault over `call`. Prints the number of failure points
// and the outcomes by kind and failing call into the report.
int Sweep(Scene& run, const char* operation, const Call& call, const Allowed& allowed,
          const std::set<Outcome>& otherwise) {
  std::optional<testcimom::Value> flags;
  const sc::CallResult baseline = RunOnce(run, call, nullptr, &flags);
  if (!run.out.Check(baseline.ok() && !baseline.result.items.empty() && baseline.result.done,
                     std::string(operation) + ": baseline " + baseline.Describe())) {
    return 1;
  }
  run.out.Check(FlagsAre(flags, kCallFlags),
                std::string(operation) + ": baseline leaves the flags " + FlagsText(flags));
  const std::uint64_t upCalls = run.om.UpCalls();
  const std::map<std::string, std::uint64_t> known = run.om.CallCounts();
  const std::vector<std::string> expected = baseline.result.Lines();

  std::map<std::string, std::map<std::string, int>> seen;
  for (const sc::FaultKind& kind : sc::FaultKinds()) {
    SweepKind(run, operation, call, allowed, otherwise, kind, known, upCalls, expected, seen);
  }
  run.out.Line(std::string(operation) + ": " + std::to_string(upCalls) +
               " failure points per kind");
  for (const auto& [name, outcomes] : seen) {
    std::string line = "  " + name + ":";
    for (const auto& [what, count] : outcomes) line += " " + what + " x" + std::to_string(count);
    run.out.Line(line);
  }
  return 0;
}

Definition SweepDefinition() {
  Definition d;
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Count", "Since"])";
  d.propertyTypes = R"(["REF", "REF", "string", "uint32", "dateTime"])";
  d.dynamicLeft = R"(["CIM_Fan;CIM_PowerSupply"])";
  d.dynamicRight = R"(["CIM_Sensor"])";
  return d;
}

const std::string kSweepSql =
    DefinitionSql(SweepDefinition()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);

void Report(const sc::IsolatedResult& result) { std::printf("%s\n", result.report.c_str()); }

TEST(FaultSweep, EnumerateInstanceNames) {
  auto result = kWorld.Run(kSweepSql, [](Scene& run) {
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    return Sweep(
        run, "EnumerateInstanceNames",
        [](sc::ProviderSession& s, const sc::CallOptions& o) {
          return s.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor", o);
        },
        kEnumerationAllowed, kEnumerationDefault);
  });
  Report(result);
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

TEST(FaultSweep, EnumerateInstancesWithPropertyList) {
  auto result = kWorld.Run(kSweepSql, [](Scene& run) {
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    return Sweep(
        run, "EnumerateInstances",
        [](sc::ProviderSession& s, const sc::CallOptions& o) {
          return s.EnumerateInstances("root/cimv2:Halvet_FanSensor",
                                      std::vector<std::string>{"Label", "Since"}, o);
        },
        kEnumerationAllowed, kEnumerationDefault);
  });
  Report(result);
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

TEST(FaultSweep, GetInstance) {
  auto result = kWorld.Run(kSweepSql, [](Scene& run) {
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    return Sweep(
        run, "GetInstance",
        [](sc::ProviderSession& s, const sc::CallOptions& o) {
          return s.GetInstance(
              R"(root/cimv2:Halvet_FanSensor.Antecedent="root/cimv2:CIM_Fan.DeviceID=\"fan1\"",Dependent="root/cimv2:CIM_Sensor.DeviceID=\"sensor1\"")",
              {}, o);
        },
        kGetInstanceAllowed, kGetInstanceDefault);
  });
  Report(result);
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace instances_test
