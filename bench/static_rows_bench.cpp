// Benchmark of the exported engine over stored (static) association rows:
// AssociatorNames from one source object whose association has n stored rows,
// each pairing the source with a far end of its own, for n = 1000, 4000 and
// 16,000. The request is prepared as an outside component prepares it
// (tools/host/engine_request.h); only GetAssociatedInstances is timed. The
// counters give the time per stored row and how often the association
// database was opened during the call.
//
// Usage: halvet_static_rows_bench [--smoke] [benchmark flags]
//   --smoke  three tiny tables (3, 6 and 12 rows), for a quick check.
// The exit status is 1 when a case delivered other than one far end per row,
// 2 when the world could not be set up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "engine_request.h"
#include "scenario/database.h"
#include "scenario/file_opens.h"
#include "scenario/fixed_paths.h"
#include "scenario/namespace.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"
#include "scenario/temp_dir.h"
#include "testcimom/object_manager.h"

namespace {

namespace sc = halvet::scenario;

bool g_checksFailed = false;

constexpr const char kSourceClass[] = "Bench_StaticSource";
constexpr const char kFarClass[] = "Bench_StaticFar";
constexpr const char kSourcePath[] = R"(root/cimv2:Bench_StaticSource.Id="S0")";

std::string Count5(int rows) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", rows);
  return text;
}

std::string AssociationClass(int rows) { return "Bench_Static" + Count5(rows); }
std::string Table(int rows) { return "bench_rows_" + Count5(rows); }

// One definition whose single pairing rule and static class lists put the
// source class on the left and the far class on the right, its rows stored
// in a table of its own: row i pairs the source with far end F<i>.
std::string AssociationSql(int rows) {
  const std::string assoc = AssociationClass(rows);
  const std::string table = Table(rows);
  const std::string left = std::string("[\"") + kSourceClass + "\"]";
  const std::string right = std::string("[\"") + kFarClass + "\"]";
  std::string sql =
      "INSERT INTO association VALUES (" + sc::SqlLiteral(assoc) + ", 'root/cimv2', " +
      sc::SqlLiteral(kSourceClass) + ", " + sc::SqlLiteral(kFarClass) +
      R"(, '["Antecedent", "Dependent"]', '["REF", "REF"]', )" + sc::SqlLiteral(left) + ", " +
      sc::SqlLiteral(right) + ", " + sc::SqlLiteral(left) + ", " + sc::SqlLiteral(right) + ", " +
      sc::SqlLiteral(table) + ");\n";
  sql += "INSERT INTO static_sources VALUES (" + sc::SqlLiteral(table) + ", " +
         sc::SqlLiteral(assoc) + ");\n";
  sql += "CREATE TABLE " + table + " (Antecedent TEXT, Dependent TEXT);\nBEGIN;\n";
  for (int i = 0; i < rows; ++i) {
    sql += "INSERT INTO " + table + " VALUES (" +
           sc::SqlLiteral(std::string("Antecedent=") + kSourcePath) + ", " +
           sc::SqlLiteral("Dependent=root/cimv2:" + std::string(kFarClass) + ".Id=\"F" +
                          std::to_string(i) + "\"") +
           ");\n";
  }
  return sql + "COMMIT;\n";
}

// The source class with its one instance, the far class without instances
// (AssociatorNames delivers the far paths without fetching them, and the
// dynamic pass finds nothing to pair), and the association classes.
std::string RepositoryJson(const std::vector<int>& sizes) {
  std::string classes = std::string(R"({"name": ")") + kSourceClass + R"(", "keys": ["Id"]},)" +
                        R"({"name": ")" + kFarClass + R"(", "keys": ["Id"]})";
  for (int rows : sizes) {
    classes +=
        R"(, {"name": ")" + AssociationClass(rows) + R"(", "keys": ["Antecedent", "Dependent"]})";
  }
  return R"({"classes": [)" + classes + R"(], "instances": [{"class": ")" + kSourceClass +
         R"(", "properties": {"Id": "S0"}}]})";
}

