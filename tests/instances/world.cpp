// The test world of the instance-interface tests and the scenario runner.
#include "world.h"

namespace instances_test {

namespace sc = halvet::scenario;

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

namespace {

std::string Literal(std::string_view text) { return sc::SqlLiteral(text); }

std::string FirstKeyText(const testcimom::Value* value) {
  if (value == nullptr || value->ref == nullptr || value->ref->keys.empty()) return "?";
  return value->ref->keys.front().value.text;
}

}  // namespace

std::string DatabaseSql(std::string_view sql) {
  return std::string(sc::kDefinitionSchemaSql) + std::string(sql);
}

std::string DefinitionSql(const Definition& d) {
  return "INSERT INTO association VALUES (" + Literal(d.className) + ", " + Literal(d.nameSpace) +
         ", " + Literal(d.leftClass) + ", " + Literal(d.rightClass) + ", " +
         Literal(d.propertyNames) + ", " + Literal(d.propertyTypes) + ", '[]', '[]', " +
         Literal(d.dynamicLeft) + ", " + Literal(d.dynamicRight) + ", NULL);\n";
}

std::string PluginSql(std::string_view className, std::string_view kind, sc::TestPlugin plugin,
                      std::string_view symbol) {
  return "INSERT INTO plugins VALUES (" + Literal(className) + ", " + Literal(kind) + ", " +
         Literal(sc::TestPluginPath(plugin)) + ", " + Literal(symbol) + ");\n";
}

sc::IsolatedResult RunWithProvider(std::string_view sql, const std::function<int(Scene&)>& body,
                                   std::string_view moreRepository) {
  // The instance interface is tested under SFCB only.
  return sc::RunProviderScenario(sc::ObjectManagerFiles(sc::ObjectManagerKind::kSfcb),
                                 DatabaseSql(sql), {kRepository, moreRepository}, body);
}

std::vector<std::string> PairsOf(const testcimom::RecordedResult& result) {
  std::vector<std::string> pairs;
  for (const testcimom::Delivered& item : result.items) {
    pairs.push_back(FirstKeyText(item.path.Key("Antecedent")) + "-" +
                    FirstKeyText(item.path.Key("Dependent")));
  }
  return pairs;
}

std::vector<std::string> ReadLines(const std::string& file) {
  return sc::ReadNonEmptyLines(file);
}

std::string Join(const std::vector<std::string>& items) { return sc::JoinItems(items); }

}  // namespace instances_test
