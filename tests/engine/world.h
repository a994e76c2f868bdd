// The small world the engine tests run in: a repository of fans, sensors, a
// chassis and registered profiles, run as a scenario World (scenario/world.h)
// whose definition rows, static-row tables and plugin records the cases write
// as SQL, plus the fixtures only the engine tests use; requests are prepared
// the way an outside component does (tools/host/engine_request.h).
#ifndef HALVET_TESTS_ENGINE_WORLD_H
#define HALVET_TESTS_ENGINE_WORLD_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine_request.h"
#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"
#include "scenario/world.h"
#include "testcimom/testcimom.h"

namespace engine_test {

// Classes of root/cimv2 (registered ones marked *):
//   CIM_ManagedElement
//     CIM_LogicalDevice*  keys DeviceID
//       CIM_Fan*            fan1 (HalvetPairKey "a"), fan2 ("b")
//         Halvet_FastFan    fast1 ("a")
//       CIM_Sensor*         sensor1 ("a"), sensor2 ("b")
//       CIM_PowerSupply*    psu1 ("a")
//     CIM_Chassis*        keys Tag; chassis1 ("a")
//   Halvet_FanSensor      keys Antecedent, Dependent
//   Halvet_FanPeer        keys Peer1, Peer2
// root/interop:
//   CIM_RegisteredProfile* keys InstanceID; p1 ("a"), p2 ("b")
//   Halvet_ProfileLink     keys Left, Right
extern const std::string_view kRepository;

// Paths of the instances.
inline constexpr const char kFan1[] = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";
inline constexpr const char kFan2[] = R"(root/cimv2:CIM_Fan.DeviceID="fan2")";
inline constexpr const char kSensor1[] = R"(root/cimv2:CIM_Sensor.DeviceID="sensor1")";
inline constexpr const char kSensor2[] = R"(root/cimv2:CIM_Sensor.DeviceID="sensor2")";
inline constexpr const char kProfile1[] = R"(root/interop:CIM_RegisteredProfile.InstanceID="p1")";

// The path of a Halvet_FanSensor instance with the two references.
std::string FanSensorPath(std::string_view fan, std::string_view sensor);

// The definition rows, plugin records and static-row tables of the shared
// world, and its reading back of what was delivered.
using namespace halvet::scenario::case_names;

// The definition the fault sweeps run over: Halvet_FanSensor with the extra
// properties Label (string), Since (dateTime) and Levels (uint16A), dynamic
// pairing of CIM_Fan or CIM_PowerSupply with CIM_Sensor, and static rows of
// CIM_Fan with CIM_Sensor in table "fan_sensor_rows".
Definition SweepDefinition();
// A row of "fan_sensor_rows" pairing fan `fan` with sensor `sensor`: its
// Antecedent and Dependent, Label "stored", a fixed Since and Levels "1,2".
StaticRow SweepRow(std::string_view fan, std::string_view sensor);

// Which object manager the provider finds.
using Cimom = halvet::scenario::ObjectManagerKind;

// What the child of a scenario gets: the session, the object manager, the
// Output and the file the test plugins append their calls to.
using Scene = halvet::scenario::ProviderScene;

// The engine tests' world: the repository above over the definition schema
// with the table of static-row sources, under SFCB unless a run names another.
extern const halvet::scenario::World kWorld;

// An exported function of the loaded provider (nullptr when absent).
template <typename F>
F Function(const Scene& scene, const char* name) {
  return reinterpret_cast<F>(scene.session.Symbol<void>(name));
}

// Checks the state every engine call must leave: the far-end class list
// empty and "CMPIInvocationFlags" at the value the call brought (`flags`).
void CheckLeftClean(Scene& scene, std::string_view what, const host::EngineOutcome& outcome,
                    CMPIUint32 flags = 0);

}  // namespace engine_test

#endif
