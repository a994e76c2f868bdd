// Benchmarks of the provider's read paths over the in-memory object manager:
// EnumInstanceNames of an association over L x R end instances;
// AssociatorNames, ReferenceNames and References from one source over N far
// ends; GetInstance of one association instance; each with a plugin that
// accepts and one that refuses every pair. Every iteration runs, in requests
// of their own, the provider, the hand-written baseline (the algorithm as one
// loop, baseline.h) and the floor loop (only what the answer needs, floor.h).
// The counters set the provider's time per offered pair beside both, its
// up-calls beside the number the algorithm requires (required_calls.h), the
// objects it leaves alive in the request and its peak heap growth.
//
// Usage: halvet_operations_bench [--smoke] [--calls] [benchmark flags]
//   --smoke  tiny sizes only, for a quick check that the program works.
//   --calls  print, per case, the up-calls by name in which the provider and
//            the baseline differ (on stderr).
// The exit status is 1 when a case delivered other than expected, when the
// baseline or the floor answered other than the provider, or when their
// up-calls differ from the formulas; 2 when the world cannot be set up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <cmpimacs.h>

#include "command_line.h"
#include "ProviderHelper.h"
#include "baseline.h"
#include "bench_world.h"
#include "floor.h"
#include "heap_counter.h"
#include "required_calls.h"

