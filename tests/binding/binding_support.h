// Shared pieces of the binding tests: the scenario files for a choice of
// daemons and client libraries, and a small repository with a class tree.
#ifndef HALVET_TESTS_BINDING_SUPPORT_H
#define HALVET_TESTS_BINDING_SUPPORT_H

#include <memory>
#include <string>

#include "scenario/build_paths.h"
#include "scenario/isolated.h"
#include "testcimom/testcimom.h"

namespace binding_test {

// Which of the four fixed object manager files exist in the scenario.
struct Installed {
  bool zord = false;
  bool zorClient = false;
  bool sfcbd = false;
  bool sfcbClient = false;
};

inline halvet::scenario::ScenarioFiles FilesFor(const Installed& installed) {
  halvet::scenario::ScenarioFiles files;
  files.zordPresent = installed.zord;
  files.sfcbdPresent = installed.sfcbd;
  if (installed.zorClient) files.zorClientLibrary = halvet::scenario::ZorClientStandIn();
  if (installed.sfcbClient) files.sfcbClientLibrary = halvet::scenario::SfcbClientStandIn();
  return files;
}

// Classes of root/cimv2:
//   CIM_ManagedElement
//     CIM_LogicalDevice (registered)
//       CIM_Fan (registered)
//       CIM_Sensor
//         CIM_NumericSensor
//     CIM_Chassis
// and two fans.
inline std::unique_ptr<testcimom::ObjectManager> ClassTree() {
  auto om = std::make_unique<testcimom::ObjectManager>();
  auto add = [&](const char* name, const char* superClass, bool registered) {
    testcimom::ClassDef def;
    def.name = name;
    def.superClass = superClass;
    def.registered = registered;
    def.keys = {"DeviceID", "SystemName"};
    if (superClass[0] != '\0') def.keys.clear();
    om->AddClass(def);
  };
  add("CIM_ManagedElement", "", false);
  add("CIM_LogicalDevice", "CIM_ManagedElement", true);
  add("CIM_Fan", "CIM_LogicalDevice", true);
  add("CIM_Sensor", "CIM_LogicalDevice", false);
  add("CIM_NumericSensor", "CIM_Sensor", false);
  add("CIM_Chassis", "CIM_ManagedElement", false);
  for (const char* id : {"f1", "f2"}) {
    testcimom::Instance fan;
    fan.path.nameSpace = "root/cimv2";
    fan.path.className = "CIM_Fan";
    fan.Set("DeviceID", testcimom::Value::String(id));
    fan.Set("SystemName", testcimom::Value::String("bmc"));
    om->AddInstance(fan);
  }
  om->MakeCurrent();
  return om;
}

}  // namespace binding_test

#endif
