// Every slot of both MI tables, the factories and the exported engine's
// entries, swept twice: once with every broker up-call failed in turn, once
// with every C allocation of the provider failed in turn. Each run must end
// without crash, leak or released-object use, with the context's invocation
// flags as the call brought them, delivering only what the fault-free run
// delivers, and with the outcome the operation's algorithm gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "allocation_faults.h"
#include "halvet/definitions.h"
#include "halvet/plugins.h"
#include "sweep.h"
#include "world.h"

namespace faults_test {
namespace {

using engine_test::Cimom;
using engine_test::FanSensorPath;
using engine_test::kFan1;
using engine_test::kSensor1;
using engine_test::SweepDefinition;
using engine_test::SweepRow;
using host::EngineOperation;
using sc::TestPlugin;

// ---- fixture ---------------------------------------------------------------

const std::string kSweepSql =
    engine_test::DefinitionSql(SweepDefinition()) +
    engine_test::PluginSql("Halvet_FanSensor", TestPlugin::kAcceptAll) +
    engine_test::StaticTableSql("fan_sensor_rows", "Halvet_FanSensor",
                                {"Antecedent", "Dependent", "Label", "Since", "Levels"},
                                {SweepRow("fan1", "sensor1"), SweepRow("fan2", "sensor2")});

// ---- judges ----------------------------------------------------------------

const char kNone[] = "(none)";

// An outcome the client can tell from success: a failure status with a text.
bool ReportedFailure(const Observation& o, int rc, const std::set<std::string>& messages) {
  return o.rc == rc && messages.count(o.message) == 1;
}

// Allocation failures of an MI operation: each run ends as without the fault
// or fails with rc 1 and one of `messages`; any other run is judged
// `complaint`.
Judge ReportedAllocation(std::set<std::string> messages, std::string complaint) {
  return [messages = std::move(messages), complaint = std::move(complaint)](
             const Observation& base, const Observation& o, const std::string&) -> std::string {
    if (SameAsBaseline(base, o)) return "";
    if (ReportedFailure(o, CMPI_RC_ERR_FAILED, messages)) return "";
    return complaint;
  };
}

// Allocation failures of the instance enumerations: the class lists of a
// pairing rule cannot be split.
Judge EnumerationAllocation() {
  return ReportedAllocation({"GetIndexedClassCount failed for left class list",
                             "GetIndexedClassCount failed for right class list"},
                            "not a reported split failure");
}

// Allocation failures of the association operations: the copy of the source
// class name, or a far-end class list that cannot be split.
Judge AssociationAllocation() {
  return ReportedAllocation({"Out of memory copying the source class name",
                             "Out of memory reading the far-end class list"},
                            "an allocation failure must reach the client as rc 1 with its text");
}

// GetInstance resolution splits the class lists of each pairing rule.
Judge GetInstanceAllocation() {
  return ReportedAllocation({"Out of memory reading the pairing rules"},
                            "an allocation failure must reach the client as rc 1 with its text");
}

// Operations that allocate nothing of their own, or make no up-call: the
// sweep finds no failure point, so any run it makes is a surprise.
Judge NoFailurePoints() {
  return [](const Observation&, const Observation&, const std::string& failing) {
    return "unexpected failure point " + failing;
  };
}

// The engine records 200 "Failed in memory allocation" and answers -1; a
// failed growth inside the result-class filter may let the pass go on (0)
// with the pair recorded. The dynamic pass over an instance path reports
// every failure to find its classes as 1 "Invalid association record"
// (`classesPair`), running out of memory included.
Judge EngineAllocation(bool classesPair = false) {
  return [classesPair](const Observation& base, const Observation& o,
                       const std::string&) -> std::string {
    if (SameAsBaseline(base, o)) return "";
    const bool memoryPair =
        o.errorCode == CMPI_RC_ERROR && o.errorMessage == "Failed in memory allocation";
    if (memoryPair && (o.rc == -1 || o.rc == 0)) return "";
    if (classesPair && o.rc == -1 && o.errorCode == CMPI_RC_ERR_FAILED &&
        o.errorMessage == "Invalid association record") {
      return "";
    }
    return "an engine allocation failure must record 200 \"Failed in memory allocation\"";
  };
}

// ExecQuery: always rc 7; the text is missing only when it could not be made.
Judge QueryBroker() {
  return [](const Observation&, const Observation& o, const std::string& failing) -> std::string {
    if (o.rc != CMPI_RC_ERR_NOT_SUPPORTED) return "query must answer rc 7";
    if (failing == "Enc.newString" && o.message == kNone) return "";
    if (o.message == "CIM_ERR_NOT_SUPPORTED") return "";
    return "unexpected message";
  };
}

// ---- operations ------------------------------------------------------------

constexpr const char kAssocClassPath[] = "root/cimv2:Halvet_FanSensor";

template <typename Call>
Operation MiOperation(Call call) {
  return [call](Scene& scene, const Injection& injection) {
    Observation o;
    Record(call(scene.session, ArmedOptions(injection, o)), o);
    return o;
  };
}

Operation EngineCall(std::string path, host::EngineArguments arguments,
                     const char* entry = nullptr) {
  return [path, arguments, entry](Scene& scene, const Injection& injection) {
    Observation o;
    host::EngineCallOptions options = ArmedEngineOptions(injection, o);
    if (entry != nullptr) {
      using Entry = int (*)(AssocRequest*);
      auto function = engine_test::Function<Entry>(scene, entry);
      options.run = [function](host::EngineRequest& e) { return function(&e.request()); };
    }
    Record(host::RunEngineCall(scene.session, path, arguments, options), o);
    return o;
  };
}

host::EngineArguments EngineArgs(EngineOperation operation, std::string assocClass = {},
                                 std::optional<std::string> resultClass = std::nullopt) {
  host::EngineArguments a;
  a.operation = operation;
  a.assocClass = std::move(assocClass);
  a.resultClass = std::move(resultClass);
  return a;
}

// The instance MI's clean-up, the instance MI made again afterwards as an
// object manager does. The note says whether the plugins were unloaded.
Observation InstanceCleanup(Scene& scene, const Injection& injection) {
  Observation o;
  Record(scene.session.InstanceCleanup(true, ArmedOptions(injection, o)), o);
  PluginEntry** plugins = scene.session.Symbol<PluginEntry*>("g_Plugins");
  o.note = plugins != nullptr && *plugins == nullptr ? "plugins unloaded" : "plugins still loaded";
  scene.session.CreateInstanceMI();
  return o;
}

// The association MI's clean-up over a built definition table; both MIs are
// made again afterwards. The note says what was released.
Observation AssociationCleanup(Scene& scene, const Injection& injection) {
  auto build = engine_test::Function<int (*)(AssociationEntry**)>(scene, "GetGlobalStructure");
  AssociationEntry** table = scene.session.Symbol<AssociationEntry*>("g_Association");
  PluginEntry** plugins = scene.session.Symbol<PluginEntry*>("g_Plugins");
  {
    testcimom::Request request(scene.om);
    build(table);
  }
  Observation o;
  Record(scene.session.AssociationCleanup(true, ArmedOptions(injection, o)), o);
  o.note = std::string(*table == nullptr ? "table released" : "table kept") + ", " +
           (*plugins == nullptr ? "plugins unloaded" : "plugins still loaded");
  scene.session.CreateAssociationMI();
  scene.session.CreateInstanceMI();
  return o;
}

// Both clean-ups, then the instance factory with the injection armed, then
// the association factory and an enumeration without fault: a failed plugin
// load leaves no table, and the next factory loads the plugins.
Observation Factories(Scene& scene, const Injection& injection) {
  PluginEntry** plugins = scene.session.Symbol<PluginEntry*>("g_Plugins");
  scene.session.InstanceCleanup(true);
  scene.session.AssociationCleanup(true);
  Observation o;
  Arm(scene.om, injection);
  CMPIInstanceMI* mi = scene.session.CreateInstanceMI();
  Disarm(scene.om, o);
  const bool loaded = *plugins != nullptr;
  scene.session.CreateAssociationMI();
  Observation after;
  Record(scene.session.EnumerateInstanceNames(kAssocClassPath, ArmedOptions({}, after)), after);
  o.called = mi != nullptr && after.called;
  o.rc = after.rc;
  o.message = after.message;
  o.items = after.items;
  o.closed = after.closed;
  o.doneCount = after.doneCount;
  o.resultViolations = after.resultViolations;
  o.flagsAfter = after.flagsAfter;
  o.note = std::string(mi != nullptr ? "MI returned" : "no MI") + ", " +
           (loaded ? "plugins loaded" : "no plugin table");
  return o;
}

Judge FactoryAllocation() {
  return [](const Observation& base, const Observation& o, const std::string&) -> std::string {
    // The failed factory still returns its MI and leaves no table; the next
    // factory call loads the plugins, so the enumeration delivers as before.
    if (o.note != "MI returned, no plugin table") return "the failed load must leave no table";
    if (o.items != base.items || o.rc != base.rc) return "the next factory must load the plugins";
    return "";
  };
}

// A factory cannot fail: whatever up-call might fail on the way, it returns
// its MI.
Judge FactoryBroker() {
  return [](const Observation&, const Observation& o, const std::string&) -> std::string {
    if (o.note.rfind("MI returned", 0) != 0) return "a factory must return its MI";
    return "";
  };
}

// Builds the global definition table with the injection armed; released
// first so that the build reads the rows. Items: "<class>/<slots>" per entry.
Observation GlobalStructure(Scene& scene, const Injection& injection) {
  auto build = engine_test::Function<int (*)(AssociationEntry**)>(scene, "GetGlobalStructure");
  auto release = engine_test::Function<void (*)(AssociationEntry**)>(scene, "freeGlobalStructure");
  AssociationEntry** table = scene.session.Symbol<AssociationEntry*>("g_Association");
  int* count = scene.session.Symbol<int>("g_Association_Count");
  release(table);
  Observation o;
  testcimom::Request request(scene.om);
  request.SetInvocationFlags(kCallFlags);
  Arm(scene.om, injection);
  o.rc = build(table);
  Disarm(scene.om, o);
  o.called = true;
  o.closed = true;
  o.flagsAfter = request.ContextEntry("CMPIInvocationFlags");
  if (*table != nullptr) {
    for (int i = 0; i < *count; ++i) {
      const AssociationEntry& entry = (*table)[i];
      o.items.push_back(std::string(entry.ClassName) + "/" + std::to_string(entry.PropertyCount));
    }
  }
  o.note = *table == nullptr && *count == 0 ? "no table" : "table";
  return o;
}

Judge GlobalStructureAllocation() {
  return [](const Observation& base, const Observation& o, const std::string&) -> std::string {
    if (SameAsBaseline(base, o)) return "";
    // An entry without its slots would serve the class without properties:
    // the build fails as a whole instead, leaving no table.
    if (o.rc == -1 && o.note == "no table" && o.items.empty()) return "";
    return "a failed build must leave no table";
  };
}

// ---- subscriptions through the instance MI ------------------------------------

// The IPMI stand-in's tables: event filter 7 with alert policy 3, alert
// entry 1 taken, entries 2..4 free; the "existing" state adds the disabled
// entry 2 of the swept subscription.
constexpr const char kIpmiState[] =
    "pef 7 c0 01 53 00 ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 00\n"
    "pef-entries 10\n"
    "alert 1 18 91 00\n"
    "alert-entries 4\n";
constexpr const char kExistingEntry[] = "alert 2 30 a2 00\n";

constexpr const char kFilterPath[] =
    R"(root/interop:CIM_IndicationFilter.Name="IndicationFilter:IPMIPEF-3-7")";
constexpr const char kHandlerPath[] =
    R"(root/interop:CIM_ListenerDestinationSNMP.Name="snmp:0a:2")";

// `text` as a JSON string literal.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string SubscriptionRepository(bool withSubscription) {
  std::string text = R"({
  "classes": [
    {"name": "CIM_IndicationFilter", "namespace": "root/interop", "keys": ["Name"]},
    {"name": "CIM_ListenerDestination", "namespace": "root/interop", "keys": ["Name"]},
    {"name": "CIM_ListenerDestinationSNMP", "namespace": "root/interop",
     "superclass": "CIM_ListenerDestination"},
    {"name": "CIM_IndicationSubscription", "namespace": "root/interop",
     "keys": ["Filter", "Handler"]}
  ],
  "instances": [
    {"class": "CIM_IndicationFilter", "namespace": "root/interop",
     "properties": {"Name": "IndicationFilter:IPMIPEF-3-7"}},
    {"class": "CIM_ListenerDestinationSNMP", "namespace": "root/interop",
     "properties": {"Name": "snmp:0a:2"}})";
  if (withSubscription) {
    text += std::string(R"(,
    {"class": "CIM_IndicationSubscription", "namespace": "root/interop",
     "properties": {"Filter": {"type": "ref", "value": )") +
            JsonString(kFilterPath) + R"(},
                    "Handler": {"type": "ref", "value": )" +
            JsonString(kHandlerPath) + R"(},
                    "SubscriptionState": {"type": "uint16", "value": 2}}})";
  }
  return text + "\n  ]\n}";
}

testcimom::Path SubscriptionPath() {
  testcimom::Path path;
  path.nameSpace = "root/interop";
  path.className = "CIM_IndicationSubscription";
  path.SetKey("Filter", testcimom::Value::Ref(*testcimom::ParsePathText(kFilterPath)));
  path.SetKey("Handler", testcimom::Value::Ref(*testcimom::ParsePathText(kHandlerPath)));
  return path;
}

testcimom::Instance SubscriptionInstance(std::uint16_t state) {
  testcimom::Instance instance;
  instance.path = SubscriptionPath();
  for (const auto& key : instance.path.keys) instance.Set(key.name, key.value);
  instance.Set("SubscriptionState", testcimom::Value::Uint16(state));
  return instance;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

enum class Write { kCreate, kModify, kDelete };

// One create, modify or delete of the IPMI subscription through the instance
// MI, over fresh IPMI tables. The note is the alert table afterwards.
Operation SubscriptionWrite(Write write) {
  return [write](Scene& scene, const Injection& injection) {
    const std::string stateFile =
        scene.pluginLog.substr(0, scene.pluginLog.rfind('/')) + "/ipmi.state";
    setenv("IPMI_STATE_FILE", stateFile.c_str(), 1);
    {
      std::ofstream out(stateFile, std::ios::trunc);
      out << kIpmiState << (write == Write::kCreate ? "" : kExistingEntry);
    }
    const std::string path = testcimom::ToText(SubscriptionPath());
    Observation o;
    const sc::CallOptions options = ArmedOptions(injection, o);
    switch (write) {
      case Write::kCreate:
        Record(scene.session.CreateInstance(path, SubscriptionInstance(2), options), o);
        break;
      case Write::kModify:
        Record(scene.session.ModifyInstance(path, SubscriptionInstance(2), {}, options), o);
        break;
      case Write::kDelete:
        Record(scene.session.DeleteInstance(path, options), o);
        break;
    }
    std::string table;
    std::istringstream lines(ReadFile(stateFile));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("alert ", 0) == 0) table += line + ";";
    }
    o.note = table;
    return o;
  };
}

