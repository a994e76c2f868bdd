// The concurrency suite's world: repository, definitions, the table of calls
// and the runner that makes them from several threads at once.
#include "world.h"

#include <atomic>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>

#include "engine_request.h"
#include "testcimom/testcimom.h"

namespace concurrency_test {

namespace sc = halvet::scenario;

// Halvet_FastFan inherits from CIM_Fan, so fast1 is a fan too. HalvetPairKey splits the instances
// into "a" (fan1, fast1, sensor1, sensor3) and "b" (fan2, sensor2). The operation tables below
// take their paired and unpaired paths from this split, so changing a key here changes which of
// them name a pair.
const std::string_view kRepository = R"({
  "classes": [
    {"name": "CIM_LogicalDevice", "registered": true, "keys": ["DeviceID"],
     "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "CIM_Fan", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "Halvet_FastFan", "superclass": "CIM_Fan", "properties": ["Speed"]},
    {"name": "CIM_Sensor", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "Halvet_FanSensor", "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_FanLabel", "keys": ["Antecedent", "Dependent"], "properties": ["Label"]},
    {"name": "CIM_IndicationFilter", "namespace": "root/interop", "keys": ["Name"]},
    {"name": "CIM_ListenerDestinationCIMXML", "namespace": "root/interop", "keys": ["Name"]},
    {"name": "CIM_IndicationSubscription", "namespace": "root/interop",
     "keys": ["Filter", "Handler"], "properties": ["SubscriptionState"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan1", "HalvetPairKey": "a"}},
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan2", "HalvetPairKey": "b"}},
    {"class": "Halvet_FastFan", "properties": {"DeviceID": "fast1", "HalvetPairKey": "a",
                                               "Speed": {"type": "uint32", "value": 9000}}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor1", "HalvetPairKey": "a"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor2", "HalvetPairKey": "b"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor3", "HalvetPairKey": "a"}},
    {"class": "CIM_IndicationFilter", "namespace": "root/interop",
     "properties": {"Name": "IndicationFilter:CIMXML-temperature"}}
  ]
})";

namespace {

constexpr const char kFan1[] = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";
constexpr const char kFan2[] = R"(root/cimv2:CIM_Fan.DeviceID="fan2")";
// Names the subclass; AssociationPath writes the same fan under CIM_Fan instead.
constexpr const char kFast1[] = R"(root/cimv2:Halvet_FastFan.DeviceID="fast1")";
constexpr const char kSensor1[] = R"(root/cimv2:CIM_Sensor.DeviceID="sensor1")";
constexpr const char kSensor2[] = R"(root/cimv2:CIM_Sensor.DeviceID="sensor2")";

// Inserts into an association table it does not create, so it has to run after the schema text.
// The last column names the table of stored rows: fan_sensor_rows for Halvet_FanSensor, NULL for
// Halvet_FanLabel, which has none. Of the two stored pairs, fan2 with sensor1 crosses the pair
// keys ("b" and "a") while fan1 with sensor3 shares "a". Each stored cell repeats its property
// name before the path.
constexpr std::string_view kDefinitionsSql = R"(
CREATE TABLE static_sources (Source TEXT, ClassName TEXT);
INSERT INTO association VALUES ('Halvet_FanSensor', 'root/cimv2', 'CIM_Fan', 'CIM_Sensor',
  '["Antecedent", "Dependent"]', '["REF", "REF"]', '["CIM_Fan"]', '["CIM_Sensor"]',
  '["CIM_Fan"]', '["CIM_Sensor"]', 'fan_sensor_rows');
INSERT INTO association VALUES ('Halvet_FanLabel', 'root/cimv2', 'CIM_Fan', 'CIM_Sensor',
  '["Antecedent", "Dependent", "Label"]', '["REF", "REF", "string"]', '[]', '[]',
  '["CIM_Fan"]', '["CIM_Sensor"]', NULL);
CREATE TABLE fan_sensor_rows (Antecedent TEXT, Dependent TEXT);
INSERT INTO static_sources VALUES ('fan_sensor_rows', 'Halvet_FanSensor');
INSERT INTO fan_sensor_rows VALUES ('Antecedent=root/cimv2:CIM_Fan.DeviceID="fan2"',
                                    'Dependent=root/cimv2:CIM_Sensor.DeviceID="sensor1"');
INSERT INTO fan_sensor_rows VALUES ('Antecedent=root/cimv2:CIM_Fan.DeviceID="fan1"',
                                    'Dependent=root/cimv2:CIM_Sensor.DeviceID="sensor3"');
)";

// One complete statement with its own line end, so DatabaseSql can append several without
// separators. Every value except the fixed 'Dynamic' is quoted through SqlLiteral.
std::string PluginSql(std::string_view className, sc::TestPlugin plugin) {
  return "INSERT INTO plugins VALUES (" + sc::SqlLiteral(className) + ", 'Dynamic', " +
         sc::SqlLiteral(sc::TestPluginPath(plugin)) + ", " + sc::SqlLiteral(sc::kTestPluginSymbol) +
         ");\n";
}

// Both keys are references, so each value is itself a path whose quotes must be escaped inside the
// outer ones. For fan1 and sensor3 the Antecedent part reads
// Antecedent="root/cimv2:CIM_Fan.DeviceID=\"fan1\"". Without the backslashes the outer value would
// end at the inner quote.
std::string AssociationPath(std::string_view className, std::string_view fan,
                            std::string_view sensor) {
  // The fan's class is fixed to CIM_Fan, so "fast1" gives a path under the superclass and not
  // under Halvet_FastFan.
  return "root/cimv2:" + std::string(className) + ".Antecedent=\"root/cimv2:CIM_Fan.DeviceID=\\\"" +
         std::string(fan) + "\\\"\",Dependent=\"root/cimv2:CIM_Sensor.DeviceID=\\\"" +
         std::string(sensor) + "\\\"\"";
}

// Everything a caller of an MI function sees, in one text.
std::string AnswerText(const sc::CallResult& call) {
  // A call that was not made has no rc or items to compare. Its setup error becomes the answer, so
  // a setup that fails only under threads shows up as a mismatch.
  if (!call.called) return "not called: " + call.setupError;
  // An absent message and an empty one give the same text. The done count is written as a number,
  // so a result closed twice differs from one closed once.
  std::string text = "rc " + std::to_string(static_cast<int>(call.rc)) + " \"" +
                     call.message.value_or("") + "\" done " +
                     std::to_string(call.result.doneCount) + "\n";
  // The lines are joined in the order Lines() gives them and are not sorted, so the same items in
  // another order count as a different answer.
  for (const std::string& line : call.result.Lines()) text += line + "\n";
  for (const std::string& violation : call.result.violations) {
    text += "violation " + violation + "\n";
  }
  return text;
}

// Everything the caller of the engine sees, in one text.
std::string AnswerText(const host::EngineOutcome& outcome) {
  if (!outcome.called) return "not called: " + outcome.setupError;
  // The engine's return code, its error code and the status are written separately, so a change in
  // one of them is enough to break the comparison.
  std::string text = "rc " + std::to_string(outcome.rc) + " error " +
                     std::to_string(outcome.errorCode) + " \"" + outcome.errorMessage.value_or("") +
                     "\" status " + std::to_string(static_cast<int>(outcome.statusRc)) +
                     " far end " + (outcome.farEndEmpty ? "empty" : "left over") + "\n";
  for (const std::string& line : outcome.result.Lines()) text += line + "\n";
  return text;
}

// Sets one field and leaves the others at their defaults, so the call is narrowed by result class
// alone.
sc::AssocFilter ResultClass(std::string name) {
  sc::AssocFilter filter;
  filter.resultClass = std::move(name);
  return filter;
}

sc::AssocFilter Role(std::string role) {
  sc::AssocFilter filter;
  filter.role = std::move(role);
  return filter;
}

// Moves the call into the closure, because the Operation outlives this function, and reduces the
// result to text right after the call. The closure only reads what it captured, so several threads
// can run the same Operation.
Operation Interface(std::string name, std::function<sc::CallResult(sc::ProviderSession&)> call) {
  return {std::move(name),
          [call = std::move(call)](Scene& scene) { return AnswerText(call(scene.session)); }};
}

// An engine call through `entry`, GetAssociatedInstances or Associate (the
// static pass alone, which serves the instance operations' stored rows).
Operation Engine(std::string name, std::string path, host::EngineOperation operation,
                 std::string assocClass = "", std::optional<std::string> resultClass = {},
                 std::string entry = "GetAssociatedInstances") {
  host::EngineArguments arguments;
  arguments.operation = operation;
  arguments.assocClass = std::move(assocClass);
  arguments.resultClass = std::move(resultClass);
  // Path, arguments and entry name are held by value for as long as the Operation lives. The
  // closure is not mutable, so threads running it together share these copies read-only.
  return {
      std::move(name), [path = std::move(path), arguments, entry = std::move(entry)](Scene& scene) {
        // Built anew for each run, so no two threads share the options.
        host::EngineCallOptions options;
        // For the default entry `run` stays unset and RunEngineCall makes its usual call; any
        // other name is looked up in the loaded provider and called in its place.
        if (entry != "GetAssociatedInstances") {
          auto pass =
              reinterpret_cast<int (*)(AssocRequest*)>(scene.session.Symbol<void>(entry.c_str()));
          // Answering with a text here keeps a missing export from becoming a call through a null
          // pointer.
          if (pass == nullptr) return "the provider has no " + entry;
          options.run = [pass](host::EngineRequest& engine) { return pass(&engine.request()); };
        }
        return AnswerText(host::RunEngineCall(scene.session, path, arguments, options));
      }};
}

}  // namespace

// The order matters: the schema comes first, then the definitions, then the plugin rows, since
// neither of the later parts creates the table it inserts into.
std::string DatabaseSql() {
  return std::string(sc::kDefinitionSchemaSql) + std::string(kDefinitionsSql) +
         PluginSql("Halvet_FanSensor", sc::TestPlugin::kPairKey) +
         PluginSql("Halvet_FanLabel", sc::TestPlugin::kFillSlot);
}

sc::IsolatedResult RunWithProvider(const std::function<int(Scene&)>& body,
                                   sc::ObjectManagerKind cimom) {
  return sc::RunProviderScenario(sc::ObjectManagerFiles(cimom), DatabaseSql(), {kRepository}, body);
}

std::vector<Operation> InterfaceOperations() {
  using S = sc::ProviderSession;
  // These strings are locals, so the operations that use them capture by copy; a reference would
  // dangle once the table is returned.
  const std::string fanSensor = "root/cimv2:Halvet_FanSensor";
  const std::string fanLabel = "root/cimv2:Halvet_FanLabel";
  const std::string paired = AssociationPath("Halvet_FanSensor", "fan1", "sensor3");
  // The pair keys differ ("b" and "a"), although the same pair is a stored row. EngineOperations
  // asks for this path through the static pass.
  const std::string unpaired = AssociationPath("Halvet_FanSensor", "fan2", "sensor1");
  // The keys differ here as well ("a" and "b"), which does not matter for Halvet_FanLabel because
  // it joins every fan with every sensor.
  const std::string label = AssociationPath("Halvet_FanLabel", "fast1", "sensor2");
  return {
      Interface("EnumInstanceNames FanSensor",
                [=](S& s) { return s.EnumerateInstanceNames(fanSensor); }),
      Interface("EnumInstances FanSensor", [=](S& s) { return s.EnumerateInstances(fanSensor); }),
      Interface("EnumInstances FanLabel", [=](S& s) { return s.EnumerateInstances(fanLabel); }),
      Interface("GetInstance paired", [=](S& s) { return s.GetInstance(paired); }),
      Interface("GetInstance not paired", [=](S& s) { return s.GetInstance(unpaired); }),
      Interface("GetInstance FanLabel", [=](S& s) { return s.GetInstance(label); }),
      Interface("AssociatorNames fan1", [](S& s) { return s.AssociatorNames(kFan1); }),
      Interface("Associators fast1 of sensors",
                [](S& s) { return s.Associators(kFast1, ResultClass("CIM_Sensor")); }),
      Interface("Associators sensor2", [](S& s) { return s.Associators(kSensor2); }),
      Interface("ReferenceNames sensor1", [](S& s) { return s.ReferenceNames(kSensor1); }),
      Interface("References fan2", [](S& s) { return s.References(kFan2); }),
      Interface("ReferenceNames fan1 bad role",
                [](S& s) { return s.ReferenceNames(kFan1, Role("NoSuchRole")); }),
  };
}

std::vector<Operation> EngineOperations() {
  using Op = host::EngineOperation;
  const std::string paired = AssociationPath("Halvet_FanSensor", "fan1", "sensor3");
  // A row of fan_sensor_rows whose pair keys differ, so a match has to come from the stored row
  // and not from equal keys.
  const std::string stored = AssociationPath("Halvet_FanSensor", "fan2", "sensor1");
  return {
      Engine("engine AssociatorNames fan1", kFan1, Op::AssociatorNames, "Halvet_FanSensor"),
      Engine("engine Associators fan2", kFan2, Op::Associators, "Halvet_FanSensor"),
      Engine("engine ReferenceNames sensor1", kSensor1, Op::ReferenceNames, "Halvet_FanSensor"),
      Engine("engine References fast1", kFast1, Op::References, "Halvet_FanLabel", "CIM_Sensor"),
      Engine("engine GetInstance paired", paired, Op::GetInstance),
      Engine("engine static EnumInstanceNames", "root/cimv2:Halvet_FanSensor",
             Op::EnumInstanceNames, "", {}, "Associate"),
      Engine("engine static EnumInstances", "root/cimv2:Halvet_FanSensor", Op::EnumInstances, "",
             {}, "Associate"),
      Engine("engine static GetInstance", stored, Op::GetInstance, "", {}, "Associate"),
      Engine("engine no definition", kFan1, Op::AssociatorNames, "Halvet_NoSuchAssociation"),
  };
}

ConcurrentReport RunConcurrently(Scene& scene, const std::vector<Operation>& operations,
                                 int threads, int rounds, const std::function<void()>& between) {
  std::vector<std::string> expected;
  // The answers taken alone are kept by index, so expected[i] belongs to operations[i]. These
  // calls may also build shared state inside the provider.
  for (const Operation& operation : operations) expected.push_back(operation.run(scene));
  // Runs while no worker exists yet, so the callback can change shared state without locking, for
  // example to drop what the calls above have built.
  if (between) between();

  ConcurrentReport report;
  // Guards mismatchCount and mismatches. The call counter is atomic and stays outside it.
  std::mutex reportLock;
  std::atomic<int> calls{0};
  // Every thread starts its first call at the same moment, so the first calls
  // (the ones that find shared state unbuilt) meet.
  std::latch start(threads);
  std::vector<std::thread> workers;
  const int count = static_cast<int>(operations.size());
  for (int t = 0; t < threads; ++t) {
    // The thread number is captured by value because the loop goes on changing it. Everything else
    // is captured by reference, which holds because the workers are joined before this function
    // returns.
    workers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < rounds; ++round) {
        // Even threads step forward by 1, odd ones by count - 1, which is one step back modulo
        // count. With 12 operations, thread 1 in round 0 visits 1, 0, 11, 10 and so on. Either
        // stride reaches every index once per round, and an empty table never gets as far as the
        // division.
        for (int k = 0; k < count; ++k) {
          // Each thread walks the table from another place and with another
          // stride, so different calls overlap in every round.
          const int index = (t + round + k * (t % 2 == 0 ? 1 : count - 1)) % count;
          const std::string answer = operations[index].run(scene);
          // Relaxed order is enough, since the total is read only after the joins.
          calls.fetch_add(1, std::memory_order_relaxed);
          // Matching answers leave before the lock, so the threads are not serialized by the
          // bookkeeping.
          if (answer == expected[index]) continue;
          const std::lock_guard<std::mutex> guard(reportLock);
          ++report.mismatchCount;
          // Only the first five texts are kept to limit the output; the count above still covers
          // every mismatch.
          if (report.mismatches.size() < 5) {
            report.mismatches.push_back("thread " + std::to_string(t) + " " +
                                        operations[index].name + ": got\n" + answer + "expected\n" +
                                        expected[index]);
          }
        }
      }
    });
  }
  // The report can be read without the lock only after this. Destroying a thread that is still
  // joinable would end the process.
  for (std::thread& worker : workers) worker.join();
  report.calls = calls.load();
  return report;
}

// The calls made alone are not counted, so the expected number is threads * rounds * operations: 4
// threads, 10 rounds and 12 operations give 480.
void Check(Scene& scene, const ConcurrentReport& report, int expectedCalls) {
  scene.out.CheckEqual("calls made", report.calls, expectedCalls);
  scene.out.CheckEqual("answers that differed from the call made alone", report.mismatchCount, 0);
  for (const std::string& mismatch : report.mismatches) scene.out.Check(false, mismatch);
}

}  // namespace concurrency_test
