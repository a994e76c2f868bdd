// Delivery keeps nothing alive per pair: after each engine call the request
// holds as many live objects when the plugin accepted twenty pairs of the
// dynamic pass as when it accepted two of the same twenty offered, and when
// the static pass delivered twenty stored rows as when it delivered two.
#include <gtest/gtest.h>

#include <cmpimacs.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases.h"
#include "scenario/keyed_sensors.h"

namespace engine_test {
namespace {

namespace sc = halvet::scenario;
using host::EngineOperation;
using sc::TestPlugin;

// The stored rows of the two stored classes are as many as the sensors keyed
// to match in the few calls and in the many calls (sc::kFewKeyed,
// sc::kAllKeyed).

// Halvet_FanSensor pairs fan1 dynamically with each sensor that carries its
// pair key: every call is offered the same twenty pairs, the plugin accepts
// those KeySensors keyed to match.
Definition Dynamic() {
  Definition d = SweepDefinition();
  d.dynamicLeft = R"(["CIM_Fan"])";
  d.staticSource = std::nullopt;
  return d;
}

// A class served from stored rows only (it has no plugin): fan1 with the
// stored sensors of StoredRows, in table `table`.
Definition Stored(const char* className, const char* table) {
  Definition d = SweepDefinition();
  d.className = className;
  d.dynamicLeft = R"(["CIM_Fan"])";
  d.staticSource = table;
  return d;
}

std::vector<StaticRow> StoredRows(int sensors) {
  std::vector<StaticRow> rows;
  for (int i = 1; i <= sensors; ++i) rows.push_back(SweepRow("fan1", "stored" + std::to_string(i)));
  return rows;
}

const std::vector<std::string> kColumns = {"Antecedent", "Dependent", "Label", "Since", "Levels"};

const std::string kSql =
    DefinitionSql(Dynamic()) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey) +
    DefinitionSql(Stored("Halvet_StoredFew", "few_rows")) +
    StaticTableSql("few_rows", "Halvet_StoredFew", kColumns, StoredRows(sc::kFewKeyed)) +
    DefinitionSql(Stored("Halvet_StoredMany", "many_rows")) +
    StaticTableSql("many_rows", "Halvet_StoredMany", kColumns, StoredRows(sc::kAllKeyed));

// One engine call: the path, the arguments and, when set, the exported
// function called instead of GetAssociatedInstances.
struct EngineCall {
  std::string path;
  host::EngineArguments arguments;
  const char* entry = nullptr;
};

struct LiveCase {
  const char* name;
  // Made while sc::kFewKeyed sensors are keyed to match: delivers sc::kFewKeyed pairs.
  EngineCall few;
  // Made once all sc::kAllKeyed are: delivers sc::kAllKeyed pairs.
  EngineCall many;
};

host::EngineArguments Enumeration(EngineOperation operation) {
  host::EngineArguments arguments;
  arguments.operation = operation;
  return arguments;
}

EngineCall FromFan1(EngineOperation operation, const char* assocClass) {
  return {kFan1, Assoc(operation, assocClass)};
}

EngineCall StoredEnumeration(EngineOperation operation, const char* className) {
  return {std::string("root/cimv2:") + className, Enumeration(operation), "Associate"};
}

const std::vector<LiveCase>& Cases() {
  static const std::vector<LiveCase> cases = {
      {"DynamicAssociatorNames", FromFan1(EngineOperation::AssociatorNames, "Halvet_FanSensor"),
       FromFan1(EngineOperation::AssociatorNames, "Halvet_FanSensor")},
      {"DynamicAssociators", FromFan1(EngineOperation::Associators, "Halvet_FanSensor"),
       FromFan1(EngineOperation::Associators, "Halvet_FanSensor")},
      {"DynamicReferenceNames", FromFan1(EngineOperation::ReferenceNames, "Halvet_FanSensor"),
       FromFan1(EngineOperation::ReferenceNames, "Halvet_FanSensor")},
      {"DynamicReferences", FromFan1(EngineOperation::References, "Halvet_FanSensor"),
       FromFan1(EngineOperation::References, "Halvet_FanSensor")},
      {"StoredReferenceNames", FromFan1(EngineOperation::ReferenceNames, "Halvet_StoredFew"),
       FromFan1(EngineOperation::ReferenceNames, "Halvet_StoredMany")},
      {"StoredReferences", FromFan1(EngineOperation::References, "Halvet_StoredFew"),
       FromFan1(EngineOperation::References, "Halvet_StoredMany")},
      {"StoredEnumInstanceNames",
       StoredEnumeration(EngineOperation::EnumInstanceNames, "Halvet_StoredFew"),
       StoredEnumeration(EngineOperation::EnumInstanceNames, "Halvet_StoredMany")},
      {"StoredEnumInstances", StoredEnumeration(EngineOperation::EnumInstances, "Halvet_StoredFew"),
       StoredEnumeration(EngineOperation::EnumInstances, "Halvet_StoredMany")},
  };
  return cases;
}

// The types of the objects a delivery makes or reads.
const std::vector<std::string> kTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray",
                                         "CMPIString", "CMPIDateTime"};

