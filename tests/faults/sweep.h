// Fault sweeps over one provider operation: the fault-free run, then one run
// per failure point (every broker up-call, or every C allocation of the
// provider, failed once in turn), each checked against the rules every
// operation must keep and against the outcomes its algorithm allows.
#ifndef HALVET_TESTS_FAULTS_SWEEP_H
#define HALVET_TESTS_FAULTS_SWEEP_H

#include <cmpidt.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine_request.h"
#include "scenario/fault_points.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"
#include "testcimom/testcimom.h"

namespace faults_test {

namespace sc = halvet::scenario;
using Scene = sc::ProviderScene;

// The invocation flags every swept call brings; the provider must leave them
// so, whatever failed.
inline constexpr CMPIUint32 kCallFlags = CMPI_FLAG_IncludeQualifiers;

// What to make fail in one run.
struct Injection {
  std::optional<testcimom::Fault> broker;
  std::uint64_t allocation = 0;  // running number of the allocation to fail; 0 none
};

// What one run did.
struct Observation {
  bool called = false;
  std::string setupError;
  // The CMPI rc of an MI function, or the int answer of an engine entry.
  int rc = 0;
  std::string message = "(none)";  // the status message of an MI function
  // Engine entries: the request's error pair.
  int errorCode = 0;
  std::string errorMessage = "(none)";
  bool farEndEmpty = true;
  std::vector<std::string> items;  // short forms of what was delivered
  bool closed = false;
  int doneCount = 0;
  std::vector<std::string> resultViolations;
  // "CMPIInvocationFlags" after the call; nullopt when absent.
  std::optional<testcimom::Value> flagsAfter;
  // What the fault machinery saw during the call.
  std::uint64_t upCalls = 0;
  std::uint64_t faultsHit = 0;
  // The names of the up-calls that failed by injection, in order.
  std::vector<std::string> faultedCalls;
  // The kind of broker fault the run was made with (unset: none).
  std::optional<sc::FaultKind> faultKind;
  std::map<std::string, std::uint64_t> callCounts;
  std::uint64_t allocations = 0;
  bool allocationHit = false;
  // Anything the operation wants to add to the report of a run.
  std::string note;

  // "rc <rc> <message>[, error <code> <text>], <n> items, closed|open".
  std::string Describe() const;
};

// One operation, run once with the injection armed around the provider call.
using Operation = std::function<Observation(Scene&, const Injection&)>;

// Arms `injection` on `om` and the allocation hook, with the counters of both
// reset, for a provider call about to be made.
void Arm(testcimom::ObjectManager& om, const Injection& injection);
// Records into `observation` what the counters of `om` and the allocation
// hook saw since Arm, then clears the faults of both.
void Disarm(testcimom::ObjectManager& om, Observation& observation);

// Arming and reading around an MI call: options that inject before the MI
// function and record into `observation` right after it.
sc::CallOptions ArmedOptions(const Injection& injection, Observation& observation);
// The observation of an MI call made with ArmedOptions.
void Record(const sc::CallResult& call, Observation& observation);

// The same around an engine call.
host::EngineCallOptions ArmedEngineOptions(const Injection& injection, Observation& observation);
void Record(const host::EngineOutcome& outcome, Observation& observation);

// Checks one faulty run; returns "" when it is as the operation's algorithm
// allows, else the reason. `failing` is the name of the failed up-call, or
// "allocation". Common rules (call made, no result rule broken, only what the
// fault-free run delivered, flags restored) are checked by the sweep itself.
using Judge = std::function<std::string(const Observation& baseline, const Observation& faulted,
                                        const std::string& failing)>;

// Runs the fault-free run and then, for each kind of sc::FaultKinds(), every
// broker up-call failed in turn as that kind says (once, or from that call
// on); reports the failure points and the outcomes by kind and failing call.
// `requireItems`: the fault-free run must deliver something.
std::uint64_t SweepBroker(Scene& scene, const std::string& name, const Operation& operation,
                          const Judge& judge, bool requireItems);
// The same for every allocation of the provider.
std::uint64_t SweepAllocations(Scene& scene, const std::string& name, const Operation& operation,
                               const Judge& judge, bool requireItems);

// True when the run ended exactly as the fault-free one.
bool SameAsBaseline(const Observation& baseline, const Observation& faulted);

}  // namespace faults_test

#endif