// True when one of the calls that failed handed the result its path or
// closed it.
bool DeliveryFailed(const Observation& o) {
  for (const std::string& call : o.faultedCalls) {
    if (call == "Result.returnObjectPath" || call == "Result.returnDone") return true;
  }
  return false;
}

// The text a modify answers when the read of the new SubscriptionState
// failed: a broker saying there is no such property means the client sent
// another property; any other failure leaves a value that is no state; under
// a broker that stays down the text cannot be made.
std::string StateReadMessage(const Observation& o) {
  if (o.faultKind && o.faultKind->span == sc::FaultSpan::kFromThenOn) return kNone;
  if (o.faultKind && o.faultKind->rc == CMPI_RC_ERR_NO_SUCH_PROPERTY) {
    return "Modify Instance is only supported for \"SubscriptionState\" property";
  }
  return "Unsupported value in SubscriptionState property";
}

// A write either happens as without the fault, or fails with the tables as
// they were. A create whose path the broker cannot take, or whose result it
// cannot close, has written its entry: it answers its own success, with the
// tables as without the fault. Under a broker that stays down this also
// holds when an earlier call (a release after the write) failed first.
Judge SubscriptionBroker(Write write) {
  return [write](const Observation& base, const Observation& o,
                 const std::string& failing) -> std::string {
    const std::string before =
        write == Write::kCreate ? "alert 1 18 91 00;" : "alert 1 18 91 00;alert 2 30 a2 00;";
    if (write == Write::kCreate && DeliveryFailed(o)) {
      if (o.rc == CMPI_RC_OK && o.note == base.note) return "";
      return "a create that has written its entry answers its own success";
    }
    if (write == Write::kModify && failing == "Instance.getProperty") {
      if (o.rc != CMPI_RC_ERR_INVALID_PARAMETER) return "an unread state must answer rc 4";
      if (o.message != StateReadMessage(o)) return "an unread state must say why";
    }
    if (o.rc == CMPI_RC_OK) {
      return SameAsBaseline(base, o) && o.note == base.note ? "" : "success must be whole";
    }
    if (o.note != before) return "a failed write must leave the tables as they were";
    if (!o.items.empty()) return "a failed write delivers nothing";
    return "";
  };
}

