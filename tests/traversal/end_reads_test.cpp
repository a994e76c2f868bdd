// The source instance is read once per association operation, not once per
// pair: from fan1 with four sensors, an operation asks the source for its
// path at most once and each far end at most once, and asks the association
// instances it delivers for none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases.h"

namespace traversal_test {
namespace {

namespace sc = halvet::scenario;
using sc::TestPlugin;

constexpr int kSensors = 4;

struct ReadCase {
  Operation operation;
  // Instance.getObjectPath calls the operation makes.
  long long pathReads;
};

const std::vector<ReadCase> kCases = {
    // The far end's path is the answer.
    {Operation::kAssociatorNames, kSensors},
    // The far end itself is the answer.
    {Operation::kAssociators, 0},
    // Both ends' paths are the references: the source's once, each far end's.
    {Operation::kReferenceNames, 1 + kSensors},
    {Operation::kReferences, 1 + kSensors},
};

TEST(EndReads, TheSourceIsAskedForItsPathOncePerOperation) {
  const std::string sql =
      DefinitionSql(FanSensor()) + PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll);
  auto result = kWorld.Run(sql, [](Scene& run) {
    // The test plugin's call log reads the paths of both ends itself.
    unsetenv(std::string(sc::kPluginLogVariable).c_str());
    const std::string error = run.om.LoadJson(R"({"instances": [
      {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor3", "HalvetPairKey": "a"}},
      {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor4", "HalvetPairKey": "a"}}]})");
    if (!run.out.Check(error.empty(), "extra sensors: " + error)) return 1;
    for (const ReadCase& c : kCases) {
      const std::string name = OperationName(c.operation);
      std::uint64_t pathReads = 0;
      sc::CallOptions options;
      options.prepare = [](testcimom::Request& request) { request.Manager().ResetCounters(); };
      options.inspect = [&](testcimom::Request& request, const CMPIStatus&) {
        pathReads = request.Manager().CallCount("Instance.getObjectPath");
      };
      const sc::CallResult r = Call(run.session, c.operation, kFan1, {}, {}, options);
      run.out.Check(r.ok(), name + ": " + r.Describe());
      run.out.CheckEqual(name + ": items", static_cast<long long>(r.result.items.size()), kSensors);
      run.out.CheckEqual(name + ": paths read", static_cast<long long>(pathReads), c.pathReads);
    }
    return 0;
  });
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

}  // namespace
}  // namespace traversal_test
