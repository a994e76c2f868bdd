// Delivery keeps nothing alive per pair: after each read operation of the
// instance interface the request holds as many live objects when it delivered
// twenty pairs as when it delivered two, and a get instance that delivers
// holds as many as one that delivers nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// The world's one power supply paired with each sensor: two pairs in the
// world as it is, twenty once kMoreSensors more sensors are added.
Definition PowerSupplySensor() {
  Definition d;
  d.leftClass = "CIM_PowerSupply";
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Count", "Since"])";
  d.propertyTypes = R"(["REF", "REF", "string", "uint32", "dateTime"])";
  d.dynamicLeft = R"(["CIM_PowerSupply"])";
  d.dynamicRight = R"(["CIM_Sensor"])";
  return d;
}

const std::string kSql =
    DefinitionSql(PowerSupplySensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);

constexpr int kMoreSensors = 18;

// Sensors extra1 .. extra<count>, as a repository text to load.
std::string MoreSensors(int count) {
  std::string instances;
  for (int i = 1; i <= count; ++i) {
    if (!instances.empty()) instances += ",";
    instances += R"({"class": "CIM_Sensor", "properties": {"DeviceID": "extra)" +
                 std::to_string(i) + R"(", "HalvetPairKey": "a"}})";
  }
  return R"({"instances": [)" + instances + "]}";
}

std::string AssociationPath(const std::string& left, const std::string& right) {
  return R"(root/cimv2:Halvet_FanSensor.Antecedent="root/cimv2:)" + left +
         R"(",Dependent="root/cimv2:)" + right + R"(")";
}

const std::string kDeliveredPair =
    AssociationPath(R"(CIM_PowerSupply.DeviceID=\"psu1\")", R"(CIM_Sensor.DeviceID=\"sensor1\")");
// Keys whose classes fit no pairing rule: nothing is fetched or built.
const std::string kNoRulePair =
    AssociationPath(R"(CIM_Fan.DeviceID=\"fan1\")", R"(CIM_Sensor.DeviceID=\"sensor1\")");

using Call = std::function<sc::CallResult(sc::ProviderSession&, const sc::CallOptions&)>;

// The types of the objects a delivery makes or reads.
const std::vector<std::string> kAllTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray",
                                            "CMPIString", "CMPIDateTime"};
// A get instance that delivers also compares the fetched ends with the keys,
// which reads the keys' namespaces (strings of the requested path); what it
// must not keep is an instance, a path or an array.
const std::vector<std::string> kBuiltTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray"};

struct LiveCase {
  const char* name;
  // Made over the world as it is, delivering `fewItems`.
  Call few;
  std::size_t fewItems;
  // Made after the extra sensors were added, delivering `manyItems`.
  Call many;
  std::size_t manyItems;
  // The types whose live objects after the call must not differ.
  const std::vector<std::string>& types;
};

Call EnumerateNames() {
  return [](sc::ProviderSession& s, const sc::CallOptions& o) {
    return s.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor", o);
  };
}

Call EnumerateWithProperties() {
  return [](sc::ProviderSession& s, const sc::CallOptions& o) {
    return s.EnumerateInstances("root/cimv2:Halvet_FanSensor",
                                std::vector<std::string>{"Label", "Since"}, o);
  };
}

Call Get(const std::string& path) {
  return [path](sc::ProviderSession& s, const sc::CallOptions& o) {
    return s.GetInstance(path, {}, o);
  };
}

const std::vector<LiveCase>& Cases() {
  static const std::vector<LiveCase> cases = {
      {"EnumerateInstanceNames", EnumerateNames(), 2, EnumerateNames(), 20, kAllTypes},
      {"EnumerateInstances", EnumerateWithProperties(), 2, EnumerateWithProperties(), 20,
       kAllTypes},
      {"GetInstance", Get(kNoRulePair), 0, Get(kDeliveredPair), 1, kBuiltTypes},
  };
  return cases;
}

long long Count(std::size_t n) { return static_cast<long long>(n); }

// Makes the call and answers the live objects of each of `types` right
// after it, while the request still lives.
std::vector<std::size_t> AliveAfter(Scene& run, const char* name, const Call& call,
                                    std::size_t items, const std::vector<std::string>& types) {
  std::vector<std::size_t> alive;
  sc::CallOptions options;
  options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
    for (const std::string& type : types) alive.push_back(request.Manager().ObjectsAlive(type));
  };
  const sc::CallResult r = call(run.session, options);
  run.out.Check(r.ok(), std::string(name) + ": " + r.Describe());
  run.out.CheckEqual(std::string(name) + ": items", Count(r.result.items.size()), Count(items));
  return alive;
}

TEST(LiveObjects, EveryReadOperationKeepsNothingPerDeliveredPair) {
  auto result = kWorld.Run(kSql, [](Scene& run) {
    // The test plugin's call log makes text of both paths of every pair it
    // is offered: objects of the plugin's own, left out here.
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    std::vector<std::vector<std::size_t>> fewAlive;
    for (const LiveCase& c : Cases()) {
      fewAlive.push_back(AliveAfter(run, c.name, c.few, c.fewItems, c.types));
    }
    const std::string error = run.om.LoadJson(MoreSensors(kMoreSensors));
    if (!run.out.Check(error.empty(), "extra sensors: " + error)) return 1;
    for (std::size_t i = 0; i < Cases().size(); ++i) {
      const LiveCase& c = Cases()[i];
      const std::vector<std::size_t> alive = AliveAfter(run, c.name, c.many, c.manyItems, c.types);
      for (std::size_t t = 0; t < c.types.size() && t < alive.size(); ++t) {
        run.out.CheckEqual(std::string(c.name) + ": live " + c.types[t], Count(alive[t]),
                           Count(fewAlive[i][t]));
      }
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace instances_test