sc::AssocFilter ResultClassFilter(const char* resultClass) {
  sc::AssocFilter filter;
  filter.resultClass = resultClass;
  return filter;
}

// ---- the table ---------------------------------------------------------------

struct Row {
  const char* name;
  Cimom cimom;
  Operation run;
  bool delivers;
  Judge brokerJudge;      // unset: swept for broker failures elsewhere
  Judge allocationJudge;  // unset: not swept for allocations
  std::string moreRepository = {};
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::vector<Row> Rows() {
  using S = sc::ProviderSession;
  const sc::PropertyList someProperties = std::vector<std::string>{"Label", "Since"};
  return {
      {"EnumerateInstanceNames", Cimom::kSfcb, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.EnumerateInstanceNames(kAssocClassPath, o);
       }),
       true, nullptr, EnumerationAllocation()},
      {"EnumerateInstances", Cimom::kSfcb,
       MiOperation([someProperties](S& s, const sc::CallOptions& o) {
         return s.EnumerateInstances(kAssocClassPath, someProperties, o);
       }),
       true, nullptr, EnumerationAllocation()},
      {"GetInstance", Cimom::kSfcb, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.GetInstance(FanSensorPath("fan1", "sensor1"), {}, o);
       }),
       true, nullptr, GetInstanceAllocation()},
      {"ExecQuery", Cimom::kSfcb, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.ExecQuery(kAssocClassPath, "SELECT * FROM Halvet_FanSensor", "WQL", o);
       }),
       false, QueryBroker(), NoFailurePoints()},
      {"CreateInstance", Cimom::kSfcb, SubscriptionWrite(Write::kCreate), true,
       SubscriptionBroker(Write::kCreate), NoFailurePoints(), SubscriptionRepository(false)},
      {"ModifyInstance", Cimom::kSfcb, SubscriptionWrite(Write::kModify), false,
       SubscriptionBroker(Write::kModify), NoFailurePoints(), SubscriptionRepository(true)},
      {"DeleteInstance", Cimom::kSfcb, SubscriptionWrite(Write::kDelete), false,
       SubscriptionBroker(Write::kDelete), NoFailurePoints(), SubscriptionRepository(true)},
      {"InstanceCleanup", Cimom::kSfcb, InstanceCleanup, false, NoFailurePoints(),
       NoFailurePoints()},
      {"AssociationCleanup", Cimom::kSfcb, AssociationCleanup, false, NoFailurePoints(),
       NoFailurePoints()},
      {"Factories", Cimom::kSfcb, Factories, true, FactoryBroker(), FactoryAllocation()},
      {"AssociatorNames", Cimom::kZor, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.AssociatorNames(kFan1, sc::AssocFilter{}, o);
       }),
       true, nullptr, AssociationAllocation()},
      {"Associators", Cimom::kZor, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.Associators(kSensor1, ResultClassFilter("CIM_Fan"),
                              std::vector<std::string>{"DeviceID"}, o);
       }),
       true, nullptr, AssociationAllocation()},
      {"ReferenceNames", Cimom::kZor, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.ReferenceNames(kFan1, sc::AssocFilter{}, o);
       }),
       true, nullptr, AssociationAllocation()},
      {"References", Cimom::kZor, MiOperation([](S& s, const sc::CallOptions& o) {
         return s.References(kSensor1, ResultClassFilter("Halvet_FanSensor"),
                             std::vector<std::string>{"Label"}, o);
       }),
       true, nullptr, AssociationAllocation()},
      {"EngineGetGlobalStructure", Cimom::kSfcb, GlobalStructure, true, nullptr,
       GlobalStructureAllocation()},
      {"EngineAssociatorNames", Cimom::kSfcb,
       EngineCall(kFan1, EngineArgs(EngineOperation::AssociatorNames, "Halvet_FanSensor")), true,
       nullptr, EngineAllocation()},
      {"EngineAssociatorsWithResultClass", Cimom::kSfcb,
       EngineCall(kSensor1,
                  EngineArgs(EngineOperation::Associators, "Halvet_FanSensor", "CIM_Fan")),
       true, nullptr, EngineAllocation()},
      {"EngineReferenceNames", Cimom::kZor,
       EngineCall(kSensor1, EngineArgs(EngineOperation::ReferenceNames, "Halvet_FanSensor")), true,
       nullptr, EngineAllocation()},
      {"EngineReferences", Cimom::kSfcb,
       EngineCall(kFan1, EngineArgs(EngineOperation::References, "Halvet_FanSensor")), true,
       nullptr, EngineAllocation()},
      {"EngineStaticEnumeration", Cimom::kSfcb,
       EngineCall(kAssocClassPath, EngineArgs(EngineOperation::EnumInstances), "Associate"), true,
       nullptr, NoFailurePoints()},
      {"EngineStaticGetInstance", Cimom::kSfcb,
       EngineCall(FanSensorPath("fan2", "sensor2"), EngineArgs(EngineOperation::GetInstance),
                  "Associate"),
       true, nullptr, NoFailurePoints()},
      {"EngineDynamicGetInstance", Cimom::kSfcb,
       EngineCall(FanSensorPath("fan2", "sensor1"), EngineArgs(EngineOperation::GetInstance),
                  "CreateDynamicInstances_Associations"),
       true, nullptr, EngineAllocation(true)},
  };
}

