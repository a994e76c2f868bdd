// The test world of the engine tests: its repository and its own fixtures.
#include "world.h"

namespace engine_test {

namespace sc = halvet::scenario;

// Supplies what the engine tests share: a JSON repository, the world built over it, and helpers
// for paths, for the sweep definition with its rows, and for the state after a call. Tests compare
// delivered items with the instances listed here, so adding, renaming or removing one can change
// their results; sensor9, which tests treat as vanished, must stay out. SweepDefinition and
// SweepRow belong together, since the row's values follow the definition's property order.
const std::string_view kRepository = R"({
  "classes": [
    {"name": "CIM_ManagedElement"},
    {"name": "CIM_LogicalDevice", "superclass": "CIM_ManagedElement", "registered": true,
     "keys": ["DeviceID"], "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "CIM_Fan", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "Halvet_FastFan", "superclass": "CIM_Fan"},
    {"name": "CIM_Sensor", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_PowerSupply", "superclass": "CIM_LogicalDevice", "registered": true},
    {"name": "CIM_Chassis", "superclass": "CIM_ManagedElement", "registered": true, "keys": ["Tag"],
     "properties": ["Tag", "HalvetPairKey"]},
    {"name": "Halvet_FanSensor", "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_FanPeer", "keys": ["Peer1", "Peer2"]},
    {"name": "CIM_RegisteredProfile", "namespace": "root/interop", "registered": true,
     "keys": ["InstanceID"], "properties": ["InstanceID", "HalvetPairKey"]},
    {"name": "Halvet_ProfileLink", "namespace": "root/interop", "keys": ["Left", "Right"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan1", "HalvetPairKey": "a"}},
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan2", "HalvetPairKey": "b"}},
    {"class": "Halvet_FastFan", "properties": {"DeviceID": "fast1", "HalvetPairKey": "a"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor1", "HalvetPairKey": "a"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor2", "HalvetPairKey": "b"}},
    {"class": "CIM_PowerSupply", "properties": {"DeviceID": "psu1", "HalvetPairKey": "a"}},
    {"class": "CIM_Chassis", "properties": {"Tag": "chassis1", "HalvetPairKey": "a"}},
    {"class": "CIM_RegisteredProfile", "namespace": "root/interop",
     "properties": {"InstanceID": "p1", "HalvetPairKey": "a"}},
    {"class": "CIM_RegisteredProfile", "namespace": "root/interop",
     "properties": {"InstanceID": "p2", "HalvetPairKey": "b"}}
  ]
})";

// Built from kRepository, which is defined above it and so is initialized first. Both constants
// are visible to other sources only because the header declares them extern; a namespace-scope
// const is otherwise local to its file.
const sc::World kWorld{kRepository, sc::kStaticSourcesSchemaSql, Cimom::kSfcb};

// The key values are themselves paths with quoted keys, so the inner quotes are escaped: fan1
// becomes Antecedent="root/cimv2:CIM_Fan.DeviceID=\"fan1\"". The names are inserted as given, so
// they must not contain quotes or backslashes.
std::string FanSensorPath(std::string_view fan, std::string_view sensor) {
  return "root/cimv2:Halvet_FanSensor.Antecedent=\"root/cimv2:CIM_Fan.DeviceID=\\\"" +
         std::string(fan) + "\\\"\",Dependent=\"root/cimv2:CIM_Sensor.DeviceID=\\\"" +
         std::string(sensor) + "\\\"\"";
}

Definition SweepDefinition() {
  Definition d;
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Since", "Levels"])";
  d.propertyTypes = R"(["REF", "REF", "string", "dateTime", "uint16A"])";
  // Two classes joined by a semicolon form a single entry, so the left list is as long as the
  // right one.
  d.dynamicLeft = R"(["CIM_Fan;CIM_PowerSupply"])";
  d.dynamicRight = R"(["CIM_Sensor"])";
  d.staticLeft = R"(["CIM_Fan"])";
  d.staticRight = R"(["CIM_Sensor"])";
  // Must equal the name of the table that the SQL creates for the sweep rows.
  d.staticSource = "fan_sensor_rows";
  return d;
}

// Returns five values in the order of SweepDefinition's propertyNames; a property added there
// needs a value here too.
StaticRow SweepRow(std::string_view fan, std::string_view sensor) {
  return {RefText("Antecedent", "root/cimv2:CIM_Fan.DeviceID=\"" + std::string(fan) + "\""),
          RefText("Dependent", "root/cimv2:CIM_Sensor.DeviceID=\"" + std::string(sensor) + "\""),
          std::string("stored"), std::string("20240131120000.000000+000"), std::string("1,2")};
}

// Both checks run whatever the first one finds, so one report can show both leftovers.
void CheckLeftClean(Scene& scene, std::string_view what, const host::EngineOutcome& outcome,
                    CMPIUint32 flags) {
  const std::string name(what);
  scene.out.Check(outcome.farEndEmpty, name + ": far-end class list not empty after the call");
  // The order of the tests matters: presence comes before the dereference, and the type before u
  // is read as an unsigned number.
  const bool flagsKept = outcome.invocationFlags && outcome.invocationFlags->type == CMPI_uint32 &&
                         outcome.invocationFlags->u == flags;
  scene.out.Check(flagsKept,
                  name + ": CMPIInvocationFlags not restored to " + std::to_string(flags) +
                      " (now " +
                      (outcome.invocationFlags ? testcimom::ToText(*outcome.invocationFlags)
                                               : std::string("absent")) +
                      ")");
}

}  // namespace engine_test
