// Benchmarks of the provider's read paths over the in-memory object manager:
// EnumInstanceNames of an association over L x R end instances, AssociatorNames
// from one source over N far ends, and GetInstance of one association
// instance, each with a plugin that accepts and one that refuses every pair.
// Every iteration runs the provider and then the hand-written baseline in
// requests of their own; the counters set time per offered pair, up-calls and
// peak instance arrays of the provider beside the baseline's and beside the
// numbers the algorithm requires (required_calls.h).
//
// Usage: halvet_operations_bench [--smoke] [--calls] [benchmark flags]
//   --smoke  tiny sizes only, for a quick check that the program works.
//   --calls  print, per case, the up-calls by name in which the provider and
//            the baseline differ (on stderr).
// The exit status is 1 when a case delivered other than expected, or when the
// baseline's up-calls differ from the formula.
#include <benchmark/benchmark.h>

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
#include "required_calls.h"

namespace halvet::bench {
namespace {

bool g_checksFailed = false;
// --calls: print, per case, the up-calls by name where provider and baseline differ.
bool g_showCalls = false;

// What one run of an operation showed.
struct Run {
  CMPIrc rc = CMPI_RC_OK;
  double seconds = 0;
  std::int64_t upCalls = 0;
  std::int64_t peakArrays = 0;
  std::int64_t peakEnumerations = 0;
  std::int64_t peakInstances = 0;
  std::int64_t delivered = -1;                       // -1: not counted in this run
  std::map<std::string, std::uint64_t> callsByName;  // filled when counted
};

using Operation = std::function<CMPIStatus(testcimom::Request&, const CMPIObjectPath*)>;

// Runs `operation` once in a request of its own on the path `pathText`; only
// the operation itself is timed. Counting what the result received copies it,
// so it is done only when asked.
Run Measure(World& world, const std::string& pathText, bool countDelivered,
            const Operation& operation) {
  testcimom::ObjectManager& om = world.Manager();
  Run run;
  testcimom::Request request(om);
  CMPIObjectPath* path = om.ParsePath(pathText);
  om.ResetCounters();
  const auto arraysBefore = static_cast<std::int64_t>(om.ObjectsAlive("CMPIArray"));
  const auto enumerationsBefore = static_cast<std::int64_t>(om.ObjectsAlive("CMPIEnumeration"));
  const auto instancesBefore = static_cast<std::int64_t>(om.ObjectsAlive("CMPIInstance"));
  const auto start = std::chrono::steady_clock::now();
  CMPIStatus status = operation(request, path);
  const auto stop = std::chrono::steady_clock::now();
  run.seconds = std::chrono::duration<double>(stop - start).count();
  run.rc = status.rc;
  run.upCalls = static_cast<std::int64_t>(om.UpCalls());
  run.peakArrays = static_cast<std::int64_t>(om.PeakObjectsAlive("CMPIArray")) - arraysBefore;
  run.peakEnumerations =
      static_cast<std::int64_t>(om.PeakObjectsAlive("CMPIEnumeration")) - enumerationsBefore;
  run.peakInstances =
      static_cast<std::int64_t>(om.PeakObjectsAlive("CMPIInstance")) - instancesBefore;
  if (countDelivered) {
    run.delivered = static_cast<std::int64_t>(request.Recorded().items.size());
    run.callsByName = om.CallCounts();
  }
  return run;
}

// What a case must show, and what its counters are measured against.
struct Expected {
  CMPIrc rc = CMPI_RC_OK;
  std::int64_t delivered = 0;
  std::int64_t offered = 1;  // the unit the times are divided by
  std::int64_t requiredCalls = 0;
  std::int64_t requiredArrays = 0;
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

// The benchmark loop shared by every case. An untimed first run of each side
// checks the answers and the baseline's up-calls against the formula, and
// warms the heap, so that the side measured first does not pay alone for
// memory the process has not touched yet (a single iteration of the large
// cases would otherwise favour the second side).
void RunCase(benchmark::State& state, const std::string& name, World& world,
             const std::string& pathText, const Expected& expected, const Operation& provider,
             const Operation& baseline) {
  Run p = Measure(world, pathText, true, provider);
  Run b = Measure(world, pathText, true, baseline);
  if (g_showCalls) PrintCallDifferences(name, p, b);
  const std::string got = " (rc " + std::to_string(p.rc) + ", " + std::to_string(p.delivered) +
                          " delivered; baseline rc " + std::to_string(b.rc) + ", " +
                          std::to_string(b.delivered) + ")";
  if (!Check(state, p.rc == expected.rc && p.delivered == expected.delivered,
             "provider answered other than expected" + got) ||
      !Check(state, b.rc == expected.rc && b.delivered == expected.delivered,
             "baseline answered other than expected" + got) ||
      !Check(state, b.upCalls == expected.requiredCalls,
             "baseline made " + std::to_string(b.upCalls) + " up-calls, formula " +
                 std::to_string(expected.requiredCalls))) {
    return;
  }
  double providerSeconds = 0;
  double baselineSeconds = 0;
  for (auto _ : state) {
    p = Measure(world, pathText, false, provider);
    b = Measure(world, pathText, false, baseline);
    state.SetIterationTime(p.seconds);
    providerSeconds += p.seconds;
    baselineSeconds += b.seconds;
  }
  if (state.error_occurred()) return;
  const double runs = static_cast<double>(state.iterations());
  const double offered = static_cast<double>(expected.offered);
  state.counters["offered"] = offered;
  state.counters["ns_per"] = providerSeconds * 1e9 / runs / offered;
  state.counters["base_ns_per"] = baselineSeconds * 1e9 / runs / offered;
  state.counters["ratio"] = baselineSeconds > 0 ? providerSeconds / baselineSeconds : 0;
  state.counters["calls"] = static_cast<double>(p.upCalls);
  state.counters["req_calls"] = static_cast<double>(expected.requiredCalls);
  state.counters["arrays"] = static_cast<double>(p.peakArrays);
  state.counters["req_arrays"] = static_cast<double>(expected.requiredArrays);
  state.counters["enums"] = static_cast<double>(p.peakEnumerations);
  state.counters["base_arrays"] = static_cast<double>(b.peakArrays);
  state.counters["insts"] = static_cast<double>(p.peakInstances);
  state.counters["base_insts"] = static_cast<double>(b.peakInstances);
}

BaselineEnv EnvOf(World& world, testcimom::Request& request, Rule rule) {
  BaselineEnv env;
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
        const std::string assocClass = AssociationClass(c);
        const std::string leftClass = LeftClass(c.left);
        const std::string rightClass = RightClass(c.right);
        CMPIInstanceMI* mi = world.Session().InstanceMI();
        RunCase(
            state, name, world, AssociationClassPath(c), expected,
            [mi](testcimom::Request& r, const CMPIObjectPath* op) {
              return mi->ft->enumerateInstanceNames(mi, r.Context(), r.Result(), op);
            },
            [&](testcimom::Request& r, const CMPIObjectPath* op) {
              return BaselineEnumInstanceNames(EnvOf(world, r, c.rule), op, assocClass.c_str(),
                                               leftClass.c_str(), rightClass.c_str(), kLeftRole,
                                               kRightRole);
            });
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void RegisterAssociatorNames(World& world, const TraversalCase& c) {
  const std::string name =
      std::string("AssociatorNames/") + std::to_string(c.farEnds) + "/" + RuleName(c.rule);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&world, c, name](benchmark::State& state) {
        const std::int64_t accepted = c.rule == Rule::kAccept ? c.farEnds : 0;
        Expected expected;
        expected.delivered = accepted;
        expected.offered = c.farEnds;
        expected.requiredCalls = RequiredAssociatorNamesCalls(c.farEnds, accepted);
        expected.requiredArrays = kRequiredTraversalArrays;
        const std::string sourceClass = SourceClass(c);
        const std::string farClass = RightClass(c.farEnds);
        CMPIAssociationMI* mi = world.Session().AssociationMI();
        RunCase(
            state, name, world, SourcePath(c), expected,
            [mi](testcimom::Request& r, const CMPIObjectPath* op) {
              return mi->ft->associatorNames(mi, r.Context(), r.Result(), op, nullptr, nullptr,
                                             nullptr, nullptr);
            },
            [&](testcimom::Request& r, const CMPIObjectPath* op) {
              return BaselineAssociatorNames(EnvOf(world, r, c.rule), op, sourceClass.c_str(),
                                             farClass.c_str());
            });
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
        const std::string assocClass = AssociationClass(c);
        const std::string leftClass = LeftClass(c.left);
        const std::string rightClass = RightClass(c.right);
        CMPIInstanceMI* mi = world.Session().InstanceMI();
        ComparePathsFunction compare = world.ComparePaths();
        RunCase(
            state, name, world, AssociationInstancePath(c), expected,
            [mi](testcimom::Request& r, const CMPIObjectPath* op) {
              return mi->ft->getInstance(mi, r.Context(), r.Result(), op, nullptr);
            },
            [&, compare](testcimom::Request& r, const CMPIObjectPath* op) {
              return BaselineGetInstance(EnvOf(world, r, c.rule), op, assocClass.c_str(),
                                         leftClass.c_str(), rightClass.c_str(), kLeftRole,
                                         kRightRole, compare);
            });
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
  for (const TraversalCase& c : traversalCases) RegisterAssociatorNames(*world, c);
  RegisterGetInstance(*world, getAccept);
  RegisterGetInstance(*world, getRefuse);
  RegisterDefinitionQuery(getAccept);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_checksFailed ? 1 : 0;
}
