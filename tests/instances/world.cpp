// The test world of the instance-interface tests and the scenario runner.
#include "world.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "scenario/database.h"
#include "scenario/temp_dir.h"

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

constexpr std::string_view kSchema = R"(
CREATE TABLE association (
  ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT, RightClass TEXT,
  PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT, StaticRightClasses TEXT,
  DynamicLeftClassList TEXT, DynamicRightClassList TEXT, StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
)";

// An SQL string literal (every single quote doubled).
std::string Literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

std::string FirstKeyText(const testcimom::Value* value) {
  if (value == nullptr || value->ref == nullptr || value->ref->keys.empty()) return "?";
  return value->ref->keys.front().value.text;
}

}  // namespace

std::string DatabaseSql(std::string_view sql) { return std::string(kSchema) + std::string(sql); }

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
  sc::TempDir dir;
  sc::IsolatedResult failed;
  if (!dir.ok()) {
    failed.report = "temporary directory: " + dir.error();
    return failed;
  }
  const std::string database = dir.File("Association.db");
  std::string error;
  if (!sc::BuildDatabase(database, DatabaseSql(sql), &error)) {
    failed.report = "database: " + error;
    return failed;
  }
  sc::ScenarioFiles files;
  files.associationDatabase = database;
  files.sfcbdPresent = true;
  files.sfcbClientLibrary = sc::SfcbClientStandIn();
  const std::string pluginLog = dir.File("plugin.log");
  const std::string extra(moreRepository);
  return sc::RunIsolated(files, [&](sc::Output& out) -> int {
    setenv(std::string(sc::kPluginLogVariable).c_str(), pluginLog.c_str(), 1);
    std::string why;
    std::unique_ptr<testcimom::ObjectManager> om = testcimom::ObjectManager::FromJson(kRepository, &why);
    if (!out.Check(om != nullptr, "repository: " + why)) return 1;
    if (!extra.empty()) {
      why = om->LoadJson(extra);
      if (!out.Check(why.empty(), "more repository: " + why)) return 1;
    }
    std::unique_ptr<sc::ProviderSession> session = sc::ProviderSession::Open(*om, &why);
    if (!out.Check(session != nullptr, "provider: " + why)) return 1;
    Scene run{*session, *om, out, pluginLog};
    return body(run);
  });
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
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

}  // namespace instances_test
