// The demo tour over this build: it ends well, and each step shows exactly the
// answers the demo repository, database and plugin must give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tour_output.h"

namespace demotest {
namespace {

// Object paths as the host prints them.
std::string System(std::string_view name) {
  return "root/cimv2:CIM_ComputerSystem.Name=\"" + std::string(name) + "\"";
}
std::string Device(std::string_view cls, std::string_view id, std::string_view system = "host") {
  return "root/cimv2:" + std::string(cls) + ".DeviceID=\"" + std::string(id) + "\",SystemName=\"" +
         std::string(system) + "\"";
}
std::string Profile(std::string_view id) {
  return "root/interop:CIM_RegisteredProfile.InstanceID=\"" + std::string(id) + "\"";
}

// A path as the quoted value of a reference key: '"' and '\' escaped.
std::string Quoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// An association instance's path; the host prints keys sorted by name, and
// every demo class names its left reference first in that order too.
std::string Association(std::string_view cls, std::string_view left, const std::string& leftPath,
                        std::string_view right, const std::string& rightPath) {
  return "root/cimv2:" + std::string(cls) + "." + std::string(left) + "=" + Quoted(leftPath) + "," +
         std::string(right) + "=" + Quoted(rightPath);
}
std::string SystemDevice(const std::string& device) {
  return Association("CIM_SystemDevice", "GroupComponent", System("host"), "PartComponent", device);
}
std::string AssociatedSensor(const std::string& sensor, const std::string& device) {
  return Association("CIM_AssociatedSensor", "Antecedent", sensor, "Dependent", device);
}
std::string ConformsToProfile(const std::string& profile, const std::string& element) {
  return Association("CIM_ElementConformsToProfile", "ConformantStandard", profile,
                     "ManagedElement", element);
}

const std::string kFan1 = Device("CIM_Fan", "fan1");
const std::string kFan2 = Device("CIM_Fan", "fan2");
const std::string kPsu1 = Device("CIM_PowerSupply", "psu1");
const std::string kPsu2 = Device("CIM_PowerSupply", "psu2");
const std::string kFan1Speed = Device("CIM_NumericSensor", "fan1-speed");
const std::string kFan2Speed = Device("CIM_NumericSensor", "fan2-speed");
const std::string kPsu1Temp = Device("CIM_NumericSensor", "psu1-temp");

// One reference of the -nl form: "-<role>=<quoted path>".
std::string ReferenceLine(std::string_view role, const std::string& path) {
  std::string line(1, '-');
  line += role;
  line += '=';
  line += Quoted(path);
  return line;
}

// The -nl form of one association instance: its path, then each reference.
std::vector<std::string> PerLine(const std::string& path, std::string_view left,
                                 const std::string& leftPath, std::string_view right,
                                 const std::string& rightPath) {
  return {path, ReferenceLine(left, leftPath), ReferenceLine(right, rightPath)};
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// show-stores, normalised: the CIM-XML store with its one filter and the
// given subscription lines, then the IPMI tables with entry 2 as given.
std::vector<std::string> Stores(std::vector<std::string> subscriptions, std::string alertEntry2) {
  std::vector<std::string> out = {
      "CIM-XML subscription store: subscriptions.db", "filters: 1",
      R"(Name="IndicationFilter:CIMXML-FanFailure" Value1=1 Value2=2 Value3=3)",
      "subscriptions: " + std::to_string(subscriptions.size())};
  out.insert(out.end(), subscriptions.begin(), subscriptions.end());
  const std::vector<std::string> ipmi = {
      "IPMI state file: ipmi.state",
      "alert policy table: 4 entries",
      "1: 18 11 00 policy 1, enabled, action 0, channel 1, destination 1, string key 0",
      std::move(alertEntry2),
      "3: 00 00 00 free",
      "4: 00 00 00 free",
      "event filter table: 8 entries, those not all zero:",
      "7: c0 01 03 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 00 alert policy 3"};
  out.insert(out.end(), ipmi.begin(), ipmi.end());
  return out;
}

struct StepCase {
  const char* name;  // test name
  int number;
  const char* title;
  int commands;
  std::vector<std::string> output;  // exact, normalised as TourStep says
};

// Step 18's trace line for each pairing of the entry (fans, then power
// supplies, with the computer systems): the plugin that names a condition
// its library lacks is no plugin.
constexpr const char* kNoPlugin =
    "trace verbose Halvet_AssociationProvider: no plugin for CIM_SystemDevice: \"PLUGIN\" not "
    "loaded: condition \"SystemDeviceConditon\" not found";

std::vector<StepCase> StepCases() {
  return {
      {"PluginTableHasOneConditionPerClass",
       1,
       "The plugin table",
       1,
       {"plugin table: loaded, 3 entries", "# class kind library symbol opened condition why not",
        "0 CIM_SystemDevice Dynamic PLUGIN SystemDeviceCondition yes yes -",
        "1 CIM_AssociatedSensor Dynamic PLUGIN AssociatedSensorCondition yes yes -",
        "2 CIM_ElementConformsToProfile Dynamic PLUGIN ConformsToProfileCondition yes yes -"}},
      {"SystemDevicePairsTheHostWithItsFourDevices",
       2,
       "Enumerate the names of CIM_SystemDevice",
       1,
       {SystemDevice(kFan1), SystemDevice(kFan2), SystemDevice(kPsu1), SystemDevice(kPsu2)}},
      {"AssociatedSensorPairsEachSensorWithTheDeviceItNames", 3,
       "Enumerate the instances of CIM_AssociatedSensor", 1,
       Joined({PerLine(AssociatedSensor(kFan1Speed, kFan1), "Antecedent", kFan1Speed, "Dependent",
                       kFan1),
               PerLine(AssociatedSensor(kFan2Speed, kFan2), "Antecedent", kFan2Speed, "Dependent",
                       kFan2),
               PerLine(AssociatedSensor(kPsu1Temp, kPsu1), "Antecedent", kPsu1Temp, "Dependent",
                       kPsu1)})},
      {"GetInstanceDeliversTheRequestedInstance",
       4,
       "Get one association instance",
       1,
       {AssociatedSensor(kFan1Speed, kFan1) + " Antecedent=" + Quoted(kFan1Speed) +
        ",Dependent=" + Quoted(kFan1)}},
      {"FanHasItsSystemSensorAndProfile",
       5,
       "Associator names of the front fan",
       1,
       {System("host"), kFan1Speed, Profile("DMTF:Fan")}},
      {"AssociationClassFilterLeavesTheSensorInstance",
       6,
       "Associators of the front fan through CIM_AssociatedSensor only",
       1,
       {kFan1Speed + R"( DeviceID="fan1-speed",SystemName="host",ElementName="Front fan speed",)"
                     R"(SensorType=5,BaseUnits=19,CurrentReading=5280,MonitoredDeviceID="fan1")"}},
      {"FanIsNamedByThreeAssociations",
       7,
       "Reference names of the front fan",
       1,
       {SystemDevice(kFan1), AssociatedSensor(kFan1Speed, kFan1),
        ConformsToProfile(Profile("DMTF:Fan"), kFan1)}},
      {"ProfileReferenceCrossesIntoInterop", 8,
       "References of the front fan in CIM_ElementConformsToProfile", 1,
       PerLine(ConformsToProfile(Profile("DMTF:Fan"), kFan1), "ConformantStandard",
               Profile("DMTF:Fan"), "ManagedElement", kFan1)},
      {"EngineServesTheStoredBaseServerRow",
       9,
       "The exported engine serves a stored row",
       1,
       {Profile("DMTF:Base Server"), "GetAssociatedInstances: 0", "errorCode: 0",
        "errorMessage: (none)"}},
      {"StoresStartWithAFilterAndFreeAlertEntries", 11, "The subscription stores before", 1,
       Stores({}, "2: 00 00 00 free")},
      {"CimxmlCreateDeliversThePath",
       12,
       "Create a CIM-XML subscription",
       1,
       {R"(root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:CIMXML-FanFailure\"",Handler="root/interop:CIM_ListenerDestinationCIMXML.Name=\"console\"")"}},
      {"SnmpCreateDeliversThePath",
       13,
       "Create an SNMP subscription",
       1,
       {R"(root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:IPMIPEF-3-7\"",Handler="root/interop:CIM_ListenerDestinationSNMP.Name=\"snmp:01:2\"")"}},
      {"CreatesWroteARecordAndAnAlertEntry", 14, "The subscription stores after the creates", 1,
       Stores(
           {R"(HandlerName="console" FilterName="IndicationFilter:CIMXML-FanFailure" Value1=1 Value2=2 Value3=3 Enabled=1)"},
           "2: 38 12 00 policy 3, enabled, action 0, channel 1, destination 2, string key 0")},
      {"DeletesPrintNothing", 15, "Delete both subscriptions", 2, {}},
      {"DeletesLeftNoSubscription", 16, "The subscription stores after the deletes", 1,
       Stores({}, "2: 30 00 00 free")},
      {"MisconfiguredPluginIsNamedByTheLog",
       18,
       "A misconfigured plugin, found from the trace",
       1,
       // The log names the plugin as it was loaded; the trace says why no
       // plugin is offered the pairs.
       {"log warning Halvet_AssociationProvider: plugin \"PLUGIN\" for CIM_SystemDevice not "
        "loaded: condition \"SystemDeviceConditon\" not found",
        "trace info Halvet_AssociationProvider: EnumerateInstanceNames CIM_SystemDevice in "
        "root/cimv2",
        "trace verbose Halvet_AssociationProvider: definition query: SELECT * FROM association "
        "WHERE ClassName = 'CIM_SystemDevice' COLLATE NOCASE",
        "trace verbose Halvet_AssociationProvider: definition rows selected: 1",
        "trace verbose Halvet_AssociationProvider: row 0: CIM_SystemDevice (CIM_ComputerSystem, "
        "CIM_LogicalDevice) in root/cimv2, 1 dynamic and 0 static entries",
        kNoPlugin, kNoPlugin,
        "trace info Halvet_AssociationProvider: EnumerateInstanceNames CIM_SystemDevice in "
        "root/cimv2: rc 0",
        "trace info Halvet_AssociationProvider: summary: rows 1, offered 0, accepted 0, "
        "delivered 0"}},
  };
}

class DemoTour : public ::testing::Test {
 protected:
  // The tour takes a few seconds: run it once for all cases.
  static void SetUpTestSuite() {
    run_ = new TourRun(RunTour(HALVET_DEMO_TOUR, HALVET_DEMO_BUILD_DIR));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  static const TourStep* Step(int number) {
    for (const TourStep& step : run_->steps) {
      if (step.number == number) return &step;
    }
    return nullptr;
  }

  static TourRun* run_;
};

TourRun* DemoTour::run_ = nullptr;

TEST_F(DemoTour, EndsWellAfterEighteenSteps) {
  EXPECT_EQ(run_->exitStatus, 0) << run_->text;
  ASSERT_EQ(run_->steps.size(), 18u) << run_->text;
  for (std::size_t i = 0; i < run_->steps.size(); ++i) {
    EXPECT_EQ(run_->steps[i].number, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(run_->tail, std::vector<std::string>{"Tour complete: 18 steps."});
}

TEST_F(DemoTour, StepsShowTheirAnswers) {
  for (const StepCase& c : StepCases()) {
    SCOPED_TRACE(c.name);
    const TourStep* step = Step(c.number);
    ASSERT_NE(step, nullptr) << run_->text;
    EXPECT_EQ(step->title, c.title);
    EXPECT_EQ(step->commands, c.commands);
    EXPECT_EQ(step->output, c.output);
  }
}

// The check's summary line may grow; what counts is that it finds nothing.
TEST_F(DemoTour, CheckFindsNothingInTheDemoDatabase) {
  const TourStep* step = Step(10);
  ASSERT_NE(step, nullptr) << run_->text;
  EXPECT_EQ(step->title, "Check the demo database");
  ASSERT_EQ(step->output.size(), 1u) << run_->text;
  EXPECT_EQ(step->output[0].rfind("assoc-host: check: 0 errors, 0 warnings", 0), 0u)
      << step->output[0];
}

// Whether an executable "dot" is in an absolute folder of PATH, as the tour
// and the host look for it.
bool DotInstalled() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && dir.front() == '/' && ::access((dir + "/dot").c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The graph step writes the demo controller into the build folder: SVG when
// Graphviz's dot is installed, else DOT, and says which. Either way it holds
// the tour's 15 association instances (4 devices of the host, 3 sensors with
// their device, 8 elements with their profile) and its three classes.
TEST_F(DemoTour, GraphOfTheControllerIsWrittenBesideTheBuild) {
  const TourStep* step = Step(17);
  ASSERT_NE(step, nullptr) << run_->text;
  EXPECT_EQ(step->title, "The graph of the demo controller");
  EXPECT_EQ(step->commands, 1);
  ASSERT_EQ(step->output.size(), 1u) << run_->text;
  const std::string& line = step->output[0];
  const bool svg = DotInstalled();
  const std::string said = svg ? " (SVG drawn by Graphviz's dot)"
                               : " (DOT: Graphviz's dot is not installed, so no SVG; dot -Tsvg "
                                 "draws it)";
  const std::string file = svg ? "/demo-controller.svg" : "/demo-controller.dot";
  ASSERT_EQ(line.rfind("wrote ", 0), 0u) << line;
  ASSERT_GT(line.size(), said.size());
  ASSERT_EQ(line.substr(line.size() - said.size()), said) << line;
  const std::string path = line.substr(6, line.size() - 6 - said.size());
  ASSERT_EQ(path.substr(path.size() - file.size()), file) << line;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << path;
  std::ostringstream contents;
  contents << in.rdbuf();
  const std::string graph = contents.str();
  EXPECT_EQ(Occurrences(graph, svg ? "class=\"edge\"" : " -> "), 15u) << graph;
  for (const char* cls :
       {"CIM_SystemDevice", "CIM_AssociatedSensor", "CIM_ElementConformsToProfile"}) {
    EXPECT_NE(graph.find(cls), std::string::npos) << cls;
  }
}

}  // namespace
}  // namespace demotest
