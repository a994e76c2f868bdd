// The sweep machinery shared by the fault suites' operations.
#include "sweep.h"

#include "allocation_faults.h"
#include "scenario/fault_points.h"

namespace faults_test {

// Runs an operation once without a fault to learn how many up-calls and allocations it makes, then
// repeats it with the fault moved one call further on. The options builders put Arm and Disarm
// around the provider call, and Record copies the call's result into the same Observation. The
// sweeps compare that Observation with the baseline, first by the common rules and then through
// the operation's judge, and tally the outcomes for the printed report. Arm clears old faults
// before it injects, since an Injection may carry no broker fault; allocation 0 arms nothing but
// still lets the calls be counted for the baseline.
void Arm(testcimom::ObjectManager& om, const Injection& injection) {
  om.ClearFaults();
  om.ResetCounters();
  if (injection.broker) om.InjectFault(*injection.broker);
  ArmAllocationFault(injection.allocation);
}

// The counters are read before anything is cleared, because Arm resets the allocation counters
// through ArmAllocationFault, the same call that ends this function.
void Disarm(testcimom::ObjectManager& om, Observation& observation) {
  observation.upCalls = om.UpCalls();
  observation.faultsHit = om.FaultsHit();
  observation.faultedCalls = om.FaultedCalls();
  observation.callCounts = om.CallCounts();
  observation.allocations = AllocationCalls();
  observation.allocationHit = AllocationFaultHit();
  om.ClearFaults();
  ArmAllocationFault(0);
}

namespace {

using sc::FlagsAre;
using sc::FlagsText;

// The rules every run keeps, whatever failed.
void CheckCommon(sc::Output& out, const std::string& where, const Observation& baseline,
                 const Observation& faulted) {
  out.Check(faulted.called, where + ": call made (" + faulted.setupError + ")");
  out.CheckEqual(where + ": result rules", sc::JoinItems(faulted.resultViolations), "");
  // Zero closes are accepted, as a failed run may leave the result open.
  out.Check(faulted.doneCount <= 1, where + ": result closed more than once");
  // Items may be missing, but none may be added or reordered: with a baseline of A, B, C a run may
  // deliver A, C but not C, A.
  out.Check(sc::IsSubsequence(faulted.items, baseline.items),
            where + ": delivered " + sc::JoinItems(faulted.items) + " beyond " +
                sc::JoinItems(baseline.items));
  // This matters for engine entries; the MI form of Record leaves farEndEmpty at its default of
  // true.
  out.Check(faulted.farEndEmpty, where + ": far-end class list left allocated");
  // The flags are put back with the same broker call that widened them; only
  // a failure of that call itself can leave the widened flags in place.
  const bool restored = faulted.faultKind
                            ? sc::FlagsAsAllowed(faulted.flagsAfter, kCallFlags,
                                                 faulted.faultKind->rc, faulted.faultedCalls)
                            : FlagsAre(faulted.flagsAfter, kCallFlags);
  // SweepBroker sets faultKind after the run. In an allocation sweep it stays unset, so there the
  // flags must equal kCallFlags without exception.
  out.Check(restored, where + ": CMPIInvocationFlags now " + FlagsText(faulted.flagsAfter) +
                          ", brought " + std::to_string(kCallFlags));
}

void CheckBaseline(sc::Output& out, const std::string& name, const Observation& baseline,
                   bool requireItems) {
  out.Check(baseline.called, name + ": fault-free run made (" + baseline.setupError + ")");
  // Without this demand an empty baseline would pass, and the subsequence rule would then have
  // nothing but empty deliveries to compare.
  out.Check(!requireItems || !baseline.items.empty(),
            name + ": fault-free run delivers: " + baseline.Describe());
  out.Check(FlagsAre(baseline.flagsAfter, kCallFlags),
            name + ": fault-free run leaves CMPIInvocationFlags " + FlagsText(baseline.flagsAfter));
  out.CheckEqual(name + ": fault-free result rules", sc::JoinItems(baseline.resultViolations), "");
}

// Counts runs by failure point and then by outcome, so three failures of one up-call that end
// alike become one line marked x3.
void Tally(std::map<std::string, std::map<std::string, int>>& seen, const std::string& failing,
           const Observation& baseline, const Observation& faulted) {
  // SameAsBaseline leaves the note out, so it is compared here; otherwise a run differing in its
  // note alone would be reported as unchanged.
  const bool same = SameAsBaseline(baseline, faulted) && faulted.note == baseline.note;
  const std::string what = same ? "as without fault" : faulted.Describe();
  ++seen[failing][what];
}

void Print(sc::Output& out, const std::string& title,
           const std::map<std::string, std::map<std::string, int>>& seen) {
  out.Line(title);
  for (const auto& [name, outcomes] : seen) {
    for (const auto& [what, count] : outcomes) {
      out.Line("  " + name + ": [" + what + "] x" + std::to_string(count));
    }
  }
}

}  // namespace

std::string Observation::Describe() const {
  std::string text = "rc " + std::to_string(rc) + " " + message;
  // MI calls keep the defaults of the error pair, so their text has no error part, for example "rc
  // 0 (none), 2 items, closed".
  if (errorCode != 0 || errorMessage != "(none)") {
    text += ", error " + std::to_string(errorCode) + " " + errorMessage;
  }
  text += ", " + std::to_string(items.size()) + " items, " + (closed ? "closed" : "open");
  if (!note.empty()) text += ", " + note;
  return text;
}

// The injection is copied into the hook, but the observation is held by reference and must outlive
// the call made with these options.
sc::CallOptions ArmedOptions(const Injection& injection, Observation& observation) {
  sc::CallOptions options;
  options.invocationFlags = kCallFlags;
  options.prepare = [injection](testcimom::Request& request) { Arm(request.Manager(), injection); };
  options.inspect = [&observation](testcimom::Request& request, const CMPIStatus&) {
    // Disarming comes first so that the flags are read with no fault armed.
    Disarm(request.Manager(), observation);
    observation.flagsAfter = request.ContextEntry("CMPIInvocationFlags");
  };
  return options;
}

// Fills in what the call returned and leaves alone the counters and flagsAfter, which the inspect
// hook has already written to the same observation.
void Record(const sc::CallResult& call, Observation& observation) {
  observation.called = call.called;
  observation.setupError = call.setupError;
  observation.rc = call.rc;
  observation.message = call.message.value_or("(none)");
  observation.items = sc::ShortItems(call.result);
  observation.closed = call.result.done;
  observation.doneCount = call.result.doneCount;
  observation.resultViolations = call.result.violations;
}

host::EngineCallOptions ArmedEngineOptions(const Injection& injection, Observation& observation) {
  host::EngineCallOptions options;
  options.invocationFlags = kCallFlags;
  options.beforeRun = [injection](testcimom::Request& call, host::EngineRequest&) {
    Arm(call.Manager(), injection);
  };
  options.afterRun = [&observation](testcimom::Request& call, host::EngineRequest&) {
    // The flags are not read here as they are for MI calls; Record takes them from the engine
    // outcome.
    Disarm(call.Manager(), observation);
  };
  return options;
}

void Record(const host::EngineOutcome& outcome, Observation& observation) {
  observation.called = outcome.called;
  observation.setupError = outcome.setupError;
  observation.rc = outcome.rc;
  // Engine entries report through the error pair, so the message gets the same placeholder an MI
  // call without a message has.
  observation.message = "(none)";
  observation.errorCode = outcome.errorCode;
  observation.errorMessage = outcome.errorMessage.value_or("(none)");
  observation.farEndEmpty = outcome.farEndEmpty;
  observation.items = sc::ShortItems(outcome.result);
  observation.closed = outcome.result.done;
  observation.doneCount = outcome.result.doneCount;
  observation.resultViolations = outcome.result.violations;
  observation.flagsAfter = outcome.invocationFlags;
}

// Compares what a caller of the operation sees. The counters are left out because a faulted run
// may make fewer calls, and the flags and result rules because CheckCommon judges them.
bool SameAsBaseline(const Observation& baseline, const Observation& faulted) {
  return faulted.rc == baseline.rc && faulted.message == baseline.message &&
         faulted.errorCode == baseline.errorCode && faulted.errorMessage == baseline.errorMessage &&
         faulted.items == baseline.items && faulted.closed == baseline.closed;
}

// Returns the failure points summed over the fault kinds, or 0 when the sweep stops after the
// baseline.
std::uint64_t SweepBroker(Scene& scene, const std::string& name, const Operation& operation,
                          const Judge& judge, bool requireItems) {
  sc::Output& out = scene.out;
  const Observation baseline = operation(scene, {});
  CheckBaseline(out, name, baseline, requireItems);
  // The baseline supplies the loop bound and the permitted items, so later runs could not be
  // judged without a good one.
  if (out.Failed()) return 0;

  std::uint64_t points = 0;
  for (const sc::FaultKind& kind : sc::FaultKinds()) {
    std::map<std::string, std::map<std::string, int>> seen;
    std::uint64_t kindPoints = 0;
    for (std::uint64_t n = 1; n <= baseline.upCalls; ++n) {
      Injection injection{sc::FaultOfKind(kind, n), 0};
      Observation faulted = operation(scene, injection);
      // Has to be set before CheckCommon, which picks its flags rule by it.
      faulted.faultKind = kind;
      // The call that failed first is the failure point; under a lasting
      // fault every later call failed after it.
      const std::string failing = faulted.faultedCalls.empty() ? "" : faulted.faultedCalls.front();
      const std::string where =
          name + ": " + kind.name + ": up-call " + std::to_string(n) + " (" + failing + ")";
      const bool known = !failing.empty() && baseline.callCounts.count(failing) == 1;
      // A miss ends the sweep for this kind alone. If it happens at n = 5 of 12 up-calls,
      // kindPoints stays at 4 and the count check after the loop fails as well.
      if (!out.Check(known, where + ": the fault hits a call the fault-free run made")) break;
      ++kindPoints;
      CheckCommon(out, where, baseline, faulted);
      const std::string verdict = judge(baseline, faulted, failing);
      out.Check(verdict.empty(), where + ": " + verdict + " (" + faulted.Describe() + ")");
      Tally(seen, failing, baseline, faulted);
    }
    out.CheckEqual(name + ": " + kind.name + ": broker failure points",
                   static_cast<long long>(kindPoints), static_cast<long long>(baseline.upCalls));
    Print(out,
          name + ": " + kind.name + ": " + std::to_string(kindPoints) + " broker failure points",
          seen);
    points += kindPoints;
  }
  // Past the last call nothing more fails.
  for (const sc::FaultKind& kind : sc::FaultKinds()) {
    // With 12 up-calls in the baseline this arms the 13th, which a repeatable operation does not
    // reach.
    const Observation after = operation(scene, {sc::FaultOfKind(kind, baseline.upCalls + 1), 0});
    out.Check(after.faultsHit == 0,
              name + ": " + kind.name + ": more up-calls than the fault-free run made");
  }
  return points;
}

std::uint64_t SweepAllocations(Scene& scene, const std::string& name, const Operation& operation,
                               const Judge& judge, bool requireItems) {
  sc::Output& out = scene.out;
  const Observation baseline = operation(scene, {});
  CheckBaseline(out, name, baseline, requireItems);
  if (out.Failed()) return 0;

  std::map<std::string, std::map<std::string, int>> seen;
  std::uint64_t points = 0;
  for (std::uint64_t n = 1; n <= baseline.allocations; ++n) {
    const Observation faulted = operation(scene, {std::nullopt, n});
    const std::string where = name + ": allocation " + std::to_string(n);
    // An allocation that is not reached means this run made fewer than the baseline, so higher
    // numbers are not tried.
    if (!out.Check(faulted.allocationHit, where + ": the failure hits")) break;
    ++points;
    CheckCommon(out, where, baseline, faulted);
    const std::string verdict = judge(baseline, faulted, "allocation");
    out.Check(verdict.empty(), where + ": " + verdict + " (" + faulted.Describe() + ")");
    // The judge gets the plain word "allocation", while the tally key carries the number, so the
    // report shows an outcome for each allocation separately.
    Tally(seen, "allocation " + std::to_string(n), baseline, faulted);
  }
  const Observation after = operation(scene, {std::nullopt, baseline.allocations + 1});
  out.Check(!after.allocationHit, name + ": more allocations than the fault-free run made");
  Print(out, name + ": " + std::to_string(points) + " allocation failure points", seen);
  return points;
}

}  // namespace faults_test
