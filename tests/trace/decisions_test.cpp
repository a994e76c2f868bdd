// The provider's verbose trace of one request, end to end, compared line by
// line: a plugin the ownership rule refuses, a role that names the far end's
// reference, a reflexive entry served in both directions, and an enumeration
// whose plugin accepts one pair and refuses the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>

#include "trust_tree.h"
#include "world.h"

namespace trace_test {
namespace {

using sc::TestPlugin;

// One request and the whole trace it must leave. In `sql` and `trace`,
// "{dir}" stands for the case's own folder, "{accept}" and "{pairkey}" for
// the test plugins of those rules.
struct TraceCase {
  // Also the last part of the GoogleTest name, so it must be unique among the cases and hold just
  // letters, digits and underscores.
  const char* name;
  std::string sql;  // definition rows and plugin records
  // The defaults describe an AssociatorNames request from kFan1 without a filter, and a case
  // states only what differs. An enumeration has to replace `path` too, as it starts from the
  // association class.
  Operation operation = Operation::kAssociatorNames;
  std::string path = kFan1;
  sc::AssocFilter filter = {};
  // Puts the accept-all plugin at "{dir}/libplugin.so", writable by its group.
  bool groupWritablePlugin = false;
  // The expected answer is independent of the trace: a plugin that is refused still leaves rc 0
  // with nothing delivered, while a role that does not fit gives CMPI_RC_ERR_FAILED and a message.
  CMPIrc rc = CMPI_RC_OK;
  std::optional<std::string> message = std::nullopt;
  std::vector<std::string> trace = {};
};

// Makes GoogleTest show the case's name in place of the bytes of the struct.
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

// The level word comes first in each compared line, so a message traced at the wrong level fails
// the test even when its text is right.
std::string Info(const std::string& text) { return "info " + text; }
std::string Verbose(const std::string& text) { return "verbose " + text; }

// The plugin record of `className` naming `library` by its path.
std::string PluginAtSql(std::string_view className, std::string_view library) {
  // Used where a plugin is named by a path of the case's own. A "{dir}" in `library` passes
  // through the quoting as plain text and is replaced when the test expands the whole SQL.
  return "INSERT INTO plugins VALUES (" + sc::SqlLiteral(className) + ", 'Dynamic', " +
         sc::SqlLiteral(library) + ", " + sc::SqlLiteral(sc::kTestPluginSymbol) + ");\n";
}

// The candidate query of every association operation from a fan, traced as
// it is run: it ends in a blank.
const std::string kFanQuery =
    R"(definition query: SELECT * FROM association WHERE (DynamicLeftClassList LIKE )"
    R"('%CIM\_Fan%' ESCAPE '\' OR DynamicRightClassList LIKE '%CIM\_Fan%' ESCAPE '\'))"
    " ";
const std::string kFanSensorRow =
    "row 0: Halvet_FanSensor (CIM_Fan, CIM_Sensor) in root/cimv2, 1 dynamic and 0 static entries";
const std::string kFanPeerRow =
    "row 0: Halvet_FanPeer (CIM_Fan, CIM_Fan) in root/cimv2, 1 dynamic and 0 static entries";
// The value of each reference is itself a path with quotes around its key, so those inner quotes
// are escaped with a backslash. The reflexive case delivers this path twice, once for each
// direction.
const std::string kFan1Fan1 =
    R"(root/cimv2:Halvet_FanPeer.Peer1="root/cimv2:CIM_Fan.DeviceID=\"fan1\"",)"
    R"(Peer2="root/cimv2:CIM_Fan.DeviceID=\"fan1\"")";

