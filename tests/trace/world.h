// The small world the trace tests run in: a repository of two fans and a
// sensor, the read operations put to the built provider, the setting that
// switches its trace on (set in the test process before a scenario forks, so
// that the provider's factories read it), and the trace a session recorded,
// one line per message.
#ifndef HALVET_TESTS_TRACE_WORLD_H
#define HALVET_TESTS_TRACE_WORLD_H

#include <map>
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

namespace trace_test {

namespace sc = halvet::scenario;
using namespace halvet::scenario::case_names;

// root/cimv2 under SFCB:
//   CIM_ManagedElement
//     CIM_LogicalDevice (keys DeviceID)
//       CIM_Fan fan1 (HalvetPairKey "a"), fan2 ("b")
//       CIM_Sensor sensor1 ("a")
//   Halvet_FanSensor (keys Antecedent, Dependent)
//   Halvet_FanPeer (keys Peer1, Peer2)
extern const std::string_view kRepository;
extern const sc::World kWorld;

inline constexpr const char kFan1[] = R"(root/cimv2:CIM_Fan.DeviceID="fan1")";
inline constexpr const char kFanSensorClass[] = "root/cimv2:Halvet_FanSensor";
// The Halvet_FanSensor instance of fan1 and sensor1.
extern const std::string kFanSensorPath;

// The component every trace message of the provider names.
inline constexpr const char kComponent[] = "Halvet_AssociationProvider";
// The environment setting the provider's factories read for the trace level.
inline constexpr const char kTraceSetting[] = "HALVET_ASSOCIATION_TRACE";

// Sets kTraceSetting in this process to `value` (nullopt: unset) for the
// guard's life, then puts back what was there. Scenarios started meanwhile
// inherit it.
class TraceSetting {
 public:
  explicit TraceSetting(const std::optional<std::string>& value);
  TraceSetting(const TraceSetting&) = delete;
  TraceSetting& operator=(const TraceSetting&) = delete;
  ~TraceSetting();

 private:
  std::optional<std::string> previous_;
};

// The seven read operations.
enum class Operation {
  kEnumerateInstanceNames,
  kEnumerateInstances,
  kGetInstance,
  kAssociatorNames,
  kAssociators,
  kReferenceNames,
  kReferences,
};
const char* OperationName(Operation operation);

// Makes the call; the instance operations read no filter, References and
// ReferenceNames only its assocClass (as their result class) and role.
sc::CallResult Call(sc::ProviderSession& session, Operation operation, std::string_view path,
                    const sc::AssocFilter& filter = {}, const sc::CallOptions& options = {});

// Every trace message the object manager recorded so far, as
// "<level> <text>" ("info ...", "verbose ..."), in order. A message that
// names another component fails a check in `out`.
std::vector<std::string> TraceLines(const testcimom::ObjectManager& om, sc::Output& out);

// `text` with each key of `names` ("{accept}") replaced by its value.
std::string Expand(std::string text, const std::map<std::string, std::string>& names);

// The report lines of a scenario that start with `prefix`, the prefix cut off.
std::vector<std::string> ReportLines(const sc::IsolatedResult& result, std::string_view prefix);

}  // namespace trace_test

#endif