namespace halvet::bench {
namespace {

bool g_checksFailed = false;
// --calls: print, per case, the up-calls by name where provider and baseline differ.
bool g_showCalls = false;

// What a side answered: the status and everything its result received, as
// text. Two sides give the same answer when all of it is equal.
struct Answer {
  CMPIrc rc = CMPI_RC_OK;
  std::string message;
  int doneCount = 0;
  std::vector<std::string> lines;
};

// What one run of an operation showed.
struct Run {
  CMPIrc rc = CMPI_RC_OK;
  double seconds = 0;
  std::int64_t upCalls = 0;
  std::int64_t peakArrays = 0;
  std::int64_t peakEnumerations = 0;
  std::int64_t peakInstances = 0;
  std::int64_t liveObjectsAfter = 0;  // request objects made by the call and alive after it
  std::int64_t peakHeapBytes = 0;     // peak heap growth during the call
  bool recorded = false;              // answer and callsByName filled
  Answer answer;
  std::map<std::string, std::uint64_t> callsByName;
};

using Operation = std::function<CMPIStatus(testcimom::Request&, const CMPIObjectPath*)>;

// Runs `operation` once in a request of its own on the path `pathText`; only
// the operation itself is timed. Taking the answer copies what the result
// received, so it is done only when asked, after the counts were read.
Run Measure(World& world, const std::string& pathText, bool record, const Operation& operation) {
  testcimom::ObjectManager& om = world.Manager();
  Run run;
  testcimom::Request request(om);
  CMPIObjectPath* path = om.ParsePath(pathText);
  om.ResetCounters();
  const auto arraysBefore = static_cast<std::int64_t>(om.ObjectsAlive("CMPIArray"));
  const auto enumerationsBefore = static_cast<std::int64_t>(om.ObjectsAlive("CMPIEnumeration"));
  const auto instancesBefore = static_cast<std::int64_t>(om.ObjectsAlive("CMPIInstance"));
  const auto objectsBefore = static_cast<std::int64_t>(request.ObjectsAlive());
  ResetHeapPeak();
  const std::int64_t heapBefore = HeapBytes();
  const auto start = std::chrono::steady_clock::now();
  CMPIStatus status = operation(request, path);
  const auto stop = std::chrono::steady_clock::now();
  run.peakHeapBytes = HeapPeakBytes() - heapBefore;
  run.seconds = std::chrono::duration<double>(stop - start).count();
  run.rc = status.rc;
  run.upCalls = static_cast<std::int64_t>(om.UpCalls());
  run.peakArrays = static_cast<std::int64_t>(om.PeakObjectsAlive("CMPIArray")) - arraysBefore;
  run.peakEnumerations =
      static_cast<std::int64_t>(om.PeakObjectsAlive("CMPIEnumeration")) - enumerationsBefore;
  run.peakInstances =
      static_cast<std::int64_t>(om.PeakObjectsAlive("CMPIInstance")) - instancesBefore;
  run.liveObjectsAfter = static_cast<std::int64_t>(request.ObjectsAlive()) - objectsBefore;
  if (record) {
    run.recorded = true;
    run.callsByName = om.CallCounts();
    run.answer.rc = status.rc;
    if (status.msg != nullptr && CMGetCharPtr(status.msg) != nullptr) {
      run.answer.message = CMGetCharPtr(status.msg);
    }
    const testcimom::RecordedResult recorded = request.Recorded();
    run.answer.doneCount = recorded.doneCount;
    run.answer.lines = recorded.Lines();
  }
  return run;
}

// "" when `got` is the same answer as `want`, else what differs first.
std::string AnswerDifference(const Answer& want, const Answer& got) {
  if (want.rc != got.rc) {
    return "rc " + std::to_string(got.rc) + ", provider rc " + std::to_string(want.rc);
  }
  if (want.message != got.message) {
    return "message \"" + got.message + "\", provider \"" + want.message + "\"";
  }
  if (want.doneCount != got.doneCount) {
    return "result closed " + std::to_string(got.doneCount) + " times, provider " +
           std::to_string(want.doneCount);
  }
  const std::size_t common = std::min(want.lines.size(), got.lines.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (want.lines[i] != got.lines[i]) {
      return "item " + std::to_string(i) + " " + got.lines[i] + ", provider " + want.lines[i];
    }
  }
  if (want.lines.size() != got.lines.size()) {
    return std::to_string(got.lines.size()) + " items, provider " +
           std::to_string(want.lines.size());
  }
  return "";
}

// What a case must show, and what its counters are measured against.
struct Expected {
  CMPIrc rc = CMPI_RC_OK;
  std::int64_t delivered = 0;
  std::int64_t offered = 1;  // the pairs the times are divided by
  std::int64_t requiredCalls = 0;
  std::int64_t requiredArrays = 0;
  std::int64_t floorCalls = 0;
};

// The three sides of a case.
struct Sides {
  Operation provider;
  Operation baseline;
  Operation floor;
};

bool Check(benchmark::State& state, bool ok, const std::string& what) {
  if (ok) return true;
  g_checksFailed = true;
  state.SkipWithError(what.c_str());
  return false;
}

// Prints the up-calls by name in which the two runs differ.
void PrintCallDifferences(const std::string& name, const Run& provider, const Run& baseline) {
  // The library runs a case's function several times; one report is enough.
  static std::set<std::string> printed;
  if (!printed.insert(name).second) return;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> both;
  for (const auto& [call, count] : provider.callsByName) both[call].first = count;
  for (const auto& [call, count] : baseline.callsByName) both[call].second = count;
  std::fprintf(stderr, "%s: up-calls provider/baseline where they differ\n", name.c_str());
  for (const auto& [call, counts] : both) {
    if (counts.first == counts.second) continue;
    std::fprintf(stderr, "  %-40s %10llu %10llu\n", call.c_str(),
                 static_cast<unsigned long long>(counts.first),
                 static_cast<unsigned long long>(counts.second));
  }
}

// The untimed first run of each side: checks the provider's answer against
// the case, the baseline's and the floor's against the provider's, and the
// up-calls of the baseline and of the floor against their formulas. It also warms the heap, so that
// the side measured first does not pay alone for memory the process has not
// touched yet (a single iteration of the large cases would otherwise favour
// the later sides). The runs are kept in *p, *b, *f without their answers.
bool CheckedFirstRuns(benchmark::State& state, const std::string& name, World& world,
                      const std::string& pathText, const Expected& expected, const Sides& sides,
                      Run* p, Run* b, Run* f) {
  *p = Measure(world, pathText, true, sides.provider);
  const auto delivered = static_cast<std::int64_t>(p->answer.lines.size());
  if (!Check(state, p->rc == expected.rc && delivered == expected.delivered,
             "provider answered rc " + std::to_string(p->rc) + " with " +
                 std::to_string(delivered) + " items, expected rc " + std::to_string(expected.rc) +
                 " with " + std::to_string(expected.delivered))) {
    return false;
  }
  *b = Measure(world, pathText, true, sides.baseline);
  if (g_showCalls) PrintCallDifferences(name, *p, *b);
  const std::string baselineDifference = AnswerDifference(p->answer, b->answer);
  b->answer = Answer{};
  if (!Check(state, baselineDifference.empty(),
             "baseline answered other than the provider: " + baselineDifference) ||
      !Check(state, b->upCalls == expected.requiredCalls,
             "baseline made " + std::to_string(b->upCalls) + " up-calls, formula " +
                 std::to_string(expected.requiredCalls))) {
    return false;
  }
  *f = Measure(world, pathText, true, sides.floor);
  const std::string floorDifference = AnswerDifference(p->answer, f->answer);
  f->answer = Answer{};
  p->answer = Answer{};
  return Check(state, floorDifference.empty(),
               "floor answered other than the provider: " + floorDifference) &&
         Check(state, f->upCalls == expected.floorCalls,
               "floor made " + std::to_string(f->upCalls) + " up-calls, formula " +
                   std::to_string(expected.floorCalls));
}

// The benchmark loop shared by every case: the checked first runs, then per
// iteration one run of each side, the provider's time being the iteration's.
void RunCase(benchmark::State& state, const std::string& name, World& world,
             const std::string& pathText, const Expected& expected, const Sides& sides) {
  Run first;
  Run baselineFirst;
  Run floorFirst;
  if (!CheckedFirstRuns(state, name, world, pathText, expected, sides, &first, &baselineFirst,
                        &floorFirst)) {
    return;
  }
  double providerSeconds = 0;
  double baselineSeconds = 0;
  double floorSeconds = 0;
  for (auto _ : state) {
    const Run p = Measure(world, pathText, false, sides.provider);
    const Run b = Measure(world, pathText, false, sides.baseline);
    const Run f = Measure(world, pathText, false, sides.floor);
    state.SetIterationTime(p.seconds);
    providerSeconds += p.seconds;
    baselineSeconds += b.seconds;
    floorSeconds += f.seconds;
  }
  if (state.error_occurred()) return;
  const double runs = static_cast<double>(state.iterations());
  const double pairs = static_cast<double>(expected.offered);
  auto perPair = [&](double seconds) { return seconds * 1e9 / runs / pairs; };
  auto count = [](std::int64_t n) { return static_cast<double>(n); };
  auto& counters = state.counters;
  counters["offered"] = pairs;
  counters["provider_ns_per_pair"] = perPair(providerSeconds);
  counters["baseline_ns_per_pair"] = perPair(baselineSeconds);
  counters["floor_ns_per_pair"] = perPair(floorSeconds);
  counters["floor_ratio"] = floorSeconds > 0 ? providerSeconds / floorSeconds : 0;
  counters["baseline_ratio"] = baselineSeconds > 0 ? providerSeconds / baselineSeconds : 0;
  counters["upcalls"] = count(first.upCalls);
  counters["req_calls"] = count(expected.requiredCalls);
  counters["floor_upcalls"] = count(floorFirst.upCalls);
  counters["live_objects_after"] = count(first.liveObjectsAfter);
  counters["base_live_objects_after"] = count(baselineFirst.liveObjectsAfter);
  if (HeapCounting()) {
    counters["peak_bytes_per_pair"] = count(first.peakHeapBytes) / pairs;
    counters["base_peak_bytes_per_pair"] = count(baselineFirst.peakHeapBytes) / pairs;
    counters["floor_peak_bytes_per_pair"] = count(floorFirst.peakHeapBytes) / pairs;
  }
  counters["arrays"] = count(first.peakArrays);
  counters["req_arrays"] = count(expected.requiredArrays);
  counters["base_arrays"] = count(baselineFirst.peakArrays);
  counters["enums"] = count(first.peakEnumerations);
  counters["insts"] = count(first.peakInstances);
  counters["base_insts"] = count(baselineFirst.peakInstances);
}

LoopEnv EnvOf(World& world, testcimom::Request& request, Rule rule) {
  LoopEnv env;
  env.broker = world.Manager().Broker();
  env.context = request.Context();
  env.result = request.Result();
  env.condition = world.Condition(rule);
  return env;
}

void RegisterEnumInstanceNames(World& world, const PairCase& c) {
  const std::string name = std::string("EnumInstanceNames/") + std::to_string(c.left) + "x" +
                           std::to_string(c.right) + "/" + RuleName(c.rule);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&world, c, name](benchmark::State& state) {
        const std::int64_t accepted = c.rule == Rule::kAccept ? std::int64_t{c.left} * c.right : 0;
        Expected expected;
        expected.delivered = accepted;
        expected.offered = std::int64_t{c.left} * c.right;
        expected.requiredCalls = RequiredEnumInstanceNamesCalls(c.left, c.right, accepted);
        expected.requiredArrays = kRequiredEnumArrays;
        expected.floorCalls = FloorEnumInstanceNamesCalls(c.left, c.right, accepted);
        const std::string assocClass = AssociationClass(c);
        const std::string leftClass = LeftClass(c.left);
        const std::string rightClass = RightClass(c.right);
        CMPIInstanceMI* mi = world.Session().InstanceMI();
        Sides sides;
        sides.provider = [mi](testcimom::Request& r, const CMPIObjectPath* op) {
          return mi->ft->enumerateInstanceNames(mi, r.Context(), r.Result(), op);
        };
        sides.baseline = [&](testcimom::Request& r, const CMPIObjectPath* op) {
          return BaselineEnumInstanceNames(EnvOf(world, r, c.rule), op, assocClass.c_str(),
                                           leftClass.c_str(), rightClass.c_str(), kLeftRole,
                                           kRightRole);
        };
        sides.floor = [&](testcimom::Request& r, const CMPIObjectPath* op) {
          return FloorEnumInstanceNames(EnvOf(world, r, c.rule), op, assocClass.c_str(),
                                        leftClass.c_str(), rightClass.c_str(), kLeftRole,
                                        kRightRole);
        };
        RunCase(state, name, world, AssociationClassPath(c), expected, sides);
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

const char* TraversalName(AssocOperation operation) {
  switch (operation) {
    case ASSOC_OP_ASSOCIATOR_NAMES:
      return "AssociatorNames";
    case ASSOC_OP_REFERENCE_NAMES:
      return "ReferenceNames";
    default:
      return "References";
  }
}

// The provider's association MI call of `operation`, without filters.
CMPIStatus CallTraversal(CMPIAssociationMI* mi, AssocOperation operation, testcimom::Request& r,
                         const CMPIObjectPath* op) {
  switch (operation) {
    case ASSOC_OP_ASSOCIATOR_NAMES:
      return mi->ft->associatorNames(mi, r.Context(), r.Result(), op, nullptr, nullptr, nullptr,
                                     nullptr);
    case ASSOC_OP_REFERENCE_NAMES:
      return mi->ft->referenceNames(mi, r.Context(), r.Result(), op, nullptr, nullptr);
    default:
      return mi->ft->references(mi, r.Context(), r.Result(), op, nullptr, nullptr, nullptr);
  }
}

std::int64_t RequiredTraversalCalls(AssocOperation operation, std::int64_t farEnds,
                                    std::int64_t accepted) {
  if (operation == ASSOC_OP_ASSOCIATOR_NAMES) {
    return RequiredAssociatorNamesCalls(farEnds, accepted);
  }
  return RequiredReferencesCalls(farEnds, accepted, operation == ASSOC_OP_REFERENCE_NAMES);
}

std::int64_t FloorPerAccepted(AssocOperation operation) {
  switch (operation) {
    case ASSOC_OP_ASSOCIATOR_NAMES:
      return kFloorAssociatorNamesPerAccepted;
    case ASSOC_OP_REFERENCE_NAMES:
      return kFloorReferenceNamesPerAccepted;
    default:
      return kFloorReferencesPerAccepted;
  }
}

// AssociatorNames, ReferenceNames or References (`operation`) from the
// source of a traversal case over its far ends.
void RegisterTraversal(World& world, const TraversalCase& c, AssocOperation operation) {
  const std::string name = std::string(TraversalName(operation)) + "/" + std::to_string(c.farEnds) +
                           "/" + RuleName(c.rule);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&world, c, name, operation](benchmark::State& state) {
        const std::int64_t accepted = c.rule == Rule::kAccept ? c.farEnds : 0;
        Expected expected;
        expected.delivered = accepted;
        expected.offered = c.farEnds;
        expected.requiredCalls = RequiredTraversalCalls(operation, c.farEnds, accepted);
        expected.requiredArrays = kRequiredTraversalArrays;
        expected.floorCalls = FloorTraversalCalls(c.farEnds, accepted, FloorPerAccepted(operation));
        const std::string sourceClass = SourceClass(c);
        const std::string farClass = RightClass(c.farEnds);
        const std::string assocClass = TraversalAssociation(c);
        CMPIAssociationMI* mi = world.Session().AssociationMI();
        Sides sides;
        sides.provider = [mi, operation](testcimom::Request& r, const CMPIObjectPath* op) {
          return CallTraversal(mi, operation, r, op);
        };
        if (operation == ASSOC_OP_ASSOCIATOR_NAMES) {
          sides.baseline = [&](testcimom::Request& r, const CMPIObjectPath* op) {
            return BaselineAssociatorNames(EnvOf(world, r, c.rule), op, sourceClass.c_str(),
                                           farClass.c_str());
          };
          sides.floor = [&](testcimom::Request& r, const CMPIObjectPath* op) {
            return FloorAssociatorNames(EnvOf(world, r, c.rule), op, sourceClass.c_str(),
                                        farClass.c_str());
          };
        } else {
          sides.baseline = [&](testcimom::Request& r, const CMPIObjectPath* op) {
            return BaselineReferences(EnvOf(world, r, c.rule), op, sourceClass.c_str(),
                                      farClass.c_str(), assocClass.c_str(), kLeftRole, kRightRole,
                                      operation);
          };
          sides.floor = [&](testcimom::Request& r, const CMPIObjectPath* op) {
            return FloorReferences(EnvOf(world, r, c.rule), op, sourceClass.c_str(),
                                   farClass.c_str(), assocClass.c_str(), kLeftRole, kRightRole,
                                   operation);
          };
        }
        RunCase(state, name, world, SourcePath(c), expected, sides);
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

void RegisterGetInstance(World& world, const PairCase& c) {
  const std::string name = std::string("GetInstance/") + RuleName(c.rule);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&world, c, name](benchmark::State& state) {
        const bool accepted = c.rule == Rule::kAccept;
        Expected expected;
        expected.rc = accepted ? CMPI_RC_OK : CMPI_RC_ERR_FAILED;
        expected.delivered = accepted ? 1 : 0;
        expected.requiredCalls = RequiredGetInstanceCalls(accepted);
        expected.requiredArrays = kRequiredGetInstanceArrays;
        expected.floorCalls = FloorGetInstanceCalls(accepted);
        const std::string assocClass = AssociationClass(c);
        const std::string leftClass = LeftClass(c.left);
        const std::string rightClass = RightClass(c.right);
        CMPIInstanceMI* mi = world.Session().InstanceMI();
        ComparePathsFunction compare = world.ComparePaths();
        Sides sides;
        sides.provider = [mi](testcimom::Request& r, const CMPIObjectPath* op) {
          return mi->ft->getInstance(mi, r.Context(), r.Result(), op, nullptr);
        };
        sides.baseline = [&, compare](testcimom::Request& r, const CMPIObjectPath* op) {
          return BaselineGetInstance(EnvOf(world, r, c.rule), op, assocClass.c_str(),
                                     leftClass.c_str(), rightClass.c_str(), kLeftRole, kRightRole,
                                     compare);
        };
        sides.floor = [&](testcimom::Request& r, const CMPIObjectPath* op) {
          return FloorGetInstance(EnvOf(world, r, c.rule), op, assocClass.c_str(),
                                  leftClass.c_str(), rightClass.c_str(), kLeftRole, kRightRole);
        };
        RunCase(state, name, world, AssociationInstancePath(c), expected, sides);
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

// The definition query every operation starts with, alone: the fixed cost
// per operation that the baselines leave out.
void RegisterDefinitionQuery(const PairCase& c) {
  benchmark::RegisterBenchmark("DefinitionQuery", [c](benchmark::State& state) {
    const std::string query =
        "SELECT * FROM association WHERE ClassName = '" + AssociationClass(c) + "'";
    for (auto _ : state) {
      AssociationRow* rows = nullptr;
      int count = 0;
      if (get_association_data(&rows, query.c_str(), &count) != 0 || count != 1) {
        FreeDBData(&rows, count);
        Check(state, false, "the definition query found no row");
        break;
      }
      FreeDBData(&rows, count);
    }
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace halvet::bench

int main(int argc, char** argv) {
  using namespace halvet::bench;
  const bool smoke = TakeFlag(&argc, argv, "--smoke");
  g_showCalls = TakeFlag(&argc, argv, "--calls");

  std::vector<PairCase> pairCases;
  std::vector<TraversalCase> traversalCases;
  const std::vector<std::pair<int, int>> sizes =
      smoke ? std::vector<std::pair<int, int>>{{2, 3}}
            : std::vector<std::pair<int, int>>{
                  {10, 10}, {100, 100}, {1000, 1000}, {10, 1000}, {1000, 10}};
  for (const auto& [left, right] : sizes) {
    for (Rule rule : {Rule::kAccept, Rule::kRefuse}) pairCases.push_back({left, right, rule});
  }
  const int farEnds = smoke ? 3 : 1000;
  for (Rule rule : {Rule::kAccept, Rule::kRefuse}) traversalCases.push_back({farEnds, rule});
  // GetInstance uses the smallest pairing case's classes.
  const PairCase getAccept = pairCases[0];
  const PairCase getRefuse = pairCases[1];

  // The namespace must be entered before any thread starts.
  std::string error;
  std::unique_ptr<World> world = World::Open(pairCases, traversalCases, &error);
  if (world == nullptr) {
    std::fprintf(stderr, "benchmark world: %s\n", error.c_str());
    return 2;
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  for (const PairCase& c : pairCases) RegisterEnumInstanceNames(*world, c);
  for (AssocOperation operation :
       {ASSOC_OP_ASSOCIATOR_NAMES, ASSOC_OP_REFERENCE_NAMES, ASSOC_OP_REFERENCES}) {
    for (const TraversalCase& c : traversalCases) RegisterTraversal(*world, c, operation);
  }
  RegisterGetInstance(*world, getAccept);
  RegisterGetInstance(*world, getRefuse);
  RegisterDefinitionQuery(getAccept);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_checksFailed ? 1 : 0;
}