long long Count(std::size_t n) { return static_cast<long long>(n); }

// Makes the call and answers the live objects of each of kTypes right after
// it, while the request still lives.
std::vector<std::size_t> AliveAfter(Scene& scene, const std::string& name, const EngineCall& call,
                                    std::size_t items) {
  using Entry = int (*)(AssocRequest*);
  Entry entry = call.entry != nullptr ? Function<Entry>(scene, call.entry) : nullptr;
  std::vector<std::size_t> alive;
  host::EngineCallOptions options;
  options.afterRun = [&](testcimom::Request& request, host::EngineRequest&) {
    for (const std::string& type : kTypes) alive.push_back(request.Manager().ObjectsAlive(type));
  };
  if (entry != nullptr) {
    options.run = [entry](host::EngineRequest& engine) { return entry(&engine.request()); };
  }
  const host::EngineOutcome o =
      host::RunEngineCall(scene.session, call.path, call.arguments, options);
  scene.out.Check(o.called, name + ": not called: " + o.setupError);
  scene.out.CheckEqual(name + ": types counted", Count(alive.size()), Count(kTypes.size()));
  scene.out.CheckEqual(name + ": errorCode", o.errorCode, 0);
  scene.out.CheckEqual(name + ": items", Count(o.result.items.size()), Count(items));
  return alive;
}

int CompareFewAndMany(Scene& scene) {
  // The test plugin's call log makes text of both paths of every pair it is
  // offered: objects of the plugin's own, left out here.
  unsetenv(std::string(sc::kPluginLogVariable).c_str());
  const std::string loaded = scene.om.LoadJson(sc::MoreSensorsRepository());
  if (!scene.out.Check(loaded.empty(), "extra sensors: " + loaded)) return 1;
  std::string keyed = sc::KeySensors(scene.om, sc::kFewKeyed);
  if (!scene.out.Check(keyed.empty(), "keying few sensors: " + keyed)) return 1;
  std::vector<std::vector<std::size_t>> fewAlive;
  for (const LiveCase& c : Cases()) {
    fewAlive.push_back(AliveAfter(scene, std::string(c.name) + " (few)", c.few, sc::kFewKeyed));
  }
  keyed = sc::KeySensors(scene.om, sc::kAllKeyed);
  if (!scene.out.Check(keyed.empty(), "keying all sensors: " + keyed)) return 1;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const LiveCase& c = Cases()[i];
    const std::vector<std::size_t> alive =
        AliveAfter(scene, std::string(c.name) + " (many)", c.many, sc::kAllKeyed);
    for (std::size_t t = 0; t < kTypes.size() && t < alive.size(); ++t) {
      scene.out.CheckEqual(std::string(c.name) + ": live " + kTypes[t], Count(alive[t]),
                           Count(fewAlive[i][t]));
    }
  }
  return 0;
}

// Under both object managers: each client library parses the stored rows'
// reference texts its own way.
TEST(LiveObjects, EveryPassKeepsNothingPerDeliveredPair) {
  for (Cimom cimom : {Cimom::kSfcb, Cimom::kZor}) {
    sc::IsolatedResult r = kWorld.Run(kSql, cimom, CompareFewAndMany);
    EXPECT_TRUE(r.Succeeded()) << (cimom == Cimom::kZor ? "zor" : "SFCB") << "\n"
                               << sc::Describe(r);
  }
}

}  // namespace
}  // namespace engine_test
