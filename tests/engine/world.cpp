// The test world of the engine tests and the scenario runner.
#include "world.h"

#include <algorithm>

namespace engine_test {

namespace sc = halvet::scenario;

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

namespace {

// The table of static-row sources the engine tests add to the standard schema.
constexpr std::string_view kStaticSourcesSql =
    "CREATE TABLE static_sources (Source TEXT, ClassName TEXT);\n";

std::string Literal(std::string_view text) { return sc::SqlLiteral(text); }

// An SQL identifier in double quotes.
std::string Identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string FanSensorPath(std::string_view fan, std::string_view sensor) {
  return "root/cimv2:Halvet_FanSensor.Antecedent=\"root/cimv2:CIM_Fan.DeviceID=\\\"" +
         std::string(fan) + "\\\"\",Dependent=\"root/cimv2:CIM_Sensor.DeviceID=\\\"" +
         std::string(sensor) + "\\\"\"";
}

std::string DefinitionSql(const Definition& d) {
  return "INSERT INTO association VALUES (" + Literal(d.className) + ", " + Literal(d.nameSpace) +
         ", " + Literal(d.leftClass) + ", " + Literal(d.rightClass) + ", " +
         Literal(d.propertyNames) + ", " + Literal(d.propertyTypes) + ", " + Literal(d.staticLeft) +
         ", " + Literal(d.staticRight) + ", " + Literal(d.dynamicLeft) + ", " +
         Literal(d.dynamicRight) + ", " +
         (d.staticSource ? Literal(*d.staticSource) : std::string("NULL")) + ");\n";
}

std::string PluginSql(std::string_view className, sc::TestPlugin plugin) {
  return "INSERT INTO plugins VALUES (" + Literal(className) + ", 'Dynamic', " +
         Literal(sc::TestPluginPath(plugin)) + ", " + Literal(sc::kTestPluginSymbol) + ");\n";
}

std::string StaticTableSql(std::string_view table, std::string_view className,
                           const std::vector<std::string>& columns,
                           const std::vector<StaticRow>& rows) {
  std::string sql = "CREATE TABLE " + Identifier(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + Identifier(columns[i]) + " TEXT";
  }
  sql += ");\nINSERT INTO static_sources VALUES (" + Literal(table) + ", " + Literal(className) +
         ");\n";
  for (const StaticRow& row : rows) {
    sql += "INSERT INTO " + Identifier(table) + " VALUES (";
    for (std::size_t i = 0; i < row.size(); ++i) {
      sql += (i == 0 ? "" : ", ") + (row[i] ? Literal(*row[i]) : std::string("NULL"));
    }
    sql += ");\n";
  }
  return sql;
}

std::string RefText(std::string_view name, std::string_view path) {
  return std::string(name) + "=" + std::string(path);
}

Definition SweepDefinition() {
  Definition d;
  d.propertyNames = R"(["Antecedent", "Dependent", "Label", "Since", "Levels"])";
  d.propertyTypes = R"(["REF", "REF", "string", "dateTime", "uint16A"])";
  d.dynamicLeft = R"(["CIM_Fan;CIM_PowerSupply"])";
  d.dynamicRight = R"(["CIM_Sensor"])";
  d.staticLeft = R"(["CIM_Fan"])";
  d.staticRight = R"(["CIM_Sensor"])";
  d.staticSource = "fan_sensor_rows";
  return d;
}

StaticRow SweepRow(std::string_view fan, std::string_view sensor) {
  return {RefText("Antecedent", "root/cimv2:CIM_Fan.DeviceID=\"" + std::string(fan) + "\""),
          RefText("Dependent", "root/cimv2:CIM_Sensor.DeviceID=\"" + std::string(sensor) + "\""),
          std::string("stored"), std::string("20240131120000.000000+000"), std::string("1,2")};
}

sc::IsolatedResult RunWithProvider(std::string_view sql, Cimom cimom,
                                   const std::function<int(Scene&)>& body) {
  const std::string database =
      std::string(sc::kDefinitionSchemaSql) + std::string(kStaticSourcesSql) + std::string(sql);
  return sc::RunProviderScenario(sc::ObjectManagerFiles(cimom), database, {kRepository}, body);
}

std::vector<std::string> ItemsOf(const testcimom::RecordedResult& result) {
  return sc::ShortItems(result);
}

std::string Join(const std::vector<std::string>& items) { return sc::JoinItems(items); }

std::vector<std::string> ReadLines(const std::string& file) {
  return sc::ReadNonEmptyLines(file);
}

void CheckLeftClean(Scene& scene, std::string_view what, const host::EngineOutcome& outcome,
                    CMPIUint32 flags) {
  const std::string name(what);
  scene.out.Check(outcome.farEndEmpty, name + ": far-end class list not empty after the call");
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
