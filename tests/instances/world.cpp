// The test world of the instance-interface tests: its repository and the
// reading of delivered pairs.
#include "world.h"

namespace instances_test {

namespace sc = halvet::scenario;

// The HalvetPairKey values decide which pairs the pair-key plugin accepts, and the order of the
// instances shows in the expected output. An added or reordered instance can therefore change what
// the tests expect, and the listing in world.h must be kept in step. The quote in
// Halvet_Fan'Sensor has to be doubled inside an SQL string.
const std::string_view kRepository = R"({
  "classes": [
    {"name": "CIM_Fan", "keys": ["DeviceID"], "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "Halvet_FastFan", "superclass": "CIM_Fan", "properties": ["Speed"]},
    {"name": "CIM_PowerSupply", "keys": ["DeviceID"], "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "CIM_Sensor", "keys": ["DeviceID"], "properties": ["DeviceID", "HalvetPairKey"]},
    {"name": "CIM_Chassis", "keys": ["DeviceID"], "properties": ["DeviceID"]},
    {"name": "Halvet_FanSensor", "keys": ["Antecedent", "Dependent"]},
    {"name": "Halvet_Fan'Sensor", "keys": ["Antecedent", "Dependent"]},
    {"name": "CIM_IndicationFilter", "namespace": "root/interop", "keys": ["Name"],
     "properties": ["Name", "HalvetPairKey"]},
    {"name": "CIM_ListenerDestinationCIMXML", "namespace": "root/interop", "keys": ["Name"],
     "properties": ["Name", "HalvetPairKey"]}
  ],
  "instances": [
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan1", "HalvetPairKey": "a"}},
    {"class": "Halvet_FastFan", "properties": {"DeviceID": "fast1", "HalvetPairKey": "a",
                                               "Speed": {"type": "uint32", "value": 9000}}},
    {"class": "CIM_Fan", "properties": {"DeviceID": "fan2", "HalvetPairKey": "b"}},
    {"class": "CIM_PowerSupply", "properties": {"DeviceID": "psu1", "HalvetPairKey": "a"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor1", "HalvetPairKey": "a"}},
    {"class": "CIM_Sensor", "properties": {"DeviceID": "sensor2", "HalvetPairKey": "b"}},
    {"class": "CIM_IndicationFilter", "namespace": "root/interop",
     "properties": {"Name": "filter1", "HalvetPairKey": "a"}},
    {"class": "CIM_ListenerDestinationCIMXML", "namespace": "root/interop",
     "properties": {"Name": "dest1", "HalvetPairKey": "a"}}
  ]
})";

const sc::World kWorld{kRepository, {}, sc::ObjectManagerKind::kSfcb};

namespace {

std::string FirstKeyText(const testcimom::Value* value) {
  // The order of the tests matters: each guards the next access, and front() on an empty key list
  // would be undefined.
  if (value == nullptr || value->ref == nullptr || value->ref->keys.empty()) return "?";
  // Only the first key is read, which is enough because every end class here has a single key,
  // DeviceID or Name.
  return value->ref->keys.front().value.text;
}

}  // namespace

// Reads the keys of each item's path and not the instance's properties. The delivery order and
// duplicates are kept, so a pair delivered twice shows up twice; a path without Dependent gives
// "fan1-?".
std::vector<std::string> PairsOf(const testcimom::RecordedResult& result) {
  std::vector<std::string> pairs;
  for (const testcimom::Delivered& item : result.items) {
    pairs.push_back(FirstKeyText(item.path.Key("Antecedent")) + "-" +
                    FirstKeyText(item.path.Key("Dependent")));
  }
  return pairs;
}

}  // namespace instances_test