// The summaries follow from the pairs. The reflexive entry offers fan1/fan1 and fan1/fan2 with the
// source at the left, then fan1/fan1 and fan2/fan1 with it at the right: 4 offered, all accepted.
// A pair is always written left end first, so the source moves to second place in the second pass.
// The enumeration offers fan1/sensor1 and fan2/sensor1 and accepts the first: offered 2, accepted
// 1. Where the plugin or the role is refused, no pair is offered at all. Designated initializers
// must keep the order of the fields.
std::vector<TraceCase> Cases() {
  return {
      {.name = "PluginRefusedByTheOwnershipRule",
       .sql = DefinitionSql(Definition{}) + PluginAtSql("Halvet_FanSensor", "{dir}/libplugin.so"),
       .groupWritablePlugin = true,
       .trace = {Info("AssociatorNames CIM_Fan in root/cimv2"), Verbose(kFanQuery),
                 Verbose("definition rows selected: 1"), Verbose(kFanSensorRow),
                 Verbose("row 0 Halvet_FanSensor: class test passed"),
                 Verbose(R"(entry 0: "CIM_Fan" / "CIM_Sensor")"),
                 Verbose(
                     R"(entry served with the source at the left end, far classes "CIM_Sensor")"),
                 Verbose(R"(no plugin for Halvet_FanSensor: "{dir}/libplugin.so" not loaded: )"
                         "{dir}/libplugin.so is writable by its group"),
                 Info("AssociatorNames CIM_Fan in root/cimv2: rc 0"),
                 Info("summary: rows 1, offered 0, accepted 0, delivered 0")}},
      {.name = "RoleNamingTheFarEndsReference",
       .sql = DefinitionSql(Definition{}) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey),
       .operation = Operation::kReferenceNames,
       .filter = {.role = "Dependent"},
       .rc = CMPI_RC_ERR_FAILED,
       .message = "Invalid Role for the instance",
       .trace = {Info("ReferenceNames CIM_Fan in root/cimv2"), Verbose(kFanQuery),
                 Verbose("definition rows selected: 1"), Verbose(kFanSensorRow),
                 Verbose("row 0 Halvet_FanSensor: class test passed"),
                 Verbose(R"(entry 0: "CIM_Fan" / "CIM_Sensor")"),
                 Verbose(R"(entry: role test failed with the source at the left end: role )"
                         R"("Dependent" against the source's reference "Antecedent", result )"
                         R"(role (null) against the far end's "Dependent")"),
                 Info(R"(ReferenceNames CIM_Fan in root/cimv2: rc 1 "Invalid Role for the )"
                      R"(instance")"),
                 Info("summary: rows 1, offered 0, accepted 0, delivered 0")}},
      {.name = "ReflexiveEntryServedLeftThenRight",
       .sql = DefinitionSql(FanPeer()) + PluginSql("Halvet_FanPeer", TestPlugin::kAcceptAll),
       .operation = Operation::kReferenceNames,
       .trace = {Info("ReferenceNames CIM_Fan in root/cimv2"),
                 Verbose(kFanQuery),
                 Verbose("definition rows selected: 1"),
                 Verbose(kFanPeerRow),
                 Verbose("row 0 Halvet_FanPeer: class test passed"),
                 Verbose(R"(entry 0: "CIM_Fan" / "CIM_Fan")"),
                 Verbose(R"(entry served with the source at the left end, far classes "CIM_Fan")"),
                 Verbose(R"(plugin for Halvet_FanPeer: "{accept}", condition HalvetTestCondition)"),
                 Verbose(R"(pair root/cimv2:CIM_Fan.DeviceID="fan1" / )"
                         R"(root/cimv2:CIM_Fan.DeviceID="fan1": accepted by HalvetTestCondition )"
                         "(answer 0)"),
                 Verbose("delivered path " + kFan1Fan1),
                 Verbose(R"(pair root/cimv2:CIM_Fan.DeviceID="fan1" / )"
                         R"(root/cimv2:CIM_Fan.DeviceID="fan2": accepted by HalvetTestCondition )"
                         "(answer 0)"),
                 Verbose(R"(delivered path root/cimv2:Halvet_FanPeer.)"
                         R"(Peer1="root/cimv2:CIM_Fan.DeviceID=\"fan1\"",)"
                         R"(Peer2="root/cimv2:CIM_Fan.DeviceID=\"fan2\"")"),
                 Verbose(R"(entry served with the source at the right end, far classes "CIM_Fan")"),
                 Verbose(R"(plugin for Halvet_FanPeer: "{accept}", condition HalvetTestCondition)"),
                 Verbose(R"(pair root/cimv2:CIM_Fan.DeviceID="fan1" / )"
                         R"(root/cimv2:CIM_Fan.DeviceID="fan1": accepted by HalvetTestCondition )"
                         "(answer 0)"),
                 Verbose("delivered path " + kFan1Fan1),
                 Verbose(R"(pair root/cimv2:CIM_Fan.DeviceID="fan2" / )"
                         R"(root/cimv2:CIM_Fan.DeviceID="fan1": accepted by HalvetTestCondition )"
                         "(answer 0)"),
                 Verbose(R"(delivered path root/cimv2:Halvet_FanPeer.)"
                         R"(Peer1="root/cimv2:CIM_Fan.DeviceID=\"fan2\"",)"
                         R"(Peer2="root/cimv2:CIM_Fan.DeviceID=\"fan1\"")"),
                 Info("ReferenceNames CIM_Fan in root/cimv2: rc 0"),
                 Info("summary: rows 1, offered 4, accepted 4, delivered 4")}},
      // The plugin is chosen once, for every left instance.
      {.name = "EnumerationWithOneAcceptedAndOneRefusedPair",
       .sql = DefinitionSql(Definition{}) + PluginSql("Halvet_FanSensor", TestPlugin::kPairKey),
       .operation = Operation::kEnumerateInstanceNames,
       .path = kFanSensorClass,
       .trace = {Info("EnumerateInstanceNames Halvet_FanSensor in root/cimv2"),
                 Verbose("definition query: SELECT * FROM association WHERE ClassName = "
                         "'Halvet_FanSensor' COLLATE NOCASE"),
                 Verbose("definition rows selected: 1"), Verbose(kFanSensorRow),
                 Verbose(
                     R"(plugin for Halvet_FanSensor: "{pairkey}", condition HalvetTestCondition)"),
                 Verbose(R"(pair root/cimv2:CIM_Fan.DeviceID="fan1" / )"
                         R"(root/cimv2:CIM_Sensor.DeviceID="sensor1": accepted by )"
                         "HalvetTestCondition (answer 0)"),
                 Verbose("delivered path " + kFanSensorPath),
                 Verbose(R"(pair root/cimv2:CIM_Fan.DeviceID="fan2" / )"
                         R"(root/cimv2:CIM_Sensor.DeviceID="sensor1": refused by )"
                         "HalvetTestCondition (answer 1)"),
                 Info("EnumerateInstanceNames Halvet_FanSensor in root/cimv2: rc 0"),
                 Info("summary: rows 1, offered 2, accepted 1, delivered 1")}},
  };
}