// The loaded world: database, namespace, object manager and provider.
struct World {
  sc::TempDir dir;
  std::unique_ptr<testcimom::ObjectManager> om;
  std::unique_ptr<sc::ProviderSession> session;
};

std::unique_ptr<World> OpenWorld(const std::vector<int>& sizes, std::string* error) {
  auto world = std::make_unique<World>();
  if (!world->dir.ok()) {
    *error = "temporary directory: " + world->dir.error();
    return nullptr;
  }
  std::string sql = std::string(sc::kDefinitionSchemaSql) +
                    "CREATE TABLE static_sources (Source TEXT, ClassName TEXT);\n";
  for (int rows : sizes) sql += AssociationSql(rows);
  const std::string database = world->dir.File("Association.db");
  if (!sc::BuildDatabase(database, sql, error)) return nullptr;
  sc::ScenarioFiles files = sc::ObjectManagerFiles(sc::ObjectManagerKind::kSfcb);
  files.associationDatabase = database;
  if (sc::EnterPrivateNamespace(files, error) != sc::kNamespaceEntered) return nullptr;
  world->om = testcimom::ObjectManager::FromJson(RepositoryJson(sizes), error);
  if (world->om == nullptr) return nullptr;
  world->om->MakeCurrent();
  world->session = sc::ProviderSession::Open(*world->om, error);
  if (world->session == nullptr) return nullptr;
  return world;
}

// What one engine call showed.
struct Run {
  double seconds = 0;
  long opens = -1;
  host::EngineOutcome outcome;
};

Run CallEngine(World& world, int rows) {
  host::EngineArguments arguments;
  arguments.operation = host::EngineOperation::AssociatorNames;
  arguments.assocClass = AssociationClass(rows);
  // The source stands on the left end only: with no role the engine would
  // also try the right end, find no far end there and answer -1.
  arguments.role = "Antecedent";
  Run run;
  host::EngineCallOptions options;
  options.run = [&run](host::EngineRequest& engine) {
    sc::FileOpens opens{std::string(sc::kAssociationDatabasePath)};
    const auto start = std::chrono::steady_clock::now();
    const int rc = engine.Run();
    const auto stop = std::chrono::steady_clock::now();
    run.seconds = std::chrono::duration<double>(stop - start).count();
    run.opens = opens.Take();
    return rc;
  };
  run.outcome = host::RunEngineCall(*world.session, kSourcePath, arguments, options);
  return run;
}

void RegisterAssociatorNames(World& world, int rows) {
  const std::string name = "EngineAssociatorNames/static/" + std::to_string(rows);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&world, rows](benchmark::State& state) {
        long opens = -1;
        double seconds = 0;
        for (auto _ : state) {
          Run run = CallEngine(world, rows);
          const host::EngineOutcome& o = run.outcome;
          if (!o.setupError.empty() || o.rc != 0 ||
              o.result.items.size() != static_cast<std::size_t>(rows)) {
            g_checksFailed = true;
            const std::string what = "engine answered " + std::to_string(o.rc) + " with " +
                                     std::to_string(o.result.items.size()) + " far ends for " +
                                     std::to_string(rows) + " rows " + o.setupError;
            state.SkipWithError(what.c_str());
            break;
          }
          state.SetIterationTime(run.seconds);
          seconds += run.seconds;
          opens = run.opens;
        }
        if (state.error_occurred()) return;
        state.counters["rows"] = rows;
        state.counters["ns_per_row"] =
            seconds * 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(rows);
        state.counters["db_opens"] = static_cast<double>(opens);
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = halvet::bench::TakeFlag(&argc, argv, "--smoke");
  const std::vector<int> sizes =
      smoke ? std::vector<int>{3, 6, 12} : std::vector<int>{1000, 4000, 16000};
  // The namespace must be entered before any thread starts.
  std::string error;
  std::unique_ptr<World> world = OpenWorld(sizes, &error);
  if (world == nullptr) {
    std::fprintf(stderr, "benchmark world: %s\n", error.c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  for (int rows : sizes) RegisterAssociatorNames(*world, rows);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_checksFailed ? 1 : 0;
}