class OperationSweep : public testing::TestWithParam<Row> {};

TEST_P(OperationSweep, EveryFailurePointAnsweredAsItsAlgorithmSays) {
  const Row& row = GetParam();
  const std::string database = std::string(sc::kDefinitionSchemaSql) +
                               "CREATE TABLE static_sources (Source TEXT, ClassName TEXT);\n" +
                               kSweepSql;
  std::vector<std::string_view> repositories = {engine_test::kRepository};
  if (!row.moreRepository.empty()) repositories.push_back(row.moreRepository);
  sc::SessionOptions session;
  session.library = FaultVariantLibrary();
  const sc::IsolatedResult result = sc::RunProviderScenario(
      sc::ObjectManagerFiles(row.cimom), database, repositories,
      [&](Scene& scene) {
        unsetenv(std::string(sc::kPluginLogVariable).c_str());
        scene.om.SetViolationAction(testcimom::ViolationAction::Record);
        // The provider must bind to this program's hook, or the allocation
        // sweep would find nothing to fail.
        row.run(scene, {});
        scene.out.Check(HookReached() || row.allocationJudge == nullptr,
                        "the provider reaches the test's allocation hook");
        if (row.brokerJudge) SweepBroker(scene, row.name, row.run, row.brokerJudge, row.delivers);
        if (row.allocationJudge) {
          SweepAllocations(scene, row.name, row.run, row.allocationJudge, row.delivers);
        }
        scene.out.CheckEqual("object manager violations", sc::JoinItems(scene.om.Violations()), "");
        return 0;
      },
      session);
  std::printf("%s\n", result.report.c_str());
  EXPECT_TRUE(result.Succeeded()) << sc::Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Faults, OperationSweep, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace faults_test
