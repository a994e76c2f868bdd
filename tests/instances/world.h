// The small world the instance-interface tests run in: a repository of fans,
// power supplies, sensors and two interop classes, definition rows and plugin
// records written as SQL, and a runner that loads the built provider over it
// inside a private mount namespace.
#ifndef HALVET_TESTS_INSTANCES_WORLD_H
#define HALVET_TESTS_INSTANCES_WORLD_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"
#include "testcimom/testcimom.h"

namespace instances_test {

// Repository (root/cimv2 unless said otherwise), instances in this order:
//   CIM_Fan fan1 (HalvetPairKey "a"); Halvet_FastFan (a CIM_Fan) fast1 ("a");
//   CIM_Fan fan2 ("b"); CIM_PowerSupply psu1 ("a");
//   CIM_Sensor sensor1 ("a"), sensor2 ("b");
//   root/interop: CIM_IndicationFilter filter1 ("a"),
//                 CIM_ListenerDestinationCIMXML dest1 ("a").
// CIM_Chassis has no instances.
// The association classes Halvet_FanSensor and Halvet_Fan'Sensor have the keys
// Antecedent, Dependent.
extern const std::string_view kRepository;

// One row of table `association`; list members are JSON list texts as the
// helper library stores them (docs/database.md).
struct Definition {
  std::string className = "Halvet_FanSensor";
  std::string nameSpace = "root/cimv2";
  std::string leftClass = "CIM_Fan";
  std::string rightClass = "CIM_Sensor";
  std::string propertyNames = R"(["Antecedent", "Dependent"])";
  std::string propertyTypes = R"(["REF", "REF"])";
  std::string dynamicLeft = R"(["CIM_Fan"])";
  std::string dynamicRight = R"(["CIM_Sensor"])";
};

// The schema of the definition database followed by `sql`: the text of a
// complete definition database.
std::string DatabaseSql(std::string_view sql);
// The INSERT statement of a definition row.
std::string DefinitionSql(const Definition& definition);
// The INSERT statement of a plugin record for one of the test plugins.
std::string PluginSql(std::string_view className, std::string_view kind,
                      halvet::scenario::TestPlugin plugin,
                      std::string_view symbol = halvet::scenario::kTestPluginSymbol);

// What the child of a scenario gets: the session, the object manager, the
// Output and the file the test plugins append their calls to.
using Scene = halvet::scenario::ProviderScene;

// Builds the definition database from the schema plus `sql`, then, in a forked
// child inside a private namespace where it is "/tmp/Association.db" and the
// SFCB client stand-in is bound, loads the repository (plus `moreRepository`
// when not empty) and the provider and runs `body`.
halvet::scenario::IsolatedResult RunWithProvider(
    std::string_view sql, const std::function<int(Scene&)>& body,
    std::string_view moreRepository = {});

// Each delivered item as "<left end>-<right end>": the first key value of the
// references in the keys Antecedent and Dependent ("?" when one is missing).
std::vector<std::string> PairsOf(const testcimom::RecordedResult& result);
// The lines of the plugin log ("" lines dropped).
std::vector<std::string> ReadLines(const std::string& file);
// The items joined with ", " (for readable failure reports).
std::string Join(const std::vector<std::string>& items);

}  // namespace instances_test

#endif
