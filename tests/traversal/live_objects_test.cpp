// Delivery keeps nothing alive per pair: after each association operation the
// request holds as many live objects when the plugin accepted twenty pairs as
// when it accepted two of the same twenty offered, but for the far end's path
// that an operation naming the far end reads for each pair it delivers.
#include <gtest/gtest.h>

#include <cmpimacs.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases.h"
#include "scenario/keyed_sensors.h"

namespace traversal_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

// fan1 paired with each sensor that carries its pair key: every call is
// offered the same twenty pairs, the plugin accepts those KeySensors keyed to
// match.
const std::string kSql =
    DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey);

// The types of the objects a delivery makes or reads.
const std::vector<std::string> kTypes = {"CMPIInstance", "CMPIObjectPath", "CMPIArray",
                                         "CMPIString", "CMPIDateTime"};

struct LiveCase {
  Operation operation;
  // Paths the operation reads for each pair it delivers and not for a pair it
  // is only offered: the far end's, delivered or set in a reference. The
  // broker hands each read out new and the provider may not release it, so
  // every further delivered pair leaves that many more with the request.
  std::size_t pathsPerPair;
};

const std::vector<LiveCase> kCases = {
    {Operation::kAssociatorNames, 1},
    {Operation::kAssociators, 0},
    {Operation::kReferenceNames, 1},
    {Operation::kReferences, 1},
};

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
  run.out.CheckEqual(name + ": types counted", Count(alive.size()), Count(kTypes.size()));
  run.out.CheckEqual(name + ": items", Count(r.result.items.size()), Count(items));
  return alive;
}

TEST(LiveObjects, EveryOperationKeepsNothingPerDeliveredPair) {
  auto result = kWorld.Run(kSql, [](Scene& run) {
    // The test plugin's call log makes text of both paths of every pair it
    // is offered: objects of the plugin's own, left out here.
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    const std::string loaded = run.om.LoadJson(sc::MoreSensorsRepository());
    if (!run.out.Check(loaded.empty(), "extra sensors: " + loaded)) return 1;
    std::string keyed = sc::KeySensors(run.om, sc::kFewKeyed);
    if (!run.out.Check(keyed.empty(), "keying few sensors: " + keyed)) return 1;
    std::vector<std::vector<std::size_t>> fewAlive;
    for (const LiveCase& c : kCases)
      fewAlive.push_back(AliveAfter(run, c.operation, sc::kFewKeyed));
    keyed = sc::KeySensors(run.om, sc::kAllKeyed);
    if (!run.out.Check(keyed.empty(), "keying all sensors: " + keyed)) return 1;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
      const LiveCase& c = kCases[i];
      const std::vector<std::size_t> alive = AliveAfter(run, c.operation, sc::kAllKeyed);
      for (std::size_t t = 0; t < kTypes.size() && t < alive.size(); ++t) {
        const std::size_t read =
            kTypes[t] == "CMPIObjectPath" ? c.pathsPerPair * (sc::kAllKeyed - sc::kFewKeyed) : 0;
        run.out.CheckEqual(std::string(OperationName(c.operation)) + ": live " + kTypes[t],
                           Count(alive[t]), Count(fewAlive[i][t] + read));
      }
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace traversal_test
