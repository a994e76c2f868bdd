// Several threads calling one loaded provider at once, as an object manager
// does: every answer must equal the answer of the same call made alone, and
// shared state (the global definition table, the object manager binding, the
// subscription store) must come out as one thread alone would leave it.
#include <cmpimacs.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "halvet/definitions.h"
#include "halvet/plugins.h"
#include "testcimom/testcimom.h"
#include "world.h"

namespace concurrency_test {
namespace {

namespace sc = halvet::scenario;

constexpr int kThreads = 8;
constexpr int kRounds = 6;
// Every subscription step is a write transaction of the store, which takes
// one writer at a time and makes the others wait at most two seconds (the
// helper library's busy timeout): fewer rounds keep a loaded machine inside it.
constexpr int kSubscriptionRounds = 3;

// The test plugins append every call to a log when asked; a log written by
// eight threads thousands of times would only slow the run down.
void StopPluginLog() { ::unsetenv(std::string(sc::kPluginLogVariable).c_str()); }

std::vector<Operation> Concatenate(std::vector<Operation> first, std::vector<Operation> second) {
  for (Operation& operation : second) first.push_back(std::move(operation));
  return first;
}

// Both object managers: each binding has its own client calls (class
// hierarchy, path comparison and parsing) on the request paths.
struct Cimom {
  sc::ObjectManagerKind kind;
  const char* name;
};
void PrintTo(const Cimom& cimom, std::ostream* out) { *out << cimom.name; }

class ConcurrentRequestsUnder : public ::testing::TestWithParam<Cimom> {};

INSTANTIATE_TEST_SUITE_P(ObjectManagers, ConcurrentRequestsUnder,
                         ::testing::Values(Cimom{sc::ObjectManagerKind::kSfcb, "Sfcb"},
                                           Cimom{sc::ObjectManagerKind::kZor, "Zor"}),
                         [](const ::testing::TestParamInfo<Cimom>& param) {
                           return std::string(param.param.name);
                         });

TEST_P(ConcurrentRequestsUnder, InstanceAndAssociationCallsAnswerAsWhenMadeAlone) {
  sc::IsolatedResult r = RunWithProvider(
      [](Scene& scene) {
        StopPluginLog();
        const std::vector<Operation> operations = InterfaceOperations();
        const ConcurrentReport report = RunConcurrently(scene, operations, kThreads, kRounds);
        Check(scene, report, kThreads * kRounds * static_cast<int>(operations.size()));
        return 0;
      },
      GetParam().kind);
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// The answers compared above are real answers: pairs delivered, nothing
// delivered, a failure, each as the operation's own tests expect.
TEST_P(ConcurrentRequestsUnder, TheAnswersComparedAreTheOperationsOwn) {
  sc::IsolatedResult r = RunWithProvider(
      [](Scene& scene) {
        StopPluginLog();
        const std::vector<Operation> operations =
            Concatenate(InterfaceOperations(), EngineOperations());
        auto answer = [&](std::string_view name) {
          for (const Operation& operation : operations) {
            if (operation.name == name) return operation.run(scene);
          }
          return std::string("no such operation");
        };
        auto expectLines = [&](std::string_view name, std::size_t lines, std::string_view start) {
          const std::string text = answer(name);
          const std::size_t count =
              static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
          scene.out.Check(count == lines + 1 && text.starts_with(start),
                          std::string(name) + ": expected " + std::to_string(lines) +
                              " items after \"" + std::string(start) + "\", got\n" + text);
        };
        // The pair-key plugin pairs fan1 with sensor1 and sensor3, fan2 with
        // sensor2; the fill-slot plugin every fan with every sensor.
        expectLines("EnumInstanceNames FanSensor", 3, "rc 0 \"\" done 1");
        expectLines("EnumInstances FanLabel", 6, "rc 0 \"\" done 1");
        expectLines("GetInstance paired", 1, "rc 0 \"\" done 1");
        expectLines("GetInstance not paired", 0, "rc 1 \"Instance does not exist\" done 0");
        expectLines("AssociatorNames fan1", 5, "rc 0 \"\" done 1");
        expectLines("ReferenceNames fan1 bad role", 0, "rc 1 \"Invalid Role for the instance\"");
        // Through the engine: the dynamic pairs and the stored rows.
        expectLines("engine ReferenceNames sensor1", 2, "rc 0 error 0 \"\" status 0");
        expectLines("engine static EnumInstanceNames", 2, "rc 0 error 0 \"\" status 0");
        expectLines("engine static GetInstance", 1, "rc 0 error 0 \"\" status 0");
        expectLines("engine no definition", 0, "rc -1 error 5 \"Association Class Not Found\"");
        const std::string labels = answer("EnumInstances FanLabel");
        scene.out.Check(labels.find("Label=\"CIM_Fan/CIM_Sensor\"") != std::string::npos,
                        "the plugin's Label reaches the delivered instances:\n" + labels);
        return 0;
      },
      GetParam().kind);
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// An outside component builds the global definition table before each engine
// call; several of them start at once, while the two interfaces serve
// requests that hand the table to every plugin call. The table is built once,
// every answer is the answer made alone, and the object manager binding that
// each build renews stays bound throughout.
TEST_P(ConcurrentRequestsUnder, EngineCallsBuildTheSharedTableOnceWhileRequestsRun) {
  sc::IsolatedResult r = RunWithProvider(
      [](Scene& scene) {
        StopPluginLog();
        auto** table = scene.session.Symbol<AssociationEntry*>("g_Association");
        auto* count = scene.session.Symbol<int>("g_Association_Count");
        auto release = reinterpret_cast<void (*)(AssociationEntry**)>(
            scene.session.Symbol<void>("freeGlobalStructure"));
        if (!scene.out.Check(table != nullptr && count != nullptr && release != nullptr,
                             "the provider exports the global definition table")) {
          return 1;
        }
        const std::vector<Operation> operations =
            Concatenate(EngineOperations(), InterfaceOperations());
        // The answers made alone built the table; drop it again so that the
        // threads' first engine calls all find it missing.
        const ConcurrentReport report =
            RunConcurrently(scene, operations, kThreads, kRounds, [&] { release(table); });
        Check(scene, report, kThreads * kRounds * static_cast<int>(operations.size()));
        scene.out.Check(*table != nullptr, "the table exists after the run");
        scene.out.CheckEqual("table entries", *count, 2);
        return 0;
      },
      GetParam().kind);
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// Runs `sql` on the association database bound in the namespace.
bool ChangeDatabase(Scene& scene, const char* sql) {
  sqlite3* db = nullptr;
  const bool done = sqlite3_open("/tmp/Association.db", &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!done) scene.out.Line(std::string("database change failed: ") + sqlite3_errmsg(db));
  sqlite3_close(db);
  return done;
}

// The plugin table is missing because its last load failed when the threads
// start: their first requests all find it missing and one of them loads it.
// Every answer is the answer made alone, and the table was loaded once: a
// record whose library is missing is reported once per load.
TEST_P(ConcurrentRequestsUnder, RequestsLoadAPluginTableThatFailedToLoadOnce) {
  constexpr const char kMissing[] = "/halvet-no-such-folder/libmissing.so";
  const std::string sql = DatabaseSql() +
                          "INSERT INTO plugins VALUES ('Halvet_Unused', 'Dynamic', '" + kMissing +
                          "', 'HalvetTestCondition');\n";
  sc::IsolatedResult r = sc::RunProviderScenario(
      sc::ObjectManagerFiles(GetParam().kind), sql, {kRepository}, [&](Scene& scene) {
        StopPluginLog();
        auto** table = scene.session.Symbol<PluginEntry*>("g_Plugins");
        auto load =
            reinterpret_cast<int (*)(PluginEntry**)>(scene.session.Symbol<void>("LoadPlugins"));
        auto unload =
            reinterpret_cast<int (*)(PluginEntry**)>(scene.session.Symbol<void>("UnloadPlugins"));
        if (!scene.out.Check(table != nullptr && load != nullptr && unload != nullptr,
                             "the provider exports the plugin table")) {
          return 1;
        }
        // After the answers made alone: the table unloaded, a load that
        // finds no plugins table, the table back in the database.
        auto failTheTable = [&] {
          unload(table);
          if (!ChangeDatabase(scene, "ALTER TABLE plugins RENAME TO plugins_away;")) return;
          scene.out.CheckEqual("the load without plugins table", load(table), -1);
          ChangeDatabase(scene, "ALTER TABLE plugins_away RENAME TO plugins;");
        };
        const std::vector<Operation> operations = InterfaceOperations();
        const ConcurrentReport report =
            RunConcurrently(scene, operations, kThreads, kRounds, failTheTable);
        Check(scene, report, kThreads * kRounds * static_cast<int>(operations.size()));
        scene.out.Check(*table != nullptr, "the table exists after the run");
        int reports = 0;
        for (const std::string& line : scene.om.Logs()) {
          if (line.find(kMissing) != std::string::npos) ++reports;
        }
        scene.out.CheckEqual("loads that reported the missing library (factories, threads)",
                             reports, 2);
        return 0;
      });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// ---- factories while requests run ---------------------------------------------

using InstanceFactory = CMPIInstanceMI* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
using AssociationFactory = CMPIAssociationMI* (*)(const CMPIBroker*, const CMPIContext*,
                                                  CMPIStatus*);

// What the factory thread saw: how many calls it made, and how many of them
// answered another record than the session's or wrote the status.
struct FactoryReport {
  int calls = 0;
  int strayAnswers = 0;
};

// The object manager creates each interface on its first use, so a factory
// call may come while requests of the other interface are in flight. One
// thread calls the association factory, then the instance factory, over and
// over, from before the request threads start until they have all finished;
// every request answers as when made alone, and every factory call answers
// the records the session was given, with the status left as it was.
TEST_P(ConcurrentRequestsUnder, FactoryCallsWhileRequestsRunChangeNoAnswer) {
  // At least this many pairs of factory calls, more while requests still run.
  constexpr int kFactoryRounds = 50;
  sc::IsolatedResult r = RunWithProvider(
      [](Scene& scene) {
        StopPluginLog();
        auto createInstance = reinterpret_cast<InstanceFactory>(
            scene.session.Symbol<void>("Halvet_AssociationProvider_Create_InstanceMI"));
        auto createAssociation = reinterpret_cast<AssociationFactory>(
            scene.session.Symbol<void>("Halvet_AssociationProvider_Create_AssociationMI"));
        if (!scene.out.Check(createInstance != nullptr && createAssociation != nullptr,
                             "the provider exports both factories")) {
          return 1;
        }
        CMPIInstanceMI* const instanceMI = scene.session.InstanceMI();
        CMPIAssociationMI* const associationMI = scene.session.AssociationMI();
        testcimom::ObjectManager& om = scene.session.Manager();
        const CMPIBroker* const broker = om.Broker();

        FactoryReport factories;
        std::atomic<bool> requestsDone{false};
        auto callFactories = [&] {
          for (int round = 0; round < kFactoryRounds || !requestsDone.load(); ++round) {
            const testcimom::Request request(om);
            CMPIStatus status{CMPI_RC_OK, nullptr};
            const bool sameAssociation =
                createAssociation(broker, request.Context(), &status) == associationMI;
            const bool sameInstance =
                createInstance(broker, request.Context(), &status) == instanceMI;
            factories.calls += 2;
            if (!sameAssociation || !sameInstance || status.rc != CMPI_RC_OK ||
                status.msg != nullptr) {
              ++factories.strayAnswers;
            }
          }
        };
        std::thread factoryThread;
        const std::vector<Operation> operations = InterfaceOperations();
        std::vector<std::string> before;
        for (const Operation& operation : operations) before.push_back(operation.run(scene));
        // Started after the answers made alone, before the request threads.
        auto startFactories = [&] { factoryThread = std::thread(callFactories); };
        const ConcurrentReport report =
            RunConcurrently(scene, operations, kThreads, kRounds, startFactories);
        requestsDone.store(true);
        if (factoryThread.joinable()) factoryThread.join();

        Check(scene, report, kThreads * kRounds * static_cast<int>(operations.size()));
        scene.out.Check(factories.calls >= 2 * kFactoryRounds,
                        "factory calls made: " + std::to_string(factories.calls));
        scene.out.CheckEqual("factory calls that answered other records or wrote the status",
                             factories.strayAnswers, 0);
        // Alone again, after the last factory call: the answers made before.
        for (std::size_t i = 0; i < operations.size(); ++i) {
          scene.out.CheckEqual(operations[i].name + " after the factory calls",
                               operations[i].run(scene), before[i]);
        }
        return 0;
      },
      GetParam().kind);
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

// ---- subscriptions -------------------------------------------------------------

testcimom::Path FilterPath() {
  testcimom::Path path;
  path.nameSpace = "root/interop";
  path.className = "CIM_IndicationFilter";
  path.SetKey("Name", testcimom::Value::String(kCimxmlFilter));
  return path;
}

testcimom::Path HandlerPath(int thread) {
  testcimom::Path path;
  path.nameSpace = "root/interop";
  path.className = "CIM_ListenerDestinationCIMXML";
  path.SetKey("Name", testcimom::Value::String("http://listener-" + std::to_string(thread) +
                                               ".example:5988"));
  return path;
}

testcimom::Instance SubscriptionOf(int thread, std::uint16_t state) {
  testcimom::Instance instance;
  instance.path.nameSpace = "root/interop";
  instance.path.className = "CIM_IndicationSubscription";
  instance.path.SetKey("Filter", testcimom::Value::Ref(FilterPath()));
  instance.path.SetKey("Handler", testcimom::Value::Ref(HandlerPath(thread)));
  for (const auto& key : instance.path.keys) instance.Set(key.name, key.value);
  instance.Set("SubscriptionState", testcimom::Value::Uint16(state));
  return instance;
}

// The object manager's own side of a subscription's life: it stores the
// instance once the provider created it and forgets it once deleted.
CMPIrc StoreInRepository(testcimom::ObjectManager& om, const testcimom::Instance& instance) {
  testcimom::Request request(om);
  CMPIStatus status{CMPI_RC_OK, nullptr};
  const CMPIBroker* broker = om.Broker();
  CMPIObjectPath* path = om.ParsePath(testcimom::ToText(instance.path));
  broker->bft->createInstance(broker, request.Context(), path, om.NewInstance(instance), &status);
  return status.rc;
}

CMPIrc DropFromRepository(testcimom::ObjectManager& om, const testcimom::Instance& instance) {
  testcimom::Request request(om);
  const CMPIBroker* broker = om.Broker();
  CMPIObjectPath* path = om.ParsePath(testcimom::ToText(instance.path));
  return broker->bft->deleteInstance(broker, request.Context(), path).rc;
}

// One subscription's life through the provider: created enabled, disabled,
// deleted. The answers in one text.
std::string SubscriptionLife(Scene& scene, int thread) {
  const testcimom::Instance enabled = SubscriptionOf(thread, 2);
  const testcimom::Instance disabled = SubscriptionOf(thread, 4);
  const std::string path = testcimom::ToText(enabled.path);
  std::string text;
  auto note = [&text](std::string_view step, const sc::CallResult& call) {
    text += std::string(step) + " " + call.Describe() + " items " +
            std::to_string(call.result.items.size()) + "\n";
  };
  note("create", scene.session.CreateInstance(path, enabled));
  text += "stored " + std::to_string(StoreInRepository(scene.om, enabled)) + "\n";
  note("modify", scene.session.ModifyInstance(path, disabled));
  note("delete", scene.session.DeleteInstance(path));
  text += "dropped " + std::to_string(DropFromRepository(scene.om, enabled)) + "\n";
  return text;
}

// The store's subscription records, one line each.
std::vector<std::string> StoredSubscriptions(const std::string& store) {
  std::vector<std::string> records;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"cannot open " + store};
  }
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT HandlerName, Enabled FROM indication_subscriptions", -1,
                         &select, nullptr) == SQLITE_OK) {
    while (sqlite3_step(select) == SQLITE_ROW) {
      records.push_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)) +
                        std::string(" ") + std::to_string(sqlite3_column_int(select, 1)));
    }
  } else {
    records.push_back(std::string("cannot read: ") + sqlite3_errmsg(db));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return records;
}

// Makes the CIM-XML store beside the plugin log, with its tables (made by the
// helper library itself) and the filter record. False when it cannot.
bool PrepareStore(Scene& scene, std::string& store) {
  store = scene.pluginLog.substr(0, scene.pluginLog.rfind('/') + 1) + "subscriptions.db";
  ::setenv("PH_SUBSCRIPTION_STORE", store.c_str(), 1);
  auto open = reinterpret_cast<int (*)(void**)>(scene.session.Symbol<void>("PH_CreateDBHandle"));
  auto close = reinterpret_cast<int (*)(void*)>(scene.session.Symbol<void>("PH_CloseDBHandle"));
  void* handle = nullptr;
  if (open == nullptr || close == nullptr || open(&handle) != 0) return false;
  close(handle);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db,
                         "INSERT INTO indication_filters (Name, Value1, Value2, Value3) VALUES "
                         "('IndicationFilter:CIMXML-temperature', 11, 22, 33);",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// CIM-XML subscriptions of different listeners created, disabled and deleted
// at the same time: the helper library's store takes one writer at a time
// (each call opens its own connection and writes in a transaction), so every
// step answers as it does alone and the store ends empty.
//
// IPMI subscriptions are left out on purpose: a create reads the alert policy
// table, picks a free entry and writes it, and the IPMI library (like the
// controller's) does not serialise two such writers; concurrent IPMI creates
// may pick the same entry by design.
TEST(ConcurrentRequests, CimxmlSubscriptionsOfDifferentListenersLiveSideBySide) {
  sc::IsolatedResult r = RunWithProvider([](Scene& scene) {
    StopPluginLog();
    std::string store;
    if (!scene.out.Check(PrepareStore(scene, store), "the CIM-XML store can be prepared")) return 1;
    for (int t = 0; t < kThreads; ++t) {
      testcimom::Instance handler;
      handler.path = HandlerPath(t);
      handler.Set("Name", *handler.path.Key("Name"));
      scene.om.AddInstance(handler);
    }
    const std::string expected = SubscriptionLife(scene, 0);
    scene.out.CheckEqual("one life alone", expected,
                         "create rc 0: (no message) items 1\nstored 0\n"
                         "modify rc 0: (no message) items 0\n"
                         "delete rc 0: (no message) items 0\ndropped 0\n");

    std::vector<std::string> lives(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int round = 0; round < kSubscriptionRounds; ++round) {
          const std::string life = SubscriptionLife(scene, t);
          if (life != expected && lives[t].empty()) lives[t] = life;
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < kThreads; ++t) {
      scene.out.Check(lives[t].empty(), "thread " + std::to_string(t) + ": got\n" + lives[t]);
    }
    const std::vector<std::string> left = StoredSubscriptions(store);
    scene.out.CheckEqual("records left in the store", sc::JoinItems(left), "");
    return 0;
  });
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
}

}  // namespace
}  // namespace concurrency_test
