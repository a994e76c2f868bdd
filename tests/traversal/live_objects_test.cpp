// Delivery keeps nothing alive per pair: after each association operation the
// request holds as many live objects when it delivered twenty pairs as when it
// delivered two.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases.h"

namespace traversal_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// fan1 paired with each sensor: two pairs in the world as it is, twenty once
// kMoreSensors more sensors are added.
const std::string kSql =
    DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);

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

// The types of the objects a delivery makes or reads.
const std::vector<std::string> kTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray",
                                         "CMPIString", "CMPIDateTime"};

const std::vector<Operation> kOperations = {Operation::kAssociatorNames, Operation::kAssociators,
                                            Operation::kReferenceNames, Operation::kReferences};

long long Count(std::size_t n) { return static_cast<long long>(n); }

// Makes `operation` from fan1 and answers the live objects of each of kTypes
// right after it, while the request still lives.
std::vector<std::size_t> AliveAfter(Scene& run, Operation operation, std::size_t items) {
  std::vector<std::size_t> alive;
  sc::CallOptions options;
  options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
    for (const std::string& type : kTypes) alive.push_back(request.Manager().ObjectsAlive(type));
  };
  const sc::CallResult r = Call(run.session, operation, kFan1, {}, {}, options);
  const std::string name = OperationName(operation);
  run.out.Check(r.ok(), name + ": " + r.Describe());
  run.out.CheckEqual(name + ": items", Count(r.result.items.size()), Count(items));
  return alive;
}

TEST(LiveObjects, EveryOperationKeepsNothingPerDeliveredPair) {
  auto result = kWorld.Run(kSql, [](Scene& run) {
    // The test plugin's call log makes text of both paths of every pair it
    // is offered: objects of the plugin's own, left out here.
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    std::vector<std::vector<std::size_t>> fewAlive;
    for (Operation operation : kOperations) fewAlive.push_back(AliveAfter(run, operation, 2));
    const std::string error = run.om.LoadJson(MoreSensors(kMoreSensors));
    if (!run.out.Check(error.empty(), "extra sensors: " + error)) return 1;
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
      const std::vector<std::size_t> alive = AliveAfter(run, kOperations[i], 2 + kMoreSensors);
      for (std::size_t t = 0; t < kTypes.size() && t < alive.size(); ++t) {
        run.out.CheckEqual(std::string(OperationName(kOperations[i])) + ": live " + kTypes[t],
                           Count(alive[t]), Count(fewAlive[i][t]));
      }
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace traversal_test