// Stream buffer iterators copy each byte, where formatted reading would skip white space. A file
// that cannot be opened gives an empty string, which the caller treats as an error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes "{dir}/libplugin.so" a copy of the accept-all plugin, owned by the
// effective user and writable by its group.
testing::AssertionResult PutGroupWritablePlugin(trust_test::TrustTree& tree) {
  using trust_test::EntryKind;
  // Make() sets the mode exactly, whatever the umask. Mode 0775 lets the group write but not
  // others, so the refusal can only be the one about the group. The text Make() puts in the file
  // is replaced below.
  if (!tree.Make({{EntryKind::kFile, "libplugin.so", 0775}})) {
    return testing::AssertionFailure() << tree.error();
  }
  // The bytes of a working plugin are used so that the file's mode is what stands between it and
  // being loaded.
  const std::string bytes = Bytes(sc::TestPluginPath(TestPlugin::kAcceptAll));
  if (bytes.empty()) return testing::AssertionFailure() << "the accept-all plugin cannot be read";
  // Truncating keeps the mode the tree gave the file.
  std::ofstream out(tree.base() + "/libplugin.so", std::ios::binary | std::ios::trunc);
  out << bytes;
  // The bytes may still be in the stream's buffer, and the destructor would drop a write error
  // silently. A failed open shows up here too, because the stream is already in its failed state.
  if (!out.flush()) return testing::AssertionFailure() << "cannot write the plugin copy";
  return testing::AssertionSuccess();
}

// The fixture holds no state: each case makes its own folder in the test body, so one case cannot
// see another's plugin.
class TraceDecisionTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceDecisionTest, VerboseTraceSaysEveryDecisionInOrder) {
  const TraceCase& c = GetParam();
  trust_test::TrustTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  // The plugin has to be in place before the request runs, as its path is already in the SQL.
  // `tree` lives to the end of the body, so the file is there for the whole run.
  if (c.groupWritablePlugin) {
    ASSERT_TRUE(PutGroupWritablePlugin(tree));
  }
  // One map serves both the SQL and the expected trace, so paths known only at run time come out
  // the same on both sides.
  const std::map<std::string, std::string> names = {
      {"{dir}", tree.base()},
      {"{accept}", sc::TestPluginPath(TestPlugin::kAcceptAll)},
      {"{pairkey}", sc::TestPluginPath(TestPlugin::kPairKey)}};

  // It needs a name: an unnamed temporary would be destroyed at the end of this statement, before
  // the request runs.
  const TraceSetting verbose("verbose");
  const sc::IsolatedResult r = kWorld.Run(Expand(c.sql, names), [&](sc::ProviderScene& scene) {
    const sc::CallResult answer = Call(scene.session, c.operation, c.path, c.filter);
    // Without a call there is no rc, message or trace to judge, so the scene ends here with 1 and
    // reports the setup error.
    if (!scene.out.Check(answer.called, "call made: " + answer.setupError)) return 1;
    scene.out.CheckEqual("rc", answer.rc, c.rc);
    // An absent message is compared as "(none)", so an answer that carries an unexpected message,
    // even an empty one, differs from a case that expects none.
    scene.out.CheckEqual("message", answer.message.value_or("(none)"),
                         c.message.value_or("(none)"));
    // The "trace " prefix tells these lines from the rest of the report; ReportLines() below is
    // given the same prefix, and the two must stay alike.
    for (const std::string& line : TraceLines(scene.om, scene.out)) scene.out.Line("trace " + line);
    return 0;
  });
  // EXPECT lets the test go on to the trace comparison, which often shows where a failed run took
  // another way.
  EXPECT_TRUE(r.Succeeded()) << sc::Describe(r);
  std::vector<std::string> expected;
  for (const std::string& line : c.trace) expected.push_back(Expand(line, names));
  // The whole lists are compared, so a missing, additional or misplaced line fails the test, not
  // just a changed one.
  EXPECT_EQ(ReportLines(r, "trace "), expected);
}

// The name generator gives tests such as
// Decisions/TraceDecisionTest.VerboseTraceSaysEveryDecisionInOrder/ReflexiveEntryServedLeftThenRight,
// so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Decisions, TraceDecisionTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TraceCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace trace_test
