// Delivery keeps nothing alive per pair: after each read operation of the
// instance interface the request holds as many live objects when the plugin
// accepted twenty pairs as when it accepted two of the same twenty offered,
// and a get instance that delivers holds as many as one whose pair the plugin
// refuses, but for the paths of the two ends it reads for the pair it delivers.
#include <gtest/gtest.h>

#include <cmpimacs.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "scenario/keyed_sensors.h"
#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// The world's one power supply paired with each sensor that carries its pair
// key: every call is offered the same twenty pairs, the plugin accepts those
// KeySensors keyed to match.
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
    DefinitionSql(PowerSupplySensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);

std::string AssociationPath(const std::string& left, const std::string& right) {
  return R"(root/cimv2:Halvet_FanSensor.Antecedent="root/cimv2:)" + left +
         R"(",Dependent="root/cimv2:)" + right + R"(")";
}

// A pair whose sensor is keyed to match only once all sensors are.
const std::string kLaterKeyedPair =
    AssociationPath(R"(CIM_PowerSupply.DeviceID=\"psu1\")", R"(CIM_Sensor.DeviceID=\"extra1\")");

using Call = std::function<sc::CallResult(sc::ProviderSession&, const sc::CallOptions&)>;

// The types of the objects a delivery makes or reads.
const std::vector<std::string> kAllTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray",
                                            "CMPIString", "CMPIDateTime"};
// A get instance that delivers also compares the fetched ends with the keys,
// which reads strings of the requested path and of the ends' paths that a
// refused pair leaves unread; what it must not keep more of is an instance,
// a path beyond its ends' or an array.
const std::vector<std::string> kBuiltTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray"};

// What one call answers when sc::kFewKeyed or sc::kAllKeyed sensors carry the key.
struct Outcome {
  CMPIrc rc;
  std::size_t items;
};

struct LiveCase {
  const char* name;
  // Made once with sc::kFewKeyed sensors keyed to match, once with all of them.
  Call call;
  Outcome few;
  Outcome many;
  // The types whose live objects after the call must not differ.
  const std::vector<std::string>& types;
  // Paths the operation reads for each pair it delivers and not for a pair
  // it is only offered: a get instance reads the paths of both ends then. The
  // broker hands each read out new and the provider may not release it, so
  // every further delivered pair leaves that many more with the request.
  std::size_t pathsPerPair = 0;
};

Call EnumerateNames() {
  return [](sc::ProviderSession& s, const sc::CallOptions& o) {
    return s.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor", o);
  };
}

Call EnumerateWithProperties() {
  return [](sc::ProviderSession& s, const sc::CallOptions& o) {
    // The ends are fetched with the request's property list: it names the
    // key the plugin compares.
    return s.EnumerateInstances("root/cimv2:Halvet_FanSensor",
                                std::vector<std::string>{"Label", "Since", "HalvetPairKey"}, o);
  };
}

Call Get(const std::string& path) {
  return [path](sc::ProviderSession& s, const sc::CallOptions& o) {
    return s.GetInstance(path, {}, o);
  };
}

const std::vector<LiveCase>& Cases() {
  static const std::vector<LiveCase> cases = {
      {.name = "EnumerateInstanceNames",
       .call = EnumerateNames(),
       .few = {CMPI_RC_OK, sc::kFewKeyed},
       .many = {CMPI_RC_OK, sc::kAllKeyed},
       .types = kAllTypes},
      {.name = "EnumerateInstances",
       .call = EnumerateWithProperties(),
       .few = {CMPI_RC_OK, sc::kFewKeyed},
       .many = {CMPI_RC_OK, sc::kAllKeyed},
       .types = kAllTypes},
      {.name = "GetInstance",
       .call = Get(kLaterKeyedPair),
       .few = {CMPI_RC_ERR_FAILED, 0},
       .many = {CMPI_RC_OK, 1},
       .types = kBuiltTypes,
       .pathsPerPair = 2},
  };
  return cases;
}

long long Count(std::size_t n) { return static_cast<long long>(n); }

// Makes the call and answers the live objects of each of `types` right
// after it, while the request still lives.
std::vector<std::size_t> AliveAfter(Scene& run, const std::string& name, const Call& call,
                                    const Outcome& expected,
                                    const std::vector<std::string>& types) {
  std::vector<std::size_t> alive;
  sc::CallOptions options;
  options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
    for (const std::string& type : types) alive.push_back(request.Manager().ObjectsAlive(type));
  };
  const sc::CallResult r = call(run.session, options);
  run.out.Check(r.called, name + ": " + r.Describe());
  run.out.CheckEqual(name + ": types counted", Count(alive.size()), Count(types.size()));
  run.out.CheckEqual(name + ": rc", static_cast<int>(r.rc), static_cast<int>(expected.rc));
  run.out.CheckEqual(name + ": items", Count(r.result.items.size()), Count(expected.items));
  return alive;
}

TEST(LiveObjects, EveryReadOperationKeepsNothingPerDeliveredPair) {
  auto result = kWorld.Run(kSql, [](Scene& run) {
    // The test plugin's call log makes text of both paths of every pair it
    // is offered: objects of the plugin's own, left out here.
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    const std::string loaded = run.om.LoadJson(sc::MoreSensorsRepository());
    if (!run.out.Check(loaded.empty(), "extra sensors: " + loaded)) return 1;
    std::string keyed = sc::KeySensors(run.om, sc::kFewKeyed);
    if (!run.out.Check(keyed.empty(), "keying few sensors: " + keyed)) return 1;
    std::vector<std::vector<std::size_t>> fewAlive;
    for (const LiveCase& c : Cases()) {
      fewAlive.push_back(AliveAfter(run, std::string(c.name) + " (few)", c.call, c.few, c.types));
    }
    keyed = sc::KeySensors(run.om, sc::kAllKeyed);
    if (!run.out.Check(keyed.empty(), "keying all sensors: " + keyed)) return 1;
    for (std::size_t i = 0; i < Cases().size(); ++i) {
      const LiveCase& c = Cases()[i];
      const std::vector<std::size_t> alive =
          AliveAfter(run, std::string(c.name) + " (many)", c.call, c.many, c.types);
      for (std::size_t t = 0; t < c.types.size() && t < alive.size(); ++t) {
        const std::size_t read =
            c.types[t] == "CMPIObjectPath" ? c.pathsPerPair * (c.many.items - c.few.items) : 0;
        run.out.CheckEqual(std::string(c.name) + ": live " + c.types[t], Count(alive[t]),
                           Count(fewAlive[i][t] + read));
      }
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace instances_test
