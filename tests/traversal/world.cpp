// The test world of the association-interface tests and the scenario runner.
#include "world.h"

#include <algorithm>

namespace traversal_test {

namespace sc = halvet::scenario;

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

namespace {

std::string Literal(std::string_view text) { return sc::SqlLiteral(text); }

}  // namespace

Definition FanSensor() { return Definition{}; }

Definition FanPeer() {
  Definition d;
  d.className = "Halvet_FanPeer";
  d.rightClass = "CIM_Fan";
  d.propertyNames = R"(["Peer1", "Peer2"])";
  d.dynamicRight = R"(["CIM_Fan"])";
  return d;
}

Definition FanChassis() {
  Definition d;
  d.className = "Halvet_FanChassis";
  d.rightClass = "CIM_Chassis";
  d.propertyNames = R"(["Part", "Whole"])";
  d.dynamicRight = R"(["CIM_Chassis"])";
  return d;
}

std::string DefinitionSql(const Definition& d) {
  return "INSERT INTO association VALUES (" + Literal(d.className) + ", 'root/cimv2', " +
         Literal(d.leftClass) + ", " + Literal(d.rightClass) + ", " + Literal(d.propertyNames) +
         ", " + Literal(d.propertyTypes) + ", '[]', '[]', " + Literal(d.dynamicLeft) + ", " +
         Literal(d.dynamicRight) + ", NULL);\n";
}

std::string PluginSql(std::string_view className, sc::TestPlugin plugin, std::string_view kind) {
  return "INSERT INTO plugins VALUES (" + Literal(className) + ", " + Literal(kind) + ", " +
         Literal(sc::TestPluginPath(plugin)) + ", " + Literal(sc::kTestPluginSymbol) + ");\n";
}

const char* CimomName(Cimom cimom) {
  switch (cimom) {
    case Cimom::kZor: return "zor";
    case Cimom::kSfcb: return "SFCB";
    case Cimom::kNone: return "no client";
  }
  return "?";
}

sc::IsolatedResult RunWithProvider(std::string_view sql, Cimom cimom,
                                   const std::function<int(Scene&)>& body) {
  return sc::RunProviderScenario(sc::ObjectManagerFiles(cimom),
                                 std::string(sc::kDefinitionSchemaSql) + std::string(sql),
                                 {kRepository}, body);
}

std::vector<std::string> ItemsOf(const testcimom::RecordedResult& result) {
  return sc::ShortItems(result);
}

std::string Join(const std::vector<std::string>& items) { return sc::JoinItems(items); }

std::vector<std::string> ReadLines(const std::string& file) {
  return sc::ReadNonEmptyLines(file);
}

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kAssociatorNames: return "AssociatorNames";
    case Operation::kAssociators: return "Associators";
    case Operation::kReferenceNames: return "ReferenceNames";
    case Operation::kReferences: return "References";
  }
  return "?";
}

sc::CallResult Call(sc::ProviderSession& session, Operation operation, std::string_view path,
                    const sc::AssocFilter& filter, const sc::PropertyList& properties,
                    const sc::CallOptions& options) {
  switch (operation) {
    case Operation::kAssociatorNames: return session.AssociatorNames(path, filter, options);
    case Operation::kAssociators: return session.Associators(path, filter, properties, options);
    case Operation::kReferenceNames: return session.ReferenceNames(path, filter, options);
    case Operation::kReferences: return session.References(path, filter, properties, options);
  }
  return {};
}

}  // namespace traversal_test
