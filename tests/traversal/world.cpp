// The test world of the association-interface tests: its repository and its
// own fixtures.
#include "world.h"

#include <algorithm>

namespace traversal_test {

namespace sc = halvet::scenario;

// The JSON that the object manager's classes and instances come from; a class stands after its
// superclass here. Instances on both sides of an association share a HalvetPairKey: fan1, sensor1,
// chassis1 and p1 carry "a", fan2, sensor2 and p2 carry "b", and no chassis has "b", so fan2 has
// no chassis with its key. The _Base and _Twin names agree in their first 65 characters, so cut at
// 64 they would be equal. The raw string ends at the first closing parenthesis followed by a
// double quote, so the JSON must not contain that pair.
const std::string_view kRepository = R"({
  "classes": [
    {"name": "CIM_ManagedElement"},
    {"name": "CIM_LogicalDevice", "superclass": "CIM_ManagedElement", "registered": true,
     "keys": ["DeviceID"], "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "CIM_Fan", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_Sensor", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_Chassis", "superclass": "CIM_ManagedElement", "registered": true, "keys": ["Tag"],
     "properties": ["Tag", "HalvetPairKey"]},
    {"name": "CIM_Dependency", "registered": true, "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_FanSensor", "superclass": "CIM_Dependency", "registered": true,
     "properties": ["Label"]},
    {"name": "Halvet_O'FanSensor", "superclass": "CIM_Dependency"},
    {"name": "Halvet_AssociationWithANameThatRunsOnPastSixtyFourCharactersLong_Base",
     "registered": true, "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_AssociationWithANameThatRunsOnPastSixtyFourCharactersLong_Twin",
     "superclass": "Halvet_AssociationWithANameThatRunsOnPastSixtyFourCharactersLong_Base",
     "registered": true},
    {"name": "Halvet_FanPeer", "keys": ["Peer1", "Peer2"]},
    {"name": "Halvet_FanChassis", "keys": ["Part", "Whole"]},
    {"name": "CIM_RegisteredProfile", "namespace": "root/interop", "registered": true,
     "keys": ["InstanceID"], "properties": ["InstanceID", "HalvetPairKey"]},
    {"name": "Halvet_ProfileLink", "namespace": "root/interop", "keys": ["Left", "Right"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan1", "HalvetPairKey": "a"}},
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan2", "HalvetPairKey": "b"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor1", "HalvetPairKey": "a"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor2", "HalvetPairKey": "b"}},
    {"class": "CIM_Chassis", "properties": {"Tag": "chassis1", "HalvetPairKey": "a"}},
    {"class": "CIM_RegisteredProfile", "namespace": "root/interop",
     "properties": {"InstanceID": "p1", "HalvetPairKey": "a"}},
    {"class": "CIM_RegisteredProfile", "namespace": "root/interop",
     "properties": {"InstanceID": "p2", "HalvetPairKey": "b"}}
  ]
})";

// Takes its text from kRepository, which must stay defined above it: objects in one source file
// are initialised in the order of their definitions.
const sc::World kWorld{kRepository};

// The row consists wholly of Definition's member defaults, so changing one of those defaults
// changes every case built on this row.
Definition FanSensor() { return Definition{}; }

Definition FanChassis() {
  // Only the fields that differ from the defaults are set; the left side stays as in FanSensor.
  Definition d;
  d.className = "Halvet_FanChassis";
  d.rightClass = "CIM_Chassis";
  // The names are the two keys that Halvet_FanChassis declares in kRepository, so the two places
  // must change together.
  d.propertyNames = R"(["Part", "Whole"])";
  d.dynamicRight = R"(["CIM_Chassis"])";
  return d;
}

const char* CimomName(Cimom cimom) {
  switch (cimom) {
    case Cimom::kZor:
      return "zor";
    case Cimom::kSfcb:
      return "SFCB";
    case Cimom::kNone:
      return "no client";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new enumerator lacks its case.
  return "?";
}

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kAssociatorNames:
      return "AssociatorNames";
    case Operation::kAssociators:
      return "Associators";
    case Operation::kReferenceNames:
      return "ReferenceNames";
    case Operation::kReferences:
      return "References";
  }
  return "?";
}

sc::CallResult Call(sc::ProviderSession& session, Operation operation, std::string_view path,
                    const sc::AssocFilter& filter, const sc::PropertyList& properties,
                    const sc::CallOptions& options) {
  // The two name operations have no property list to pass on, so `properties` is dropped for them
  // without notice; `filter` and `options` go to all four.
  switch (operation) {
    case Operation::kAssociatorNames:
      return session.AssociatorNames(path, filter, options);
    case Operation::kAssociators:
      return session.Associators(path, filter, properties, options);
    case Operation::kReferenceNames:
      return session.ReferenceNames(path, filter, options);
    case Operation::kReferences:
      return session.References(path, filter, properties, options);
  }
  // A value outside the enumerators makes no call and yields a value-initialised result.
  return {};
}

}  // namespace traversal_test
