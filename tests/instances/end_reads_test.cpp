// Each end instance is read once per request, not once per pair: an
// accept-all enumeration of three power supplies with four sensors asks each
// of the seven end instances for its path once, and asks the association
// instances it delivers for none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "world.h"

namespace instances_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

constexpr int kLefts = 3;
constexpr int kRights = 4;

Definition PowerSupplySensor() {
  Definition d;
  d.leftClass = "CIM_PowerSupply";
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Since"])";
  d.propertyTypes = R"(["REF", "REF", "string", "dateTime"])";
  d.dynamicLeft = R"(["CIM_PowerSupply"])";
  d.dynamicRight = R"(["CIM_Sensor"])";
  return d;
}

// `count` instances of `className` named <prefix>1 .. <prefix><count>, as a
// repository text to load.
std::string Instances(const char* className, const char* prefix, int count) {
  std::string instances;
  for (int i = 1; i <= count; ++i) {
    if (!instances.empty()) instances += ",";
    instances += std::string(R"({"class": ")") + className + R"(", "properties": {"DeviceID": ")" +
                 prefix + std::to_string(i) + R"(", "HalvetPairKey": "a"}})";
  }
  return R"({"instances": [)" + instances + "]}";
}

struct ReadCase {
  const char* name;
  std::function<sc::CallResult(sc::ProviderSession&, const sc::CallOptions&)> call;
};

const std::vector<ReadCase>& Cases() {
  static const std::vector<ReadCase> cases = {
      {"EnumerateInstanceNames",
       [](sc::ProviderSession& s, const sc::CallOptions& o) {
         return s.EnumerateInstanceNames("root/cimv2:Halvet_FanSensor", o);
       }},
      {"EnumerateInstances",
       [](sc::ProviderSession& s, const sc::CallOptions& o) {
         return s.EnumerateInstances("root/cimv2:Halvet_FanSensor", {}, o);
       }},
  };
  return cases;
}

TEST(EndReads, EachEndInstanceIsAskedForItsPathOncePerRequest) {
  const std::string sql =
      DefinitionSql(PowerSupplySensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
  auto result = kWorld.Run(sql, [](Scene& run) {
    // The test plugin's call log reads the paths of both ends itself.
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    // The world's psu1, sensor1 and sensor2, and the extra ones.
    std::string error = run.om.LoadJson(Instances("CIM_PowerSupply", "psu-extra", kLefts - 1));
    if (error.empty())
      error = run.om.LoadJson(Instances("CIM_Sensor", "sensor-extra", kRights - 2));
    if (!run.out.Check(error.empty(), "extra instances: " + error)) return 1;
    for (const ReadCase& c : Cases()) {
      std::uint64_t pathReads = 0;
      sc::CallOptions options;
      options.prepare = [](testcimom::Request& request) { request.Manager().ResetCounters(); };
      options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
        pathReads = request.Manager().CallCount("Instance.getObjectPath");
      };
      const sc::CallResult r = c.call(run.session, options);
      run.out.Check(r.ok(), std::string(c.name) + ": " + r.Describe());
      run.out.CheckEqual(std::string(c.name) + ": items",
                         static_cast<long long>(r.result.items.size()), kLefts * kRights);
      run.out.CheckEqual(std::string(c.name) + ": paths read", static_cast<long long>(pathReads),
                         kLefts + kRights);
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace instances_test
