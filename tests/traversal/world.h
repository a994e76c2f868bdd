// The small world the association-interface tests run in: a repository of
// fans, sensors, a chassis and two registered profiles, run as a scenario
// World (scenario/world.h) under a chosen object manager, whose definition
// rows and plugin records the cases write as SQL; plus the filters and the
// four operations the cases name.
#ifndef HALVET_TESTS_TRAVERSAL_WORLD_H
#define HALVET_TESTS_TRAVERSAL_WORLD_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "scenario/provider_scenario.h"
#include "scenario/provider_session.h"
#include "scenario/world.h"
#include "testcimom/testcimom.h"

namespace traversal_test {

// Classes of root/cimv2 (registered ones marked *):
//   CIM_ManagedElement
//     CIM_LogicalDevice*  keys DeviceID
//       CIM_Fan*            fan1 (HalvetPairKey "a"), fan2 ("b")
//       CIM_Sensor*         sensor1 ("a"), sensor2 ("b")
//     CIM_Chassis*        keys Tag; chassis1 ("a")
//   CIM_Dependency*     keys Antecedent, Dependent
//     Halvet_FanSensor*     (Antecedent, Dependent)
//     Halvet_O'FanSensor    (Antecedent, Dependent)
//   <64-character prefix>_Base*  keys Antecedent, Dependent
//     <64-character prefix>_Twin*
//   Halvet_FanPeer      keys Peer1, Peer2
//   Halvet_FanChassis   keys Part, Whole
// root/interop:
//   CIM_RegisteredProfile* keys InstanceID; p1 ("a"), p2 ("b")
//   Halvet_ProfileLink     keys Left, Right
extern const std::string_view kRepository;

// Paths of the instances.
inline constexpr const char kFan1[] = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";
inline constexpr const char kFan2[] = R"(root/cimv2:CIM_Fan.DeviceID="fan2")";
inline constexpr const char kSensor1[] = R"(root/cimv2:CIM_Sensor.DeviceID="sensor1")";
inline constexpr const char kChassis1[] = R"(root/cimv2:CIM_Chassis.Tag="chassis1")";
inline constexpr const char kProfile1[] = R"(root/interop:CIM_RegisteredProfile.InstanceID="p1")";

// The definition rows, plugin records and static-row tables of the shared
// world, and its reading back of what was delivered.
using namespace halvet::scenario::case_names;

// The definition rows the tests build on.
Definition FanSensor();   // CIM_Fan -> CIM_Sensor, one entry
Definition FanChassis();  // CIM_Fan -> CIM_Chassis (Part, Whole)

// Which object manager the provider finds.
using Cimom = halvet::scenario::ObjectManagerKind;
const char* CimomName(Cimom cimom);

// What the child of a scenario gets: the session, the object manager, the
// Output and the file the test plugins append their calls to.
using Scene = halvet::scenario::ProviderScene;

// The association-interface tests' world: the repository above over the
// definition schema, under SFCB unless a run names another.
extern const halvet::scenario::World kWorld;

// The filters of an association call, with defaults so that a case names
// only those it sets; converts to the session's filter.
struct Filter {
  std::optional<std::string> assocClass = std::nullopt;
  std::optional<std::string> resultClass = std::nullopt;
  std::optional<std::string> role = std::nullopt;
  std::optional<std::string> resultRole = std::nullopt;
  operator halvet::scenario::AssocFilter() const {
    halvet::scenario::AssocFilter filter;
    filter.assocClass = assocClass;
    filter.resultClass = resultClass;
    filter.role = role;
    filter.resultRole = resultRole;
    return filter;
  }
};

// The four association operations.
enum class Operation { kAssociatorNames, kAssociators, kReferenceNames, kReferences };
const char* OperationName(Operation operation);
// Makes the call; References and ReferenceNames read only resultClass and
// role of `filter`.
halvet::scenario::CallResult Call(halvet::scenario::ProviderSession& session, Operation operation,
                                  std::string_view path,
                                  const halvet::scenario::AssocFilter& filter = {},
                                  const halvet::scenario::PropertyList& properties = {},
                                  const halvet::scenario::CallOptions& options = {});

}  // namespace traversal_test

#endif
