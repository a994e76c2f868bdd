// The small world the instance-interface tests run in: a repository of fans,
// power supplies, sensors and two interop classes, run as a scenario World
// (scenario/world.h) whose definition rows and plugin records the cases write
// as SQL, and the reading of delivered pairs.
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
#include "scenario/world.h"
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

// The definition rows, plugin records and static-row tables of the shared
// world, and its reading back of what was delivered.
using namespace halvet::scenario::case_names;

// What the child of a scenario gets: the session, the object manager, the
// Output and the file the test plugins append their calls to.
using Scene = halvet::scenario::ProviderScene;

// The instance-interface tests' world: the repository above over the
// definition schema. The instance interface is tested under SFCB only.
extern const halvet::scenario::World kWorld;

// Each delivered item as "<left end>-<right end>": the first key value of the
// references in the keys Antecedent and Dependent ("?" when one is missing).
std::vector<std::string> PairsOf(const testcimom::RecordedResult& result);

}  // namespace instances_test

#endif
